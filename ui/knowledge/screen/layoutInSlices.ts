// Runs a force layout in short tasks, so that the page keeps drawing and
// answering while a large graph is laid out: between two tasks the browser
// draws a frame whenever one is due, and no frame waits for more than one
// task.
import type { ForceLayout } from "./forceLayout";

/** The longest a task of the layout keeps the page. */
export const TASK_BUDGET_MS = 8;
/** Steps between two looks at the clock. */
export const STEPS_PER_SLICE = 256;

/**
 * Advances `layout` in slices of STEPS_PER_SLICE steps, as many per task as
 * fit in TASK_BUDGET_MS (at least one), and calls `onDone` in the task in
 * which it ends. Answers a function that stops it.
 */
export function layoutInSlices(layout: ForceLayout, onDone: () => void): () => void {
  // A message to itself queues the next task at once, without the minimum
  // delay the browser gives a nest of timers.
  const channel = new MessageChannel();
  const next = () => channel.port2.postMessage(null);
  const stop = () => {
    channel.port1.onmessage = null;
    channel.port1.close();
    channel.port2.close();
  };
  channel.port1.onmessage = () => {
    const start = performance.now();
    do {
      if (layout.advance(STEPS_PER_SLICE)) {
        stop();
        onDone();
        return;
      }
    } while (performance.now() - start < TASK_BUDGET_MS);
    next();
  };
  next();
  return stop;
}
