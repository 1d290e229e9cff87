import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import type { InlineToastType } from "../../kit";

export interface SectionProps {
  icon: LucideIcon;
  title: string;
  subtitle?: string;
  children?: ReactNode;
}

/** One section of the settings card: a small icon tile and a title over its content. */
export function Section({ icon: Icon, title, subtitle, children }: SectionProps) {
  return (
    <section aria-label={title} className="flex flex-col gap-4 py-6 first:pt-0 last:pb-0">
      <div className="flex items-center gap-3">
        <span className="inline-flex size-8 shrink-0 items-center justify-center rounded-lg bg-brand-50 text-brand-600">
          <Icon size={16} aria-hidden="true" />
        </span>
        <div className="min-w-0">
          <h2 className="text-base font-semibold text-text-primary">{title}</h2>
          {subtitle !== undefined && <p className="text-xs text-text-tertiary">{subtitle}</p>}
        </div>
      </div>
      {children}
    </section>
  );
}

export interface SettingRowProps {
  title: string;
  description: string;
  titleId?: string;
  icon?: LucideIcon;
  children?: ReactNode;
}

/** A row with a title and a description at the left and its control at the right. */
/** How a settings section tells the student what happened: a toast of the screen, info unless said. */
export type Notify = (message: string, type?: InlineToastType) => void;

export function SettingRow({ title, description, titleId, icon: Icon, children }: SettingRowProps) {
  return (
    <div className="flex items-center justify-between gap-4">
      <div className="flex min-w-0 items-center gap-3">
        {Icon && <Icon size={16} className="shrink-0 text-text-tertiary" aria-hidden="true" />}
        <div className="min-w-0">
          <p id={titleId} className="text-sm font-medium text-text-primary">
            {title}
          </p>
          <p className="text-xs text-text-tertiary">{description}</p>
        </div>
      </div>
      {children}
    </div>
  );
}
