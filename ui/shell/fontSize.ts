// The root font size every rem-based size of the interface follows.
export const MIN_FONT_SIZE = 12;
export const MAX_FONT_SIZE = 24;
export const DEFAULT_FONT_SIZE = 14;

/** Limits a font size to 12..24 px; a value that is not a finite number is the default 14. */
export function clampFontSize(n: number): number {
  if (!Number.isFinite(n)) return DEFAULT_FONT_SIZE;
  return Math.min(MAX_FONT_SIZE, Math.max(MIN_FONT_SIZE, n));
}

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

/** Ctrl+K or Cmd+K opens the search palette. */
export function isSearchKey(event: ShortcutKey): boolean {
  return (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "k";
}
