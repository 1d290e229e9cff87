import { createContext, useCallback, useContext, useEffect, useMemo, useState } from "react";
import type { ReactNode } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { cx } from "./cx";
import { toastLook } from "./toastLook";
import type { ToastType } from "./toastLook";

export type { ToastType };

export interface ToastItem {
  id: string;
  type: ToastType;
  message: string;
  duration: number;
}

export type ToastFn = (type: ToastType, message: string, duration?: number) => void;

interface ToastContextValue {
  toast: ToastFn;
}

const ToastContext = createContext<ToastContextValue | null>(null);

/** Shows `message`; above 0 ms it leaves by itself, 0 keeps it until its X is pressed. */
function ToastCard({ item, onRemove }: { item: ToastItem; onRemove: (id: string) => void }) {
  const { id, duration } = item;
  useEffect(() => {
    if (duration <= 0) return;
    const timer = setTimeout(() => onRemove(id), duration);
    return () => clearTimeout(timer);
  }, [id, duration, onRemove]);

  const look = toastLook[item.type];
  const Icon = look.icon;
  return (
    <div
      role="status"
      className={cx(
        "pointer-events-auto flex items-start gap-3 rounded-lg border bg-bg-primary px-4 py-3",
        "shadow-lg animate-enter enter-x-full",
        look.border,
      )}
    >
      <Icon size={18} className={cx("mt-px shrink-0", look.text)} aria-hidden="true" />
      <p className="min-w-0 flex-1 text-sm break-words text-text-primary">{item.message}</p>
      <button
        type="button"
        aria-label="关闭"
        onClick={() => onRemove(id)}
        className="mt-0.5 shrink-0 cursor-pointer text-text-tertiary transition-opacity hover:opacity-70"
      >
        <X size={14} />
      </button>
    </div>
  );
}

/**
 * Holds the page's toast list and offers `toast` to everything inside it. The
 * stack is portalled into <body>, where the document element's "dark" class
 * reaches it.
 */
export function ToastProvider({ children }: { children?: ReactNode }) {
  const [toasts, setToasts] = useState<ToastItem[]>([]);

  const remove = useCallback((id: string) => {
    setToasts((list) => list.filter((t) => t.id !== id));
  }, []);

  const toast = useCallback<ToastFn>((type, message, duration = 4000) => {
    const item: ToastItem = { id: crypto.randomUUID(), type, message, duration };
    setToasts((list) => [...list, item]);
  }, []);

  const value = useMemo(() => ({ toast }), [toast]);

  return (
    <ToastContext.Provider value={value}>
      {children}
      {createPortal(
        <div
          aria-live="polite"
          className="pointer-events-none fixed right-4 bottom-4 z-[100] flex w-full max-w-sm flex-col gap-2"
        >
          {toasts.map((item) => (
            <ToastCard key={item.id} item={item} onRemove={remove} />
          ))}
        </div>,
        document.body,
      )}
    </ToastContext.Provider>
  );
}

export function useToast(): ToastContextValue {
  const context = useContext(ToastContext);
  if (!context) throw new Error("useToast must be used within ToastProvider");
  return context;
}
