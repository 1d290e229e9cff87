// The one set of limits for the interface's root font size.
export const FONT_SIZE_MIN = 12;
export const FONT_SIZE_MAX = 24;
export const DEFAULT_FONT_SIZE = 14;

/** Limits a font size to 12..24 px; a value that is not a finite number is the default 14. */
export function clampFontSize(size: number): number {
  if (!Number.isFinite(size)) return DEFAULT_FONT_SIZE;
  return Math.min(FONT_SIZE_MAX, Math.max(FONT_SIZE_MIN, size));
}
