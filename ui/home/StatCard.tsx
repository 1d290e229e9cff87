import type { LucideIcon } from "lucide-react";

export interface StatCardProps {
  label: string;
  value: number;
  icon: LucideIcon;
  /** Nothing when there is no basis for one. */
  trend: Trend | null;
}

export interface Trend {
  text: string;
  direction: "up" | "down" | "flat";
}

const TREND_COLOR: Record<Trend["direction"], string> = {
  up: "text-success",
  down: "text-error",
  flat: "text-text-muted",
};

/** One statistic tile of the home dashboard. */
export function StatCard({ label, value, icon: Icon, trend }: StatCardProps) {
  return (
    <div className="fade-in-up relative overflow-hidden rounded-xl border border-border bg-card p-4" data-stat={label}>
      <p className="text-xs text-text-secondary">{label}</p>
      <p className="mt-1 text-2xl font-bold text-text-primary" data-stat-value="">
        {value}
      </p>
      {trend && (
        <p className={`mt-1 text-xs ${TREND_COLOR[trend.direction]}`} data-stat-trend="">
          {trend.text}
        </p>
      )}
      <Icon size={28} className="absolute right-3 bottom-3 text-text-muted opacity-20" aria-hidden="true" />
    </div>
  );
}
