// Runs a force layout in short slices, so that the page keeps drawing and
// answering while a large graph is laid out. Each animation frame gives the
// layout one slice, and one more in a task between that frame and the next:
// the web view draws only once the page's queue of tasks is empty, so a
// chain of tasks alone would hold every frame back until the layout ends.
import type { ForceLayout } from "./forceLayout";

/** The longest a slice of the layout keeps the page. */
export const SLICE_BUDGET_MS = 10;
/** Steps between two looks at the clock. */
export const STEPS_PER_LOOK = 256;

/**
 * Advances `layout` in slices of up to SLICE_BUDGET_MS (at least
 * STEPS_PER_LOOK steps each), two per frame, and calls `onDone` in the slice
 * in which it ends. Answers a function that stops it.
 */
export function layoutInSlices(layout: ForceLayout, onDone: () => void): () => void {
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  function slice(): boolean {
    const start = performance.now();
    do {
      if (layout.advance(STEPS_PER_LOOK)) {
        onDone();
        return true;
      }
    } while (performance.now() - start < SLICE_BUDGET_MS);
    return false;
  }
  function onFrame() {
    if (slice()) return;
    timer = setTimeout(() => {
      if (!slice()) frame = requestAnimationFrame(onFrame);
    }, 0);
  }
  frame = requestAnimationFrame(onFrame);
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}
