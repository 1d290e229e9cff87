// The fourteen circuit symbols, each drawn horizontally around its centre
// with leads from its terminals (centre ± half-length) to its body. The
// polar ones (battery, diode) face the way the current runs through them:
// the battery's long + plate and the diode's arrow point along it.
import { drawArrow, drawCircle, drawLine, drawPolygon, drawPolyline, drawRect, drawText, PALETTE, withState } from "../engine/core";
import type { DrawingContext, Point } from "../engine/core";

const LEAD = { color: PALETTE.ink, width: 1.8 };

interface SymbolShape {
  /** Offsets of the body's left and right edges from the centre. */
  left: number;
  right: number;
  /** Draws the body; `dir` is 1 for a current running left to right through it, −1 for right to left. */
  body: (ctx: DrawingContext, x: number, y: number, dir: 1 | -1) => void;
}

/** A path of upper semicircles of the given radius centred at x + offset on the line y, starting at its left end. */
function drawHumps(ctx: DrawingContext, x: number, y: number, offsets: readonly number[], radius: number): void {
  withState(ctx, () => {
    ctx.strokeStyle = PALETTE.purple;
    ctx.lineWidth = 1.8;
    ctx.setLineDash([]);
    ctx.beginPath();
    ctx.moveTo(x + offsets[0] - radius, y);
    for (const offset of offsets) ctx.arc(x + offset, y, radius, Math.PI, 2 * Math.PI);
    ctx.stroke();
  });
}

function drawMeter(ctx: DrawingContext, x: number, y: number, colour: string, text: string, fontSize: number): void {
  drawCircle(ctx, [x, y], 14, { stroke: colour, width: 1.8 });
  drawText(ctx, text, x, y, { fontSize, bold: true, color: colour, align: "center", baseline: "middle" });
}

const SYMBOLS: Record<string, SymbolShape> = {
  battery: {
    left: -6,
    right: 6,
    body: (ctx, x, y, dir) => {
      drawLine(ctx, [x + 6 * dir, y - 14], [x + 6 * dir, y + 14], { color: PALETTE.red, width: 2 });
      drawLine(ctx, [x - 6 * dir, y - 8], [x - 6 * dir, y + 8], { color: PALETTE.ink, width: 3 });
      drawText(ctx, "+", x + 14 * dir, y - 16, { fontSize: 12, color: PALETTE.red, align: "center" });
      drawText(ctx, "\u2212", x - 14 * dir, y - 16, { fontSize: 12, color: PALETTE.ink, align: "center" });
    },
  },
  resistor: {
    left: -16,
    right: 16,
    body: (ctx, x, y) => {
      const points: Point[] = [[x - 16, y]];
      for (let k = 1; k <= 8; k++) points.push([x - 16 + 4 * k, k % 2 === 1 ? y - 7 : y + 7]);
      points.push([x + 16, y]);
      drawPolyline(ctx, points, LEAD);
    },
  },
  lamp: {
    left: -13,
    right: 13,
    body: (ctx, x, y) => {
      const d = 13 / Math.SQRT2;
      drawCircle(ctx, [x, y], 13, { stroke: "#ca8a04", width: 1.8 });
      drawLine(ctx, [x - d, y - d], [x + d, y + d], { color: "#ca8a04", width: 1.5 });
      drawLine(ctx, [x - d, y + d], [x + d, y - d], { color: "#ca8a04", width: 1.5 });
    },
  },
  switch: {
    left: -14,
    right: 14,
    body: (ctx, x, y) => {
      drawCircle(ctx, [x - 14, y], 2.5, { fill: PALETTE.ink });
      drawCircle(ctx, [x + 14, y], 2.5, { fill: PALETTE.ink });
      drawLine(ctx, [x - 14, y], [x + 12, y - 18], { color: PALETTE.ink, width: 2 });
    },
  },
  capacitor: {
    left: -5,
    right: 5,
    body: (ctx, x, y) => {
      drawLine(ctx, [x - 5, y - 14], [x - 5, y + 14], { color: PALETTE.ink, width: 2 });
      drawLine(ctx, [x + 5, y - 14], [x + 5, y + 14], { color: PALETTE.ink, width: 2 });
    },
  },
  ammeter: { left: -14, right: 14, body: (ctx, x, y) => drawMeter(ctx, x, y, PALETTE.blue, "A", 14) },
  voltmeter: { left: -14, right: 14, body: (ctx, x, y) => drawMeter(ctx, x, y, PALETTE.blue, "V", 14) },
  inductor: { left: -16, right: 16, body: (ctx, x, y) => drawHumps(ctx, x, y, [-12, -4, 4, 12], 6) },
  diode: {
    left: -8,
    right: 12,
    body: (ctx, x, y, dir) => {
      drawPolygon(ctx, [[x - 8 * dir, y - 12], [x + 8 * dir, y], [x - 8 * dir, y + 12]], { fill: "rgba(22, 163, 74, 0.08)", stroke: PALETTE.green, width: 1.8 });
      drawLine(ctx, [x + 8 * dir, y - 12], [x + 8 * dir, y + 12], { color: PALETTE.green, width: 1.8 });
    },
  },
  fuse: {
    left: -11,
    right: 11,
    body: (ctx, x, y) => {
      drawRect(ctx, x - 11, y - 8, 22, 16, { stroke: "#ea580c", width: 1.8 });
      drawLine(ctx, [x - 11, y], [x + 11, y], { color: "#ea580c", width: 1 });
    },
  },
  transformer: {
    left: -28,
    right: 28,
    body: (ctx, x, y) => {
      drawHumps(ctx, x, y, [-23, -13, -3], 5);
      drawHumps(ctx, x, y, [3, 13, 23], 5);
      drawLine(ctx, [x - 3, y - 12], [x - 3, y + 12], { color: PALETTE.ink, width: 1.5 });
      drawLine(ctx, [x + 3, y - 12], [x + 3, y + 12], { color: PALETTE.ink, width: 1.5 });
    },
  },
  rheostat: {
    left: -14,
    right: 14,
    body: (ctx, x, y) => {
      drawRect(ctx, x - 14, y - 12, 28, 24, { stroke: PALETTE.ink, width: 1.8 });
      drawArrow(ctx, [x - 10, y + 10], [x + 10, y - 10], { color: "#ea580c", width: 1.5, headSize: 7 });
    },
  },
  sensor: { left: -14, right: 14, body: (ctx, x, y) => drawMeter(ctx, x, y, PALETTE.blue, "传感器", 9) },
  motor: { left: -14, right: 14, body: (ctx, x, y) => drawMeter(ctx, x, y, PALETTE.red, "M", 14) },
};

/**
 * Draws a symbol of `type` at (x, y) with terminals at x ± half, facing a
 * current that runs left to right (dir 1) or right to left (dir −1); an
 * unknown type draws nothing.
 */
export function drawCircuitSymbol(ctx: DrawingContext, type: string, [x, y]: Point, half: number, dir: 1 | -1 = 1): void {
  const shape = Object.prototype.hasOwnProperty.call(SYMBOLS, type) ? SYMBOLS[type] : undefined;
  if (!shape) return;
  const [left, right] = dir === 1 ? [shape.left, shape.right] : [-shape.right, -shape.left];
  drawLine(ctx, [x - half, y], [x + left, y], LEAD);
  drawLine(ctx, [x + right, y], [x + half, y], LEAD);
  shape.body(ctx, x, y, dir);
}
