// Field pictures: electric field lines traced from point charges (and, for
// negative charges, the lines that arrive from far away), equipotentials as
// contours of the charges' summed potential, and a uniform magnetic field.
// Any failure while drawing adds the kind's error text over what was drawn.
import { asBoolean, asList, asPoint, asRecord, asText, clampCount, drawArrow, drawCircle, drawInsetNotice, drawPolyline, drawSpline, drawText, drawTitle, field, finiteNumber, guardedRenderer, NOTICE, PALETTE } from "../engine/core";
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

const POSITIVE_SIGNS = ["positive", "+", "正", "pos"];
const NEGATIVE_SIGNS = ["negative", "-", "−", "负", "neg"];

/** Whether a charge entry is positive: by its sign, or by its magnitude's sign when the sign is absent or unreadable. */
function isPositive(item: unknown): { positive: boolean; readable: boolean } {
  const sign = field(item, "sign");
  const text = asText(sign).trim().toLowerCase();
  if (POSITIVE_SIGNS.includes(text)) return { positive: true, readable: true };
  if (NEGATIVE_SIGNS.includes(text)) return { positive: false, readable: true };
  return { positive: false, readable: sign === undefined };
}

function readCharges(config: unknown, fallback: unknown[], width: number, height: number): { charges: Charge[]; unreadable: string[] } {
  const given = field(config, "charges");
  const charges: Charge[] = [];
  const unreadable: string[] = [];
  for (const item of given === undefined ? fallback : asList(given, MAX_CHARGES)) {
    if (!asRecord(item)) continue;
    const [x, y] = asPoint(field(item, "position"), [0, 0]) as Point;
    const magnitude = Math.abs(finiteNumber(field(item, "magnitude"), 1));
    const { positive, readable } = isPositive(item);
    if (!readable) unreadable.push(asText(field(item, "sign"), "?", 12));
    charges.push({ at: [width / 2 + 50 * x, height / 2 + 50 * y], magnitude, positive, radius: 12 + 2 * Math.min(magnitude, 10) });
  }
  return { charges, unreadable };
}

/** Says which sign texts were not understood and are drawn as negative charges. */
function drawSignNotice(ctx: DrawingContext, unreadable: string[]): void {
  if (unreadable.length > 0) drawText(ctx, `无法识别的电荷符号 "${unreadable[0]}"，已按负电荷绘制（sign 应为 positive 或 negative）`, 24, 66, { fontSize: 12, color: PALETTE.alert });
}

function drawCharges(ctx: DrawingContext, charges: Charge[]): void {
  for (const { at, positive, radius } of charges) {
    const colour = positive ? PALETTE.red : PALETTE.blue;
    drawCircle(ctx, at, radius, { stroke: colour, width: 2, fill: `${colour}18` });
    drawText(ctx, positive ? "+" : "−", at[0], at[1], { fontSize: 16, bold: true, color: colour, align: "center", baseline: "middle" });
  }
}

/**
 * One field line from `start`, 5 px a step along the summed field (against it
 * when `backwards`), until it leaves the margin, reaches a charge of the sign
 * that ends it (negative forwards, positive backwards) or fades.
 */
export function traceFieldLine(start: Point, charges: Charge[], width: number, height: number, backwards = false): Point[] {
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
    const step = backwards ? -STEP : STEP;
    [x, y] = [x + (step * ex) / length, y + (step * ey) / length];
    if (x < 10 || x > width - 10 || y < 10 || y > height - 10) break;
    points.push([x, y]);
    if (charges.some((c) => c.positive === backwards && Math.hypot(x - c.at[0], y - c.at[1]) <= c.radius + 2)) break;
  }
  return points;
}

const startsAround = (charge: Charge, n: number): Point[] =>
  Array.from({ length: n }, (_, k) => {
    const a = (2 * Math.PI * k) / n;
    return [charge.at[0] + (charge.radius + 4) * Math.cos(a), charge.at[1] + (charge.radius + 4) * Math.sin(a)];
  });

const endsAtPositive = (line: Point[], charges: Charge[]) => {
  const [x, y] = line[line.length - 1];
  return charges.some((c) => c.positive && Math.hypot(x - c.at[0], y - c.at[1]) <= c.radius + 2);
};

function drawElectric(ctx: DrawingContext, config: unknown, width: number, height: number, labels: boolean): void {
  const { charges, unreadable } = readCharges(config, ELECTRIC_DEFAULT, width, height);
  drawCharges(ctx, charges);
  const n = clampCount(field(config, "density"), 4, 16, 8);
  const arrows = asBoolean(field(config, "showDirection"), true);
  const drawLine = (line: Point[], towardsEnd: boolean) => {
    drawSpline(ctx, line, { color: ORANGE, width: 1.3 });
    if (arrows && line.length > 4) {
      const i = Math.floor(line.length / 3);
      if (towardsEnd) drawArrow(ctx, line[i], line[i + 1], { color: ORANGE, width: 1.5, headSize: 6 });
      else drawArrow(ctx, line[i + 1], line[i], { color: ORANGE, width: 1.5, headSize: 6 });
    }
  };
  for (const charge of charges.filter((c) => c.positive)) {
    for (const start of startsAround(charge, n)) drawLine(traceFieldLine(start, charges, width, height), true);
  }
  // Lines that end on a negative charge without starting on a positive one come from far away:
  // traced backwards from the negative charge, those that reach the margin are drawn arriving.
  const strongest = Math.max(0, ...charges.filter((c) => c.positive).map((c) => c.magnitude));
  for (const charge of charges.filter((c) => !c.positive)) {
    const count = strongest > 0 ? Math.min(16, Math.max(4, Math.round((n * charge.magnitude) / strongest))) : n;
    for (const start of startsAround(charge, count)) {
      const line = traceFieldLine(start, charges, width, height, true);
      if (line.length > 1 && !endsAtPositive(line, charges)) drawLine(line, false);
    }
  }
  drawSignNotice(ctx, unreadable);
  if (labels) drawText(ctx, "电场线从正电荷出发，终止于负电荷", 24, height - 30, { fontSize: 12, color: PALETTE.muted });
  drawTitle(ctx, "电场线分布");
}

/** The summed potential Σ ±q / d of the charges at a point, in the drawing's units. */
export function potentialAt([x, y]: Point, charges: readonly Charge[]): number {
  return charges.reduce((sum, c) => sum + ((c.positive ? 1 : -1) * c.magnitude) / Math.max(1, Math.hypot(x - c.at[0], y - c.at[1])), 0);
}

const GRID = 5;

const GRID_MARGIN = 10;

/** The potential sampled every 5 px over the canvas, with the cells that touch a charge's disc marked. */
export interface PotentialGrid {
  cols: number;
  rows: number;
  values: Float64Array;
  nearCharge: Uint8Array;
}

export function samplePotential(charges: readonly Charge[], width: number, height: number): PotentialGrid {
  const [cols, rows] = [Math.max(0, Math.floor((width - 2 * GRID_MARGIN) / GRID)), Math.max(0, Math.floor((height - 2 * GRID_MARGIN) / GRID))];
  const values = new Float64Array((cols + 1) * (rows + 1));
  for (let j = 0; j <= rows; j++) for (let i = 0; i <= cols; i++) values[j * (cols + 1) + i] = potentialAt([GRID_MARGIN + i * GRID, GRID_MARGIN + j * GRID], charges);
  const nearCharge = new Uint8Array(cols * rows);
  for (let j = 0; j < rows; j++) {
    for (let i = 0; i < cols; i++) {
      const [x, y] = [GRID_MARGIN + (i + 0.5) * GRID, GRID_MARGIN + (j + 0.5) * GRID];
      nearCharge[j * cols + i] = charges.some((c) => Math.hypot(x - c.at[0], y - c.at[1]) < c.radius + GRID) ? 1 : 0;
    }
  }
  return { cols, rows, values, nearCharge };
}

/**
 * The contour V = level of the sampled potential by marching squares, joined
 * into polylines. Cells touching a charge's disc are left out, where the
 * potential has no finite value to follow.
 */
export function potentialContours({ cols, rows, values, nearCharge }: PotentialGrid, level: number): Point[][] {
  const value = (i: number, j: number) => values[j * (cols + 1) + i] - level;
  const segments: [Point, Point][] = [];
  const cross = (i0: number, j0: number, i1: number, j1: number): Point => {
    const [a, b] = [value(i0, j0), value(i1, j1)];
    const t = a / (a - b);
    return [GRID_MARGIN + (i0 + t * (i1 - i0)) * GRID, GRID_MARGIN + (j0 + t * (j1 - j0)) * GRID];
  };
  for (let j = 0; j < rows; j++) {
    for (let i = 0; i < cols; i++) {
      if (nearCharge[j * cols + i]) continue;
      const above = value(i, j) > 0;
      if (above === value(i + 1, j) > 0 && above === value(i + 1, j + 1) > 0 && above === value(i, j + 1) > 0) continue;
      const corners: [number, number][] = [[i, j], [i + 1, j], [i + 1, j + 1], [i, j + 1]];
      const points: Point[] = [];
      for (let k = 0; k < 4; k++) {
        const [p, q] = [corners[k], corners[(k + 1) % 4]];
        if (value(p[0], p[1]) > 0 !== value(q[0], q[1]) > 0) points.push(cross(p[0], p[1], q[0], q[1]));
      }
      if (points.length === 2) segments.push([points[0], points[1]]);
      else if (points.length === 4) {
        // A saddle cell: pair the crossings by the value at the cell's centre.
        const centre = (value(i, j) + value(i + 1, j) + value(i + 1, j + 1) + value(i, j + 1)) / 4;
        const first = centre > 0 === value(i, j) > 0;
        segments.push(first ? [points[0], points[1]] : [points[3], points[0]], first ? [points[2], points[3]] : [points[1], points[2]]);
      }
    }
  }
  return joinSegments(segments);
}

/** Chains segments that share end points into polylines. */
function joinSegments(segments: [Point, Point][]): Point[][] {
  const key = ([x, y]: Point) => `${Math.round(x * 1000)},${Math.round(y * 1000)}`;
  const ends = new Map<string, number[]>();
  segments.forEach(([a, b], k) => {
    for (const p of [a, b]) ends.set(key(p), [...(ends.get(key(p)) ?? []), k]);
  });
  const used = new Set<number>();
  const lines: Point[][] = [];
  const extend = (line: Point[]) => {
    for (;;) {
      const last = line[line.length - 1];
      const next = (ends.get(key(last)) ?? []).find((k) => !used.has(k));
      if (next === undefined) return;
      used.add(next);
      const [a, b] = segments[next];
      line.push(key(a) === key(last) ? b : a);
    }
  };
  segments.forEach(([a, b], k) => {
    if (used.has(k)) return;
    used.add(k);
    const line: Point[] = [a, b];
    extend(line);
    line.reverse();
    extend(line);
    lines.push(line);
  });
  return lines;
}

function drawEquipotentials(ctx: DrawingContext, config: unknown, width: number, height: number, labels: boolean): void {
  const { charges, unreadable } = readCharges(config, EQUIPOTENTIAL_DEFAULT, width, height);
  const n = clampCount(field(config, "density"), 3, 12, 6);
  const outer = Math.min(width, height) / 2 - 40;
  const strongest = Math.max(0, ...charges.map((c) => c.magnitude));
  // The levels a lone charge of the largest magnitude has at the radii 20 + k/n·(R − 20), on each side present, and 0 between.
  const levels: { level: number; dashed: boolean }[] = [];
  for (let k = 1; k <= n && strongest > 0; k++) {
    const level = strongest / (20 + (k / n) * (outer - 20));
    if (charges.some((c) => c.positive)) levels.push({ level, dashed: k % 2 === 0 });
    if (charges.some((c) => !c.positive)) levels.push({ level: -level, dashed: k % 2 === 0 });
  }
  if (charges.some((c) => c.positive) && charges.some((c) => !c.positive)) levels.push({ level: 0, dashed: false });
  const grid = samplePotential(charges, width, height);
  for (const { level, dashed } of levels) {
    for (const line of potentialContours(grid, level)) {
      if (line.length >= 3) drawPolyline(ctx, line, { color: PALETTE.green, width: 1.2, dash: dashed ? [8, 4] : undefined });
    }
  }
  drawCharges(ctx, charges);
  drawSignNotice(ctx, unreadable);
  if (labels) drawText(ctx, "等势面：同一条线上各点电势相等，与电场线处处垂直", 24, height - 30, { fontSize: 12, color: PALETTE.muted });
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
