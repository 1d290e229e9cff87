// The text a captured key press is stored as: the held modifiers in a fixed
// order, then the key itself, joined by "+".

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

const MODIFIER_KEYS = new Set(["Control", "Shift", "Alt", "Meta"]);

/**
 * The key text of a press, or null while only modifiers are held: those are
 * pressed first, so the combination is complete only when another key comes.
 */
export function keyText(press: KeyPress): string | null {
  if (MODIFIER_KEYS.has(press.key)) return null;
  const parts: string[] = [];
  if (press.ctrlKey) parts.push("Ctrl");
  if (press.shiftKey) parts.push("Shift");
  if (press.altKey) parts.push("Alt");
  if (press.metaKey) parts.push("Meta");
  parts.push(keyName(press.key));
  return parts.join("+");
}

function keyName(key: string): string {
  if (key === " ") return "Space";
  // One character, counted by code point so that a character outside the
  // basic plane is not taken for a named key.
  return Array.from(key).length === 1 ? key.toUpperCase() : key;
}
