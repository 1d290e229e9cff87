// A small card under an assistant answer for one drawing tab it opened.
import { Expand, Maximize2 } from "lucide-react";
import type { DrawEngine } from "./types";

export interface DrawCardProps {
  title: string;
  engine?: DrawEngine;
  elementCount?: number;
  closed: boolean;
  onExpand: () => void;
  onFullscreen: () => void;
}

/** A fixed sketch of a graph, the same for every GeoGebra tab. */
function GraphSketch() {
  const grid = [];
  for (let x = 0; x <= 300; x += 20) grid.push(<line key={`v${x}`} x1={x} y1={0} x2={x} y2={100} />);
  for (let y = 0; y <= 100; y += 20) grid.push(<line key={`h${y}`} x1={0} y1={y} x2={300} y2={y} />);
  return (
    <svg viewBox="0 0 300 100" className="h-4/5 w-4/5" aria-hidden="true">
      <g stroke="rgba(0,0,0,0.05)" strokeWidth={0.5}>
        {grid}
      </g>
      <g stroke="rgba(0,0,0,0.2)" strokeWidth={1}>
        <line x1={15} y1={50} x2={285} y2={50} />
        <line x1={150} y1={8} x2={150} y2={92} />
      </g>
      <path d="M60,85 Q120,95 150,50 Q180,5 240,25" fill="none" stroke="#4B3FE3" strokeWidth={2} strokeLinecap="round" />
      <circle cx={150} cy={50} r={3} fill="#E8463A" />
      <circle cx={90} cy={50} r={3} fill="#1DC981" />
      <circle cx={210} cy={50} r={3} fill="#1DC981" />
    </svg>
  );
}

export function DrawCard({ title, engine = "geogebra", elementCount, closed, onExpand, onFullscreen }: DrawCardProps) {
  return (
    <div className="mt-2 w-72 max-w-full overflow-hidden rounded-lg border border-border" data-draw-card="">
      <div className="flex items-center justify-between gap-2 bg-bg-secondary px-3 py-1.5">
        <span className="text-[10px] font-medium text-text-muted">{engine === "omnidraw" ? "OmniDraw" : "GeoGebra"}</span>
        <span className="min-w-0 truncate text-[10px] text-text-tertiary">{title}</span>
      </div>
      <div className="relative flex h-28 items-center justify-center bg-bg-tertiary">
        {engine === "omnidraw" ? <span className="text-xs text-text-muted">点击全屏查看</span> : <GraphSketch />}
        {closed && (
          <div className="absolute inset-0 flex items-center justify-center" style={{ backgroundColor: "color-mix(in oklab, var(--bg-primary) 50%, transparent)" }}>
            <span className="text-[11px] text-text-muted">标签已关闭，点击按钮重新打开</span>
          </div>
        )}
      </div>
      <div className="flex items-center gap-2 px-3 py-2">
        <button type="button" className="flex items-center gap-1 rounded-md bg-brand-solid px-2 py-1 text-[11px] text-white hover:bg-brand-solid-hover" onClick={onExpand}>
          <Expand size={11} aria-hidden="true" />
          {closed ? "重新打开" : "展开右侧面板"}
        </button>
        <button type="button" className="flex items-center gap-1 rounded-md border border-border px-2 py-1 text-[11px] text-text-secondary hover:bg-bg-secondary" onClick={onFullscreen}>
          <Maximize2 size={11} aria-hidden="true" />
          全屏
        </button>
        {elementCount !== undefined && <span className="ml-auto text-[10px] text-text-tertiary">{`${elementCount} 个元素`}</span>}
      </div>
    </div>
  );
}
