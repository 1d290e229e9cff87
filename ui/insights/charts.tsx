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
import { COMPLETION_RATE, MASTERY_DATA, TASK_STATUS_DATA } from "./insightData";

export const TOOLTIP_STYLE: CSSProperties = {
  background: "var(--card)",
  border: "1px solid var(--border)",
  borderRadius: 8,
  fontSize: 12,
  color: "var(--text-primary)",
  boxShadow: "0 4px 12px rgba(0,0,0,0.08)",
};

export function MasteryRadar({ height, angleTickSize, radiusTickSize }: { height: number; angleTickSize: number; radiusTickSize: number }) {
  return (
    <div style={{ height }} data-chart="mastery">
      <ResponsiveContainer width="100%" height="100%">
        <RadarChart data={MASTERY_DATA} outerRadius="72%">
          <PolarGrid stroke="var(--border)" />
          <PolarAngleAxis dataKey="subject" tick={{ fill: "var(--text-muted)", fontSize: angleTickSize }} />
          <PolarRadiusAxis angle={90} domain={[0, 100]} tick={{ fontSize: radiusTickSize }} />
          <Radar name="掌握度" dataKey="mastery" stroke="var(--chart-1)" fill="var(--chart-1)" fillOpacity={0.35} strokeWidth={2} />
          <Tooltip contentStyle={TOOLTIP_STYLE} />
        </RadarChart>
      </ResponsiveContainer>
    </div>
  );
}

export function CompletionDonut({ height, innerRadius, outerRadius, caption }: { height: number; innerRadius: number; outerRadius: number; caption: string }) {
  return (
    <div className="relative" style={{ height }} data-chart="completion">
      <ResponsiveContainer width="100%" height="100%">
        <PieChart>
          <Pie data={TASK_STATUS_DATA} dataKey="value" nameKey="name" cx="50%" cy="50%" innerRadius={innerRadius} outerRadius={outerRadius} paddingAngle={2} stroke="none">
            {TASK_STATUS_DATA.map((slice) => (
              <Cell key={slice.name} fill={slice.color} />
            ))}
          </Pie>
          <Tooltip contentStyle={TOOLTIP_STYLE} />
        </PieChart>
      </ResponsiveContainer>
      <div className="pointer-events-none absolute inset-0 flex flex-col items-center justify-center">
        <span className="text-xl font-bold text-text-primary" data-completion-rate="">
          {COMPLETION_RATE}%
        </span>
        <span className="text-xs text-text-muted">{caption}</span>
      </div>
    </div>
  );
}
