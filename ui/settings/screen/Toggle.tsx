import { cx } from "../../kit/cx";

export interface ToggleProps {
  pressed: boolean;
  onChange: (pressed: boolean) => void;
  label?: string;
  className?: string;
  disabled?: boolean;
  "aria-labelledby"?: string;
}

/** A push-button switch: pressed while on, and a click asks for the opposite state. */
export function Toggle({ pressed, onChange, label, className, disabled, "aria-labelledby": labelledBy }: ToggleProps) {
  return (
    <button
      type="button"
      disabled={disabled}
      aria-pressed={pressed}
      aria-labelledby={labelledBy}
      onClick={() => onChange(!pressed)}
      className={cx(
        "inline-flex h-9 shrink-0 cursor-pointer items-center gap-2 rounded-lg px-3 text-sm font-medium",
        "transition-colors disabled:cursor-not-allowed disabled:opacity-50 focus-visible:ring-2 focus-visible:ring-brand-500/40 focus-visible:outline-none",
        pressed
          ? "bg-brand-50 text-brand-600 dark:bg-brand-100 dark:text-brand-700"
          : "text-text-secondary hover:bg-bg-secondary",
        className,
      )}
    >
      <span
        aria-hidden="true"
        className={cx(
          "relative inline-block h-5 w-9 rounded-full transition-colors",
          pressed ? "bg-brand-500" : "bg-bg-tertiary",
        )}
      >
        <span
          className={cx(
            "absolute top-0.5 left-0.5 size-4 rounded-full bg-white shadow-sm transition-transform",
            pressed && "translate-x-4",
          )}
        />
      </span>
      {label}
    </button>
  );
}
