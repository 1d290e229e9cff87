// What the chemistry kinds share: the ink colours, the red notice for a
// drawing that has nothing to show, the guard that keeps a failure inside the
// canvas, and measuring plain text.
import { asRecord, drawText, withState } from "../engine/core";
import type { DiagramRenderer, DrawingContext, RenderContext } from "../engine/core";

export const INK = "#1f2937";
export const RED = "#dc2626";
export const GREEN = "#16a34a";
export const BLUE = "#2563eb";
export const PURPLE = "#7c3aed";
export const GREY = "#6b7280";

/** A red 14 px message in the middle of the area. */
export function drawNotice(context: RenderContext, text: string): void {
  drawText(context.ctx, text, context.width / 2, context.height / 2, { fontSize: 14, color: RED, align: "center", baseline: "middle" });
}

/**
 * Makes a chemistry renderer: a config that is not an object reads as an
 * empty one (every field at its default), and anything that fails while
 * drawing leaves a red notice instead of leaving the renderer.
 */
export function chemRenderer(draw: (config: Record<string, unknown>, context: RenderContext) => void): DiagramRenderer {
  return (config, context) => {
    try {
      withState(context.ctx, () => draw(asRecord(config) ?? {}, context));
    } catch {
      drawNotice(context, "（图形绘制出错）");
    }
  };
}

/** The width of a text in the given font, as the canvas measures it. */
export function measure(ctx: DrawingContext, text: string, font: string): number {
  return withState(ctx, () => {
    ctx.font = font;
    return ctx.measureText(text).width;
  });
}
