import type { MouseEventHandler, ReactNode } from "react";
import { cx } from "./cx";

export interface CardProps {
  children?: ReactNode;
  className?: string;
  onClick?: MouseEventHandler<HTMLDivElement>;
}

export function Card({ children, className, onClick }: CardProps) {
  return (
    <div
      onClick={onClick}
      className={cx(
        "rounded-xl border border-border bg-bg-primary p-4",
        onClick &&
          "cursor-pointer transition-[border-color,box-shadow] hover:border-brand-300 hover:shadow-sm",
        className,
      )}
    >
      {children}
    </div>
  );
}
