// Drawing pieces the physics kinds share: hatching, the zigzag of springs
// and coils, and the grid of field symbols.
import { drawLine } from "../engine/core";
import type { DrawingContext, Point, StrokeStyle } from "../engine/core";

/** The most strokes one hatched edge draws, however long the edge is. */
const MAX_HATCH_STROKES = 400;

/**
 * Short strokes from (p, fixed) by (dx, dy), for p from `from` to `to` every
 * `every` px, along x or along y. The count is capped, so an edge of any
 * length from an untrusted config ends.
 */
export function drawHatching(
  ctx: DrawingContext,
  along: "x" | "y",
  fixed: number,
  from: number,
  to: number,
  every: number,
  [dx, dy]: Point,
  style: StrokeStyle,
): void {
  if (!(every > 0) || !Number.isFinite(from) || !Number.isFinite(to)) return;
  const count = Math.min(MAX_HATCH_STROKES, Math.floor((to - from) / every) + 1);
  for (let i = 0; i < count; i++) {
    const p = from + i * every;
    const start: Point = along === "x" ? [p, fixed] : [fixed, p];
    drawLine(ctx, start, [start[0] + dx, start[1] + dy], style);
  }
}

/**
 * The zigzag from a to b with `coils` coils: a, then a + u·L·k/(2c) ± n·amplitude
 * for k = 1 … 2c − 1 (plus for odd k), then b. A zero-length segment has no
 * direction and gives no points.
 */
export function zigzagPoints(a: Point, b: Point, coils: number, amplitude: number): Point[] {
  const length = Math.hypot(b[0] - a[0], b[1] - a[1]);
  if (!(length > 0) || !Number.isFinite(length)) return [];
  const [ux, uy] = [(b[0] - a[0]) / length, (b[1] - a[1]) / length];
  const [nx, ny] = [-uy, ux];
  const points: Point[] = [a];
  for (let k = 1; k <= 2 * coils - 1; k++) {
    const along = (length * k) / (2 * coils);
    const side = k % 2 === 1 ? amplitude : -amplitude;
    points.push([a[0] + ux * along + nx * side, a[1] + uy * along + ny * side]);
  }
  points.push(b);
  return points;
}

/** A number with one decimal ("12.3"). */
export const oneDecimal = (value: number): string => value.toFixed(1);

/** The 5 × 3 grid of field symbols or arrows, centred on the canvas. */
export function fieldGrid(width: number, height: number): Point[] {
  const [cx, cy] = [width / 2, height / 2];
  const [w, h] = [Math.min(width - 120, 420), Math.min(height - 160, 200)];
  const points: Point[] = [];
  for (let j = 0; j <= 2; j++) for (let i = 0; i <= 4; i++) points.push([cx - w / 2 + (i * w) / 4, cy - h / 2 + (j * h) / 2]);
  return points;
}
