import type { LucideIcon } from "lucide-react";
import { cx } from "../kit/cx";

export interface ToolbarButtonProps {
  icon: LucideIcon;
  title: string;
  active?: boolean;
  onClick: () => void;
}

export function ToolbarButton({ icon: Icon, title, active = false, onClick }: ToolbarButtonProps) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      aria-pressed={active}
      // Keeps the editor's selection while the button is pressed.
      onMouseDown={(event) => event.preventDefault()}
      onClick={onClick}
      className={cx(
        "inline-flex size-7 shrink-0 cursor-pointer items-center justify-center rounded-md transition-colors",
        active ? "bg-brand-500/10 text-brand-500" : "text-text-secondary hover:bg-bg-tertiary hover:text-text-primary",
      )}
    >
      <Icon size={14} />
    </button>
  );
}
