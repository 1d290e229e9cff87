// The title and empty-state texts every biology kind draws the same way.
import { drawText } from "../engine/core";
import type { DrawingContext } from "../engine/core";

export function drawBioTitle(ctx: DrawingContext, text: string, y = 24): void {
  drawText(ctx, text, 24, y, { fontSize: 16, bold: true, color: "#1f2937" });
}

export function drawEmptyState(ctx: DrawingContext, width: number, height: number, text: string): void {
  drawText(ctx, text, width / 2 - 60, height / 2, { fontSize: 13, color: "#1f2937" });
}

/** The explanatory line at the foot of a diagram. */
export function drawFootnote(ctx: DrawingContext, height: number, text: string): void {
  drawText(ctx, text, 24, height - 28, { fontSize: 12, color: "#1f2937" });
}
