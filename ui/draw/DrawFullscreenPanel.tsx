// Shows one open drawing tab over the whole window, below a 48 px strip of
// the open tabs grouped by conversation.
import { ChevronDown, X } from "lucide-react";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { MouseEvent as ReactMouseEvent } from "react";
import { OmniDrawCanvas } from "./engine/OmniDrawCanvas";
import { conversationGroups } from "./conversationGroups";
import { drawStore } from "./drawStore";
import { GeoGebraCanvas } from "./GeoGebraCanvas";

const STRIP_HEIGHT = 48;

export interface DrawFullscreenPanelProps {
  /** Shown when the store has no active tab. */
  tabId: string;
  onClose: () => void;
}

function useWindowSize() {
  const [size, setSize] = useState(() => ({ width: window.innerWidth, height: window.innerHeight }));
  useEffect(() => {
    const onResize = () => setSize({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  return size;
}

const keepInside = (event: ReactMouseEvent) => event.stopPropagation();

export function DrawFullscreenPanel({ tabId, onClose }: DrawFullscreenPanelProps) {
  const tabs = drawStore((s) => s.tabs);
  const activeTabId = drawStore((s) => s.activeTabId);
  const [dropdownOpen, setDropdownOpen] = useState(false);
  const size = useWindowSize();
  const groups = useMemo(() => conversationGroups(tabs), [tabs]);
  const wanted = activeTabId ?? tabId;
  const shown = tabs.find((tab) => tab.id === wanted && !tab.closed);

  const latest = useRef({ dropdownOpen, onClose });
  useLayoutEffect(() => {
    latest.current = { dropdownOpen, onClose };
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      if (latest.current.dropdownOpen) setDropdownOpen(false);
      else latest.current.onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  useEffect(() => {
    if (!dropdownOpen) return;
    const onClick = () => setDropdownOpen(false);
    document.addEventListener("click", onClick);
    return () => document.removeEventListener("click", onClick);
  }, [dropdownOpen]);

  const chooseGroup = (key: string) => {
    setDropdownOpen(false);
    const group = groups.find((g) => g.key === key);
    if (!group || group.tabs.length === 0) return;
    drawStore.getState().setActiveTabId(group.tabs[0].id);
    document.getElementById(`draw-group-${key}`)?.scrollIntoView?.({ behavior: "smooth", block: "nearest", inline: "start" });
  };
  const shownGroup = groups.find((g) => g.tabs.some((t) => t.id === shown?.id));

  let body;
  if (!shown) {
    body = <div className="flex h-full items-center justify-center text-sm text-text-muted">暂无绘图内容</div>;
  } else if (shown.engine === "omnidraw") {
    body = shown.omniDiagram ? (
      <OmniDrawCanvas json={shown.omniDiagram} width={size.width} height={size.height - STRIP_HEIGHT} interactive="transform" fitContent />
    ) : (
      <div className="flex h-full items-center justify-center text-sm text-text-muted">这个图形还没有内容</div>
    );
  } else {
    body = <GeoGebraCanvas commands={shown.commands} styleOps={shown.styleOps} appType={shown.appType} containerId={`ggb-fullscreen-${shown.id}`} />;
  }

  return (
    <div data-draw-fullscreen="">
      <div className="fixed inset-x-0 bottom-0 z-40 overflow-hidden bg-bg-primary" style={{ top: STRIP_HEIGHT }}>
        {body}
      </div>
      {/* Pixels, not rem: the body starts 48 px down whatever the root font size, and the strip must cover exactly that. */}
      <div className="fixed inset-x-0 top-0 z-50 flex items-center gap-2 border-b border-border bg-bg-secondary px-2 shadow-sm" style={{ height: STRIP_HEIGHT }}>
        <div className="flex min-w-0 flex-1 items-center gap-3 overflow-x-auto">
          {groups.map((group) => (
            <div key={group.key} id={`draw-group-${group.key}`} className="flex shrink-0 items-center gap-1">
              <button
                type="button"
                title="切换对话轮次"
                className="flex items-center gap-0.5 rounded-md px-2 py-1 text-[11px] font-semibold text-text-secondary hover:bg-bg-tertiary"
                onClick={(event) => {
                  keepInside(event);
                  setDropdownOpen((open) => !open);
                }}
              >
                {`第${group.number}轮`}
                <ChevronDown size={12} aria-hidden="true" className={dropdownOpen ? "rotate-180" : ""} />
              </button>
              {group.tabs.map((tab) => (
                <button
                  key={tab.id}
                  type="button"
                  title={tab.title}
                  data-shown={tab.id === shown?.id ? "" : undefined}
                  className={`max-w-[160px] truncate rounded-md px-2 py-1 text-xs ${tab.id === shown?.id ? "bg-brand-solid text-white" : "text-text-secondary hover:bg-bg-tertiary"}`}
                  onClick={() => drawStore.getState().setActiveTabId(tab.id)}
                >
                  {tab.title}
                </button>
              ))}
            </div>
          ))}
        </div>
        <button type="button" title="退出全屏 (Esc)" aria-label="退出全屏 (Esc)" className="shrink-0 rounded-md p-1.5 text-text-secondary hover:bg-bg-tertiary" onClick={onClose}>
          <X size={18} aria-hidden="true" />
        </button>
      </div>
      {dropdownOpen && (
        <div
          role="listbox"
          className="fixed left-2 z-50 max-h-[300px] min-w-[160px] overflow-y-auto rounded-lg border border-border bg-bg-primary py-1 shadow-lg"
          style={{ top: STRIP_HEIGHT + 4 }}
        >
          {groups.map((group) => (
            <button
              key={group.key}
              type="button"
              role="option"
              aria-selected={group === shownGroup}
              className={`flex w-full items-center justify-between gap-4 px-3 py-1.5 text-left text-xs hover:bg-bg-secondary ${group === shownGroup ? "text-brand-ink" : "text-text-primary"}`}
              onClick={(event) => {
                keepInside(event);
                chooseGroup(group.key);
              }}
            >
              <span>{`第${group.number}轮对话`}</span>
              <span className="text-[10px] text-text-muted">{`${group.tabs.length}个图形`}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
