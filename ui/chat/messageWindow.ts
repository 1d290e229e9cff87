// Which messages of the open conversation are rendered: a run of at most
// WINDOW_SIZE of them, the newest unless the reader has scrolled back. A
// conversation of years holds thousands; rendering them all would make every
// layout of the screen slower than the last.

/** The most messages rendered at once. */
export const WINDOW_SIZE = 40;
/** How many messages a move of the window brings in at its edge. */
export const WINDOW_STEP = 20;

/** Messages from `start` up to, not including, `end`. */
export interface MessageWindow {
  start: number;
  end: number;
}

/** The newest messages: where a conversation opens and where new ones appear. */
export function tailWindow(length: number): MessageWindow {
  return { start: Math.max(0, length - WINDOW_SIZE), end: length };
}

export function isTail(window: MessageWindow, length: number): boolean {
  return window.end >= length;
}

/** The window moved towards the older messages; the newest it held go when it is full. */
export function earlierWindow(window: MessageWindow): MessageWindow {
  const start = Math.max(0, window.start - WINDOW_STEP);
  return { start, end: Math.min(window.end, start + WINDOW_SIZE) };
}

/** The window moved towards the newer messages; the oldest it held go when it is full. */
export function laterWindow(window: MessageWindow, length: number): MessageWindow {
  const end = Math.min(length, window.end + WINDOW_STEP);
  return { start: Math.max(window.start, end - WINDOW_SIZE), end };
}

/** The window kept within a list that may have become shorter. */
export function clampWindow(window: MessageWindow, length: number): MessageWindow {
  const end = Math.min(window.end, length);
  return { start: Math.min(window.start, end), end };
}
