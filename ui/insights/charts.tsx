// The report's charts, shared by the insights page and the summary card.
import {
  Cell,
  Pie,
  PieChart,
  PolarAngleAxis,
  PolarGrid,
  PolarRadiusAxis,
  Radar,
  RadarChart,
  ResponsiveContainer,
  Tooltip,
} from "recharts";
import type { CSSProperties } from "react";
import type { MasteryEntry, TaskSlice } from "./studentReport";

export const TOOLTIP_STYLE: CSSProperties = {
  background: "var(--card)",
  border: "1px solid var(--border)",
  borderRadius: 8,
  fontSize: 12,
  color: "var(--text-primary)",
  boxShadow: "0 4px 12px rgba(0,0,0,0.08)",
};

/** What a chart shows when the student has no data for it yet. */
export function ChartEmpty({ height, text }: { height: number; text: string }) {
  return (
    <div className="flex items-center justify-center px-4 text-center text-xs text-text-muted" style={{ height }} data-chart-empty="">
      {text}
    </div>
  );
}

export function MasteryRadar({ data, height, angleTickSize, radiusTickSize }: { data: readonly MasteryEntry[]; height: number; angleTickSize: number; radiusTickSize: number }) {
  if (data.length === 0) return <ChartEmpty height={height} text="完成练习后，这里会显示各学科的正确率" />;
  return (
    <div style={{ height }} data-chart="mastery">
      <ResponsiveContainer width="100%" height="100%">
        <RadarChart data={[...data]} outerRadius="72%">
          <PolarGrid stroke="var(--border)" />
          <PolarAngleAxis dataKey="subject" tick={{ fill: "var(--text-muted)", fontSize: angleTickSize }} />
          {/* The scale runs between the first two spokes, clear of the first subject's label at the top. */}
          <PolarRadiusAxis angle={90 - 180 / Math.max(data.length, 1)} domain={[0, 100]} tick={{ fontSize: radiusTickSize }} />
          <Radar name="掌握度" dataKey="mastery" stroke="var(--chart-1)" fill="var(--chart-1)" fillOpacity={0.35} strokeWidth={2} isAnimationActive={false} />
          <Tooltip contentStyle={TOOLTIP_STYLE} />
        </RadarChart>
      </ResponsiveContainer>
    </div>
  );
}

export function CompletionDonut({
  slices,
  rate,
  height,
  innerRadius,
  outerRadius,
  caption,
}: {
  slices: readonly TaskSlice[];
  rate: number | null;
  height: number;
  innerRadius: number;
  outerRadius: number;
  caption: string;
}) {
  if (rate === null) return <ChartEmpty height={height} text="新建任务后，这里会显示任务完成率" />;
  return (
    <div className="relative" style={{ height }} data-chart="completion">
      <ResponsiveContainer width="100%" height="100%">
        <PieChart>
          <Pie data={slices.filter((slice) => slice.value > 0)} dataKey="value" nameKey="name" cx="50%" cy="50%" innerRadius={innerRadius} outerRadius={outerRadius} paddingAngle={2} stroke="none" isAnimationActive={false}>
            {slices
              .filter((slice) => slice.value > 0)
              .map((slice) => (
                <Cell key={slice.name} fill={slice.color} />
              ))}
          </Pie>
          <Tooltip contentStyle={TOOLTIP_STYLE} />
        </PieChart>
      </ResponsiveContainer>
      <div className="pointer-events-none absolute inset-0 flex flex-col items-center justify-center">
        <span className="text-xl font-bold text-text-primary" data-completion-rate="">
          {rate}%
        </span>
        <span className="text-xs text-text-muted">{caption}</span>
      </div>
    </div>
  );
}
