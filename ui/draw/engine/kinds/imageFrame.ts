// What the four image kinds share: their guard (the empty state for a config
// that is not an object, the error frame that replaces a drawing that failed
// part-way), and translucent variants of configured colours.
import { drawCentredNotice, drawRect, drawText, guardedRenderer } from "../core";
import type { DiagramRenderer, DrawingContext, RenderContext } from "../core";

const ERROR_COLOUR = "#ef4444";

export function drawErrorFrame(ctx: DrawingContext, width: number, height: number): void {
  drawRect(ctx, 10, 10, width - 20, height - 20, { stroke: ERROR_COLOUR, width: 2 });
  drawText(ctx, "渲染出错", width / 2, height / 2, { fontSize: 18, color: ERROR_COLOUR, align: "center", baseline: "middle" });
}

/**
 * Makes an image kind's renderer: a config that is not an object draws
 * `emptyText`; anything that fails while drawing leaves the error frame
 * instead of leaving the renderer.
 */
export function imageRenderer(emptyText: string, draw: (config: Record<string, unknown>, context: RenderContext) => void): DiagramRenderer {
  return guardedRenderer(draw, {
    notAnObject: (context) => drawCentredNotice(context, emptyText),
    failure: ({ ctx, width, height }) => drawErrorFrame(ctx, width, height),
  });
}

const SIX_DIGIT_HEX = /^#[0-9a-fA-F]{6}$/;

/**
 * A six-digit colour with a two-digit alpha appended ("44", "88", "aa",
 * "cc"); any other colour text is used as it is, since appending to it
 * would give a colour the canvas ignores.
 */
export function translucent(colour: string, alpha: string): string {
  return SIX_DIGIT_HEX.test(colour) ? colour + alpha : colour;
}
