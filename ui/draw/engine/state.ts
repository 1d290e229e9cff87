import type { DrawingContext } from "./types";

/**
 * Runs a drawing step between save() and restore(), so that no style leaks
 * out, even when the step throws part-way.
 */
export function withState<T>(ctx: DrawingContext, draw: () => T): T {
  ctx.save();
  try {
    return draw();
  } finally {
    ctx.restore();
  }
}
