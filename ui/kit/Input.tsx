import type { ComponentProps } from "react";
import { cx } from "./cx";

export interface InputProps extends ComponentProps<"input"> {
  label?: string;
  error?: string;
}

/** The id an input gets from its label: lower case, each run of white space made "-". */
function inputIdFromLabel(label: string): string {
  return label.toLowerCase().replace(/\s+/g, "-");
}

export function Input({ label, error, id, className, ...rest }: InputProps) {
  const inputId = id ?? (label === undefined ? undefined : inputIdFromLabel(label));
  return (
    <div className="flex w-full flex-col gap-1.5">
      {label !== undefined && (
        <label htmlFor={inputId} className="text-sm font-medium text-text-secondary">
          {label}
        </label>
      )}
      <input
        id={inputId}
        aria-invalid={error ? true : undefined}
        className={cx(
          "h-9 w-full rounded-lg border bg-bg-primary px-3 text-sm text-text-primary",
          "transition-colors placeholder:text-text-tertiary focus:ring-2 focus:outline-none",
          "disabled:cursor-not-allowed disabled:opacity-50",
          error
            ? "border-error focus:border-error focus:ring-error/30"
            : "border-border focus:border-brand-500 focus:ring-brand-500/30",
          className,
        )}
        {...rest}
      />
      {error && <p className="text-xs text-error">{error}</p>}
    </div>
  );
}
Input.displayName = "Input";
