// A button of the home board's header that opens a short list of choices:
// the board's status filter and its order. A choice, a second press, Escape
// or a press elsewhere closes it.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { cx } from "../kit/cx";

export interface BoardMenuProps<T extends string> {
  label: string;
  icon: ReactNode;
  value: T;
  choices: readonly { value: T; label: string }[];
  onChoose: (value: T) => void;
  /** Whether the current value is other than the board's default, shown on the button. */
  active: boolean;
}

export function BoardMenu<T extends string>({ label, icon, value, choices, onChoose, active }: BoardMenuProps<T>) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (event.target instanceof Node && root.current?.contains(event.target)) return;
      setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("mousedown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  const current = choices.find((choice) => choice.value === value);
  return (
    <div ref={root} className="relative">
      <button
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
        className={cx(
          "flex cursor-pointer items-center gap-1 rounded-md px-2 py-1 text-xs hover:bg-bg-secondary",
          active ? "text-brand-500" : "text-text-secondary",
        )}
      >
        {icon}
        {label}
        {active && current ? `：${current.label}` : ""}
      </button>
      {open && (
        <div role="menu" aria-label={label} className="absolute top-full right-0 z-20 mt-1 min-w-28 rounded-lg border border-border bg-bg-primary py-1 shadow-lg">
          {choices.map((choice) => (
            <button
              key={choice.value}
              type="button"
              role="menuitemradio"
              aria-checked={choice.value === value}
              onClick={() => {
                onChoose(choice.value);
                setOpen(false);
              }}
              className={cx(
                "block w-full cursor-pointer px-3 py-1 text-left text-xs hover:bg-bg-secondary",
                choice.value === value ? "font-medium text-text-primary" : "text-text-secondary",
              )}
            >
              {choice.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
