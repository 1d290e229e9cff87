import type { ComponentProps } from "react";
import { cx } from "./cx";

export type ButtonVariant = "primary" | "outlined" | "ghost" | "danger";
export type ButtonSize = "sm" | "md" | "lg" | "icon";

export interface ButtonProps extends ComponentProps<"button"> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  loading?: boolean;
}

const variantClasses: Record<ButtonVariant, string> = {
  primary: "bg-brand-solid text-white enabled:hover:bg-brand-solid-hover enabled:active:bg-brand-solid-hover",
  outlined:
    "border border-border text-text-primary enabled:hover:bg-bg-secondary enabled:active:bg-bg-tertiary",
  ghost: "text-text-primary enabled:hover:bg-bg-secondary enabled:active:bg-bg-tertiary",
  danger: "bg-error text-white enabled:hover:bg-red-700 enabled:active:bg-red-800",
};

const sizeClasses: Record<ButtonSize, string> = {
  sm: "h-7 px-2.5 text-xs rounded-md gap-1",
  md: "h-9 px-3 text-sm rounded-lg gap-1.5",
  lg: "h-11 px-5 text-base rounded-lg gap-2",
  icon: "size-9 rounded-lg",
};

/** A faint full circle with a stronger quarter arc, turning once a second. */
function Spinner() {
  return (
    <svg
      className="size-4 shrink-0 animate-spin"
      viewBox="0 0 24 24"
      fill="none"
      aria-hidden="true"
      data-kit-spinner=""
    >
      <circle cx="12" cy="12" r="10" stroke="currentColor" strokeWidth="3" opacity="0.25" />
      <path
        d="M12 2a10 10 0 0 1 10 10"
        stroke="currentColor"
        strokeWidth="3"
        strokeLinecap="round"
        opacity="0.75"
      />
    </svg>
  );
}

export function Button({
  variant = "primary",
  size = "md",
  loading = false,
  disabled,
  className,
  children,
  ...rest
}: ButtonProps) {
  return (
    <button
      disabled={disabled || loading}
      className={cx(
        "inline-flex shrink-0 cursor-pointer items-center justify-center",
        "font-medium whitespace-nowrap select-none",
        "transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-brand-500/40",
        "disabled:cursor-not-allowed disabled:opacity-50",
        variantClasses[variant],
        sizeClasses[size],
        className,
      )}
      {...rest}
    >
      {loading && <Spinner />}
      {children}
    </button>
  );
}
Button.displayName = "Button";
