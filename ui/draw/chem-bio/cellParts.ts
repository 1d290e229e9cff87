// The organelles and chromosome figures that the cell drawings are made of.
// Every part is drawn around a centre in canvas pixels; rotations are in
// radians, clockwise on screen.
import { drawArc, drawCircle, drawEllipse, drawLine, drawText, PALETTE, withState } from "../engine/core";
import type { DrawingContext, Point } from "../engine/core";

const DEG = Math.PI / 180;

/** Runs `draw` in a frame moved to `centre` and turned by `rotation`. */
function inFrame(ctx: DrawingContext, centre: Point, rotation: number, draw: () => void): void {
  withState(ctx, () => {
    ctx.translate(centre[0], centre[1]);
    ctx.rotate(rotation);
    draw();
  });
}

export function drawMembraneEllipse(ctx: DrawingContext, centre: Point, rx: number, ry: number): void {
  drawEllipse(ctx, centre, rx, ry, 0, PALETTE.ink, "#fef3c7", 2.5);
}

export function drawNucleus(ctx: DrawingContext, [x, y]: Point, r: number): void {
  drawCircle(ctx, [x, y], r, { stroke: PALETTE.violet, fill: "#ede9fe", width: 2 });
  drawCircle(ctx, [x + 0.3 * r, y - 0.2 * r], 0.3 * r, { stroke: PALETTE.red, fill: PALETTE.red, width: 1 });
  drawCircle(ctx, [x, y], r - 3, { stroke: PALETTE.violet, width: 0.8, dashed: true });
}

export function drawMitochondrion(ctx: DrawingContext, centre: Point, rx: number, ry: number, rotation: number): void {
  drawEllipse(ctx, centre, rx, ry, rotation, PALETTE.green, "#dcfce7", 1.5);
  inFrame(ctx, centre, rotation, () => {
    for (const x of [-rx / 2, 0, rx / 2]) drawLine(ctx, [x, -0.6 * ry], [x, 0.6 * ry], { color: PALETTE.green });
  });
}

export function drawChloroplast(ctx: DrawingContext, [x, y]: Point, rx: number, ry: number): void {
  drawEllipse(ctx, [x, y], rx, ry, 0, "#15803d", "#bbf7d0", 1.5);
  withState(ctx, () => {
    ctx.fillStyle = "#15803d";
    for (const gx of [-0.4 * rx, 0, 0.4 * rx]) ctx.fillRect(x + gx - 0.1 * rx, y - 0.3 * ry, 0.2 * rx, 0.6 * ry);
  });
}

export function drawReticulum(ctx: DrawingContext, a: Point, b: Point): void {
  const at = (k: number): Point => [a[0] + ((b[0] - a[0]) * k) / 8, a[1] + ((b[1] - a[1]) * k) / 8];
  withState(ctx, () => {
    ctx.strokeStyle = PALETTE.blue;
    ctx.lineWidth = 2;
    ctx.setLineDash([]);
    ctx.beginPath();
    ctx.moveTo(a[0], a[1]);
    for (let k = 1; k <= 8; k++) {
      const [px, py] = at(k);
      ctx.lineTo(px, py + (k % 2 === 0 ? -6 : 6));
    }
    ctx.stroke();
  });
  for (let k = 1; k <= 7; k++) {
    const [px, py] = at(k);
    drawCircle(ctx, [px, py + 4], 2, { fill: "#f59e0b" });
  }
}

export function drawGolgi(ctx: DrawingContext, centre: Point): void {
  for (const r of [14, 19, 24]) drawArc(ctx, centre, r, 27 * DEG, 153 * DEG, { stroke: "#ea580c", width: 2 });
}

export function drawLysosome(ctx: DrawingContext, centre: Point, r: number): void {
  drawCircle(ctx, centre, r, { stroke: "#15803d", fill: "#bbf7d0", width: 1.2 });
}

/** One chromosome of the drawn set: its homologue's length (1 long, 0.7 short) and its parent's colour. */
export interface ChromosomeLook {
  size: number;
  color: string;
}

/** A duplicated chromosome: two sister chromatids crossing at the centromere (an X). */
export function drawChromosome(ctx: DrawingContext, centre: Point, rotation: number, look: ChromosomeLook = { size: 1, color: PALETTE.red }): void {
  const [w, h] = [8 * look.size, 6];
  inFrame(ctx, centre, rotation, () => {
    drawLine(ctx, [-w, -h], [w, h], { color: look.color, width: 2 });
    drawLine(ctx, [-w, h], [w, -h], { color: look.color, width: 2 });
    drawCircle(ctx, [0, 0], 2, { fill: look.color });
  });
}

/** A single chromatid (a chromosome after its sisters parted): one line through its centromere. */
export function drawChromatid(ctx: DrawingContext, centre: Point, rotation: number, look: ChromosomeLook): void {
  const w = 9 * look.size;
  inFrame(ctx, centre, rotation, () => {
    drawLine(ctx, [-w, 0], [w, 0], { color: look.color, width: 2 });
    drawCircle(ctx, [0, 0], 2, { fill: look.color });
  });
}

export function drawSpindle(ctx: DrawingContext, [x, y]: Point, r: number): void {
  for (const pole of [[x, y - r], [x, y + r]] as Point[]) {
    for (let i = -3; i <= 3; i++) drawLine(ctx, pole, [x + i * 0.18 * r, y], { color: PALETTE.muted, width: 1 });
    drawCircle(ctx, pole, 4, { fill: PALETTE.ink });
  }
}

/** A bivalent: two homologous duplicated chromosomes paired across the equator, with a crossing-over mark. */
export function drawTetrad(ctx: DrawingContext, [x, y]: Point, above: ChromosomeLook, below: ChromosomeLook): void {
  drawChromosome(ctx, [x, y - 7], Math.PI / 2, above);
  drawChromosome(ctx, [x, y + 7], Math.PI / 2, below);
  withState(ctx, () => {
    ctx.strokeStyle = PALETTE.violet;
    ctx.lineWidth = 1;
    ctx.setLineDash([3, 3]);
    ctx.beginPath();
    ctx.moveTo(x - 8, y - 7);
    ctx.lineTo(x + 8, y + 7);
    ctx.stroke();
  });
}

export function drawCallout(ctx: DrawingContext, from: Point, to: Point, text: string): void {
  drawLine(ctx, from, to, { color: PALETTE.ink, width: 1, style: "dotted" });
  drawText(ctx, text, to[0] + 4, to[1] - 4, { fontSize: 12, color: PALETTE.ink, baseline: "bottom" });
}
