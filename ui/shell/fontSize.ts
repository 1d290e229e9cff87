// The keys of the shell; the root font size every rem-based size of the
// interface follows keeps the settings' one set of limits.
import { clampFontSize, DEFAULT_FONT_SIZE } from "../settings";

export { clampFontSize };

export interface ShortcutKey {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

/**
 * The font size a key press asks for, or null when the press is not one of
 * the font-size keys: Ctrl (without Alt and Meta) with "=" or "+" grows the
 * stored size by one, with "-" shrinks it, with "0" goes back to 14.
 */
export function fontSizeForKey(event: ShortcutKey, stored: number): number | null {
  if (!event.ctrlKey || event.altKey || event.metaKey) return null;
  const base = Number.isFinite(stored) ? stored : DEFAULT_FONT_SIZE;
  switch (event.key) {
    case "=":
    case "+":
      return clampFontSize(base + 1);
    case "-":
      return clampFontSize(base - 1);
    case "0":
      return DEFAULT_FONT_SIZE;
    default:
      return null;
  }
}
