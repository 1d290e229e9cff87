import type { LucideIcon } from "lucide-react";

export interface StatCardProps {
  label: string;
  value: number;
  icon: LucideIcon;
  trend: string;
  direction: "up" | "down";
}

/** One statistic tile of the home dashboard. */
export function StatCard({ label, value, icon: Icon, trend, direction }: StatCardProps) {
  return (
    <div className="fade-in-up relative overflow-hidden rounded-xl border border-border bg-card p-4" data-stat={label}>
      <p className="text-xs text-text-secondary">{label}</p>
      <p className="mt-1 text-2xl font-bold text-text-primary" data-stat-value="">
        {value}
      </p>
      <p className={direction === "up" ? "mt-1 text-xs text-success" : "mt-1 text-xs text-error"}>{trend}</p>
      <Icon size={28} className="absolute right-3 bottom-3 text-text-muted opacity-20" aria-hidden="true" />
    </div>
  );
}
