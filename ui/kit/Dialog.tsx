import { useEffect, useId, useRef } from "react";
import type { MouseEvent, ReactNode } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { cx } from "./cx";

export type DialogSize = "sm" | "md" | "lg";

export interface DialogProps {
  open: boolean;
  onClose: () => void;
  title?: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  size?: DialogSize;
}

const sizeClasses: Record<DialogSize, string> = {
  sm: "max-w-sm",
  md: "max-w-md",
  lg: "max-w-lg",
};

function hasSelectedText(): boolean {
  return (window.getSelection()?.toString() ?? "").trim() !== "";
}

/**
 * A modal panel over the whole window, portalled into <body> (where the
 * document element's "dark" class still reaches it). Closes on Escape, on
 * its close button, and on a press that starts on the backdrop and is
 * released on the layer, unless that gesture left text selected.
 */
export function Dialog({ open, onClose, title, description, children, size = "md" }: DialogProps) {
  const pressedOnBackdrop = useRef(false);
  const titleId = useId();
  const descriptionId = useId();

  useEffect(() => {
    if (!open) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [open, onClose]);

  if (!open) return null;

  const onMouseDown = (event: MouseEvent<HTMLDivElement>) => {
    pressedOnBackdrop.current = event.target === event.currentTarget;
  };
  const onMouseUp = () => {
    const close = pressedOnBackdrop.current && !hasSelectedText();
    pressedOnBackdrop.current = false;
    if (close) onClose();
  };

  return createPortal(
    <div
      className={cx(
        "fixed inset-0 z-50 flex items-center justify-center bg-black/50",
        "animate-enter enter-opacity-0",
      )}
      onMouseDown={onMouseDown}
      onMouseUp={onMouseUp}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={title === undefined ? undefined : titleId}
        aria-describedby={description === undefined ? undefined : descriptionId}
        className={cx(
          "relative mx-4 w-full animate-enter rounded-xl border border-border bg-bg-primary p-6 shadow-lg",
          "enter-opacity-0 enter-scale-95",
          sizeClasses[size],
        )}
      >
        <div className="flex items-start justify-between gap-4">
          <div className="min-w-0">
            {title !== undefined && (
              <h2 id={titleId} className="text-lg font-semibold text-text-primary">
                {title}
              </h2>
            )}
            {description !== undefined && (
              <p id={descriptionId} className="text-sm text-text-secondary">
                {description}
              </p>
            )}
          </div>
          <button
            type="button"
            aria-label="关闭"
            onClick={onClose}
            className={cx(
              "inline-flex size-8 shrink-0 cursor-pointer items-center justify-center rounded-lg",
              "text-text-tertiary transition-colors hover:bg-bg-secondary hover:text-text-primary",
            )}
          >
            <X size={16} />
          </button>
        </div>
        <div className="mt-4">{children}</div>
      </div>
    </div>,
    document.body,
  );
}
