import { useEffect, useRef, useState } from "react";
import { Command } from "lucide-react";
import { cx } from "../../kit/cx";
import { settingsStore } from "../settingsStore";
import { Section } from "./Section";
import { keyText } from "./shortcutKeys";

/** Why a captured combination was not taken: another action holds it. */
export const keyTakenText = (keys: string, label: string) => `${keys} 已被「${label}」使用，请换一个组合`;

export function ShortcutSection() {
  const shortcuts = settingsStore((state) => state.shortcuts);
  const loadError = settingsStore((state) => state.loadError);
  const [capturing, setCapturing] = useState<number | null>(null);
  const [refusal, setRefusal] = useState<string | null>(null);
  const rows = useRef<(HTMLButtonElement | null)[]>([]);

  const capture = (index: number | null) => {
    setCapturing(index);
    setRefusal(null);
  };

  // While the store could not be loaded, a captured key would overwrite the
  // stored list with defaults, so capture waits for a successful load.
  const armed = capturing !== null && !loadError;

  useEffect(() => {
    if (!armed) return;
    // The press is taken before anything else in the window sees it, so that
    // capturing a combination the layout also knows (Ctrl+K) does not run it.
    const onKeyDown = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      const text = keyText(event);
      if (text === null) return;
      // Escape alone leaves the recording with the binding as it was.
      if (text === "Escape") return capture(null);
      const holder = settingsStore.getState().shortcuts.find((shortcut, index) => index !== capturing && shortcut.keys === text);
      if (holder) return setRefusal(keyTakenText(text, holder.label));
      settingsStore.getState().setShortcut(capturing, text);
      capture(null);
    };
    // A press anywhere but on the row being recorded leaves the recording too.
    const onPointerDown = (event: PointerEvent) => {
      if (!rows.current[capturing]?.contains(event.target as Node)) capture(null);
    };
    window.addEventListener("keydown", onKeyDown, { capture: true });
    window.addEventListener("pointerdown", onPointerDown, { capture: true });
    return () => {
      window.removeEventListener("keydown", onKeyDown, { capture: true });
      window.removeEventListener("pointerdown", onPointerDown, { capture: true });
    };
  }, [armed, capturing]);

  return (
    <Section icon={Command} title="快捷键管理">
      <div className="flex flex-col gap-2">
        {shortcuts.map((shortcut, index) => (
          <button
            key={shortcut.id}
            ref={(element) => {
              rows.current[index] = element;
            }}
            type="button"
            data-shortcut-id={shortcut.id}
            aria-pressed={capturing === index}
            onClick={() => capture(index)}
            className={cx(
              "flex cursor-pointer items-center justify-between rounded-lg border px-3 py-2 text-sm transition-colors",
              capturing === index
                ? "border-brand-500 bg-brand-50 text-brand-600"
                : "border-border text-text-primary hover:bg-bg-secondary",
            )}
          >
            <span>{shortcut.label}</span>
            <kbd className="rounded-md border border-border bg-bg-secondary px-2 py-0.5 font-mono text-xs text-text-secondary">
              {capturing === index ? "按下新按键..." : shortcut.keys}
            </kbd>
          </button>
        ))}
        {refusal && (
          <p role="alert" className="text-xs text-error">
            {refusal}
          </p>
        )}
      </div>
    </Section>
  );
}
