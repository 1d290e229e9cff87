// Field pictures: electric field lines traced from point charges, rings of
// equipotentials around them, and a uniform magnetic field. Any failure while
// drawing adds the kind's error text over what was drawn.
import { asBoolean, asList, asPoint, asRecord, asText, clampCount, drawArrow, drawCircle, drawInsetNotice, drawSpline, drawText, drawTitle, field, finiteNumber, guardedRenderer, NOTICE, PALETTE } from "../engine/core";
import type { DrawingContext, Point } from "../engine/core";
import { fieldGrid } from "./physicsDrawing";

const ORANGE = "#ea580c";
/** The most charges a picture takes: every tracing step sums over all of them. */
const MAX_CHARGES = 50;
const STEP = 5;
const MAX_STEPS = 200;

export interface Charge {
  at: Point;
  magnitude: number;
  positive: boolean;
  radius: number;
}

const ELECTRIC_DEFAULT = [{ position: [-2, 0], magnitude: 1, sign: "positive" }, { position: [2, 0], magnitude: 1, sign: "negative" }];
const EQUIPOTENTIAL_DEFAULT = [{ position: [0, 0], magnitude: 1, sign: "positive" }];

function readCharges(config: unknown, fallback: unknown[], width: number, height: number): Charge[] {
  const given = field(config, "charges");
  const charges: Charge[] = [];
  for (const item of given === undefined ? fallback : asList(given, MAX_CHARGES)) {
    if (!asRecord(item)) continue;
    const [x, y] = asPoint(field(item, "position"), [0, 0]) as Point;
    const magnitude = finiteNumber(field(item, "magnitude"), 1);
    charges.push({ at: [width / 2 + 50 * x, height / 2 + 50 * y], magnitude, positive: asText(field(item, "sign")) === "positive", radius: Math.max(0, 12 + 2 * magnitude) });
  }
  return charges;
}

function drawCharges(ctx: DrawingContext, charges: Charge[]): void {
  for (const { at, positive, radius } of charges) {
    const colour = positive ? PALETTE.red : PALETTE.blue;
    drawCircle(ctx, at, radius, { stroke: colour, width: 2, fill: `${colour}18` });
    drawText(ctx, positive ? "+" : "−", at[0], at[1], { fontSize: 16, bold: true, color: colour, align: "center", baseline: "middle" });
  }
}

/** One field line from `start`, 5 px a step along the summed field, until it leaves the margin, reaches a negative charge or fades. */
export function traceFieldLine(start: Point, charges: Charge[], width: number, height: number): Point[] {
  const points: Point[] = [start];
  let [x, y] = start;
  for (let step = 0; step < MAX_STEPS; step++) {
    let [ex, ey] = [0, 0];
    for (const c of charges) {
      const [dx, dy] = [x - c.at[0], y - c.at[1]];
      const d = Math.hypot(dx, dy);
      if (!(d > 10)) continue;
      const s = (c.positive ? 1 : -1) * c.magnitude / (d * d);
      [ex, ey] = [ex + (s * dx) / d, ey + (s * dy) / d];
    }
    const length = Math.hypot(ex, ey);
    if (!(length >= 1e-8) || !Number.isFinite(length)) break;
    [x, y] = [x + (STEP * ex) / length, y + (STEP * ey) / length];
    if (x < 10 || x > width - 10 || y < 10 || y > height - 10) break;
    points.push([x, y]);
    if (charges.some((c) => !c.positive && Math.hypot(x - c.at[0], y - c.at[1]) <= c.radius + 2)) break;
  }
  return points;
}

function drawElectric(ctx: DrawingContext, config: unknown, width: number, height: number, labels: boolean): void {
  const charges = readCharges(config, ELECTRIC_DEFAULT, width, height);
  drawCharges(ctx, charges);
  const n = clampCount(field(config, "density"), 4, 16, 8);
  const arrows = asBoolean(field(config, "showDirection"), true);
  for (const charge of charges.filter((c) => c.positive)) {
    for (let k = 0; k < n; k++) {
      const a = (2 * Math.PI * k) / n;
      const start: Point = [charge.at[0] + (charge.radius + 4) * Math.cos(a), charge.at[1] + (charge.radius + 4) * Math.sin(a)];
      const line = traceFieldLine(start, charges, width, height);
      drawSpline(ctx, line, { color: ORANGE, width: 1.3 });
      if (arrows && line.length > 4) {
        const i = Math.floor(line.length / 3);
        drawArrow(ctx, line[i], line[i + 1], { color: ORANGE, width: 1.5, headSize: 6 });
      }
    }
  }
  if (labels) drawText(ctx, "电场线从正电荷出发，终止于负电荷", 24, height - 30, { fontSize: 12, color: PALETTE.muted });
  drawTitle(ctx, "电场线分布");
}

function drawEquipotentials(ctx: DrawingContext, config: unknown, width: number, height: number, labels: boolean): void {
  const charges = readCharges(config, EQUIPOTENTIAL_DEFAULT, width, height);
  drawCharges(ctx, charges);
  const n = clampCount(field(config, "density"), 3, 12, 6);
  const outer = Math.min(width, height) / 2 - 40;
  for (const { at } of charges) {
    for (let k = 1; k <= n; k++) drawCircle(ctx, at, 20 + (k / n) * (outer - 20), { stroke: PALETTE.green, width: 1.2, dashed: k % 2 === 0 });
  }
  if (labels) drawText(ctx, "等势面 (近似)", 24, height - 30, { fontSize: 12, color: PALETTE.muted });
  drawTitle(ctx, "等势线分布");
}

function drawUniformField(ctx: DrawingContext, config: unknown, width: number, height: number, labels: boolean): void {
  const strength = finiteNumber(field(config, "fieldStrength"), 1);
  const arrows = asBoolean(field(config, "showDirection"), true);
  const half = (20 + 10 * strength) / 2;
  for (const [x, y] of fieldGrid(width, height)) {
    if (arrows) drawArrow(ctx, [x - half, y], [x + half, y], { color: PALETTE.purple, width: 1.5, headSize: 7 });
    else drawCircle(ctx, [x, y], 3, { fill: PALETTE.purple });
  }
  if (labels) {
    const h = Math.min(height - 160, 200);
    drawText(ctx, "B (均匀磁场)", width / 2, height / 2 + h / 2 + 30, { fontSize: 14, color: PALETTE.purple, align: "center" });
    drawText(ctx, `磁场强度: ${strength}`, 24, height - 30, { fontSize: 12, color: PALETTE.muted });
  }
  drawTitle(ctx, "匀强磁场");
}

export const renderField = guardedRenderer(
  (config, { ctx, width, height }) => {
    const scene = asText(field(config, "scene"));
    const labels = asBoolean(field(config, "labels"), true);
    if (scene === "equipotential") drawEquipotentials(ctx, config, width, height, labels);
    else if (scene === "magnetic") drawUniformField(ctx, config, width, height, labels);
    else drawElectric(ctx, config, width, height, labels);
  },
  { failure: ({ ctx, width, height }) => drawInsetNotice(ctx, width, height, "场分布渲染出错", 50, NOTICE.error) },
);
