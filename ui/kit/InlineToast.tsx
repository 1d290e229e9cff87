import { useEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { cx } from "./cx";
import { toastLook } from "./toastLook";

export type InlineToastType = "info" | "success" | "error";

export interface InlineToastProps {
  message: string;
  type?: InlineToastType;
  visible: boolean;
  onClose: () => void;
}

const SHOWN_MS = 2500;

/**
 * A single toast its owner shows and hides. 2,500 ms after it is shown, or
 * after its message changes while shown, it asks the owner to hide it. The
 * latest `onClose` is kept aside, so an owner that re-renders with a new
 * callback does not keep pushing the timer back.
 */
export function InlineToast({ message, type = "info", visible, onClose }: InlineToastProps) {
  const onCloseRef = useRef(onClose);
  useEffect(() => {
    onCloseRef.current = onClose;
  }, [onClose]);

  useEffect(() => {
    if (!visible) return;
    const timer = setTimeout(() => onCloseRef.current(), SHOWN_MS);
    return () => clearTimeout(timer);
  }, [visible, message]);

  if (!visible) return null;
  const { icon: Icon, text, border } = toastLook[type];
  return createPortal(
    <div
      role="status"
      className={cx(
        "fixed bottom-16 left-1/2 z-50 flex -translate-x-1/2 items-center gap-2",
        "rounded-lg border bg-bg-primary px-4 py-2 shadow-lg animate-enter enter-y-4",
        border,
      )}
    >
      <Icon size={16} className={cx("shrink-0", text)} aria-hidden="true" />
      <span className="text-sm text-text-primary">{message}</span>
    </div>,
    document.body,
  );
}
