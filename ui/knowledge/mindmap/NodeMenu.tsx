import { useEffect, useRef } from "react";
import { cx } from "../../kit/cx";

export interface NodeMenuItem {
  label: string;
  action: () => void;
  danger?: boolean;
}

/**
 * A node's menu at the pointer; choosing an item runs it and closes the menu,
 * as do Escape and a press anywhere else.
 */
export function NodeMenu({ at, items, onClose }: { at: { x: number; y: number }; items: readonly NodeMenuItem[]; onClose: () => void }) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    ref.current?.querySelector("button")?.focus();
    function onPress(event: PointerEvent) {
      if (!ref.current?.contains(event.target as Node)) onClose();
    }
    function onKey(event: globalThis.KeyboardEvent) {
      if (event.key === "Escape") onClose();
    }
    document.addEventListener("pointerdown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [onClose]);
  return (
    <div
      ref={ref}
      role="menu"
      className="fixed z-50 min-w-32 rounded-lg border border-border bg-bg-primary py-1 shadow-xl"
      style={{ left: at.x, top: at.y }}
    >
      {items.map(({ label, action, danger }) => (
        <button
          key={label}
          type="button"
          role="menuitem"
          onClick={() => {
            onClose();
            action();
          }}
          className={cx(
            "flex w-full cursor-pointer px-3 py-1.5 text-left text-sm hover:bg-bg-secondary",
            danger ? "text-error" : "text-text-primary",
          )}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
