// The settings screen's shortcut bindings are the keys the window answers to.
import { keyText, type KeyPress, type Shortcut } from "../settings";

/**
 * The id of the binding a key press matches, or null. Meta stands in for
 * Ctrl, as Cmd does on other keyboards. A press already taken by the element
 * it went to (an editor's Ctrl+B) is left to it, and a binding without Ctrl,
 * Alt or Meta never fires while the student types into a field.
 */
export function shortcutFor(
  event: KeyPress & { defaultPrevented: boolean; target: EventTarget | null },
  shortcuts: readonly Shortcut[],
): string | null {
  if (event.defaultPrevented) return null;
  const text = keyText(event);
  if (text === null) return null;
  const { key, shiftKey, altKey } = event;
  const asCtrl = event.metaKey && !event.ctrlKey ? keyText({ key, shiftKey, altKey, ctrlKey: true, metaKey: false }) : null;
  const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
  if (plain && isEditable(event.target)) return null;
  return shortcuts.find((shortcut) => shortcut.keys === text || shortcut.keys === asCtrl)?.id ?? null;
}

function isEditable(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName);
}
