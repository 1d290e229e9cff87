import { useRef } from "react";
import type { LucideIcon } from "lucide-react";
import { cx } from "../kit/cx";
import { useOutsidePress } from "./useOutsidePress";

export interface ContextMenuItem {
  label: string;
  icon: LucideIcon;
  action: () => void;
  danger?: boolean;
}

export interface ContextMenuProps {
  x: number;
  y: number;
  items: readonly ContextMenuItem[];
  onClose: () => void;
}

/** A menu at the pointer; choosing an item runs it and closes the menu. */
export function ContextMenu({ x, y, items, onClose }: ContextMenuProps) {
  const ref = useRef<HTMLDivElement>(null);
  useOutsidePress(ref, onClose);
  return (
    <div
      ref={ref}
      role="menu"
      className="fixed z-50 min-w-[160px] rounded-lg border border-border bg-bg-primary py-1 shadow-xl"
      style={{ left: x, top: y }}
    >
      {items.map(({ label, icon: Icon, action, danger }) => (
        <button
          key={label}
          type="button"
          role="menuitem"
          onClick={() => {
            action();
            onClose();
          }}
          className={cx(
            "flex w-full cursor-pointer items-center gap-2 px-3 py-1.5 text-left text-sm hover:bg-bg-secondary",
            danger ? "text-red-500" : "text-text-primary",
          )}
        >
          <Icon size={14} aria-hidden="true" />
          {label}
        </button>
      ))}
    </div>
  );
}
