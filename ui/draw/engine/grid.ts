// The background grid, the coordinate axes and the number rules they share.
import { withState } from "./state";
import { drawArrow } from "./primitives";
import { fontString } from "./text";
import type { AxesOptions, DrawingContext, GridOptions, Point } from "./types";

/** More lines than this in one family means the spacing is unusable; such a family is not drawn. */
const MAX_LINES = 4000;

const isPositive = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value) && value > 0;

/**
 * The pixel spacing of major grid lines and axis ticks: the first of 1, 2, 5
 * times a power of ten times `step` that lies within [60, 140] pixels, or
 * `step` itself when none does. A step that is not a finite positive number
 * is handed back unchanged; the grid and the axes draw no lines for it.
 */
export function niceStep(step: number): number {
  if (!isPositive(step)) return step;
  for (let k = 1; Number.isFinite(k); k *= 10) {
    for (const m of [1, 2, 5]) {
      const spacing = m * k * step;
      if (spacing >= 60 && spacing <= 140) return spacing;
    }
    if (k * step > 1_000_000) return step;
  }
  return step;
}

/** A tick value as text: rounded to 10 places, at most 4 decimals, no trailing zeros. */
export function formatTick(value: number): string {
  const rounded = Math.round(value * 1e10) / 1e10;
  if (Number.isInteger(rounded)) return String(rounded === 0 ? 0 : rounded);
  return rounded.toFixed(4).replace(/0+$/, "").replace(/\.$/, "");
}

/** The whole multiples i·interval within [from, to], as indices, or none when there would be too many. */
function multiplesIn(from: number, to: number, interval: number): number[] {
  if (!isPositive(interval) || !Number.isFinite(from) || !Number.isFinite(to)) return [];
  const first = Math.ceil(from / interval);
  const last = Math.floor(to / interval);
  if (last - first + 1 > MAX_LINES) return [];
  const indices: number[] = [];
  for (let i = first; i <= last; i++) indices.push(i);
  return indices;
}

const pointOr = (value: unknown, fallback: Point): Point =>
  Array.isArray(value) && Number.isFinite(value[0]) && Number.isFinite(value[1]) ? [value[0], value[1]] : fallback;

export function drawGrid(ctx: DrawingContext, width: number, height: number, options: GridOptions = {}): void {
  const step = options.step ?? 40;
  if (!isPositive(step) || !(width > 0) || !(height > 0)) return;
  const minorEvery = options.minorEvery ?? 4;
  const [ox, oy] = pointOr(options.origin, [0, 0]);
  const major = niceStep(step);
  const unitsPerMajor = major / step;
  const drawMinor = isPositive(minorEvery) && major / minorEvery >= 8;
  const unitsPerMinor = unitsPerMajor / minorEvery;
  const onMajor = (u: number) => Math.abs(u - Math.round(u / unitsPerMajor) * unitsPerMajor) < 0.01;

  const family = (from: number, to: number, place: (u: number) => void) => {
    if (drawMinor) {
      ctx.strokeStyle = options.minorColor ?? "#e5e7eb";
      ctx.lineWidth = 1;
      ctx.beginPath();
      for (const i of multiplesIn(from, to, unitsPerMinor)) {
        const u = i * unitsPerMinor;
        if (!onMajor(u)) place(u);
      }
      ctx.stroke();
    }
    ctx.strokeStyle = options.majorColor ?? "#9ca3af";
    ctx.lineWidth = 1.25;
    ctx.beginPath();
    for (const i of multiplesIn(from, to, unitsPerMajor)) place(i * unitsPerMajor);
    ctx.stroke();
  };

  withState(ctx, () => {
    ctx.setLineDash([]);
    family(-ox / step, (width - ox) / step, (u) => {
      const x = ox + u * step;
      if (x < 0 || x > width) return;
      ctx.moveTo(x + 0.5, 0);
      ctx.lineTo(x + 0.5, height);
    });
    family(-(height - oy) / step, oy / step, (u) => {
      const y = oy - u * step;
      if (y < 0 || y > height) return;
      ctx.moveTo(0, y + 0.5);
      ctx.lineTo(width, y + 0.5);
    });
  });
}

export function drawAxes(ctx: DrawingContext, options: AxesOptions): void {
  const origin = pointOr(options.origin, [Number.NaN, Number.NaN]);
  if (!Number.isFinite(origin[0])) return;
  const [ox, oy] = origin;
  const width = typeof options.canvasWidth === "number" && Number.isFinite(options.canvasWidth) ? options.canvasWidth : 800;
  const height = typeof options.canvasHeight === "number" && Number.isFinite(options.canvasHeight) ? options.canvasHeight : 600;
  const step = options.step ?? 40;
  const color = options.color ?? "#000000";
  drawArrow(ctx, [0, oy], [width, oy], { color, width: 1.5, headSize: 8 });
  drawArrow(ctx, [ox, height], [ox, 0], { color, width: 1.5, headSize: 8 });
  withState(ctx, () => {
    ctx.font = fontString(12);
    ctx.fillStyle = color;
    ctx.strokeStyle = color;
    ctx.lineWidth = 1;
    ctx.setLineDash([]);
    if (isPositive(step)) {
      const interval = niceStep(step) / step;
      ctx.textAlign = "center";
      ctx.textBaseline = "top";
      for (const i of multiplesIn(-ox / step, (width - ox) / step, interval)) {
        if (i === 0) continue;
        const v = i * interval;
        const x = ox + v * step;
        if (x < 2 || x > width - 2) continue;
        ctx.beginPath();
        ctx.moveTo(x, oy - 3);
        ctx.lineTo(x, oy + 3);
        ctx.stroke();
        ctx.fillText(formatTick(v), x, oy + 5);
      }
      ctx.textAlign = "right";
      ctx.textBaseline = "middle";
      for (const i of multiplesIn(-(height - oy) / step, oy / step, interval)) {
        if (i === 0) continue;
        const v = i * interval;
        const y = oy - v * step;
        if (y < 2 || y > height - 2) continue;
        ctx.beginPath();
        ctx.moveTo(ox - 3, y);
        ctx.lineTo(ox + 3, y);
        ctx.stroke();
        ctx.fillText(formatTick(v), ox - 5, y);
      }
    }
    if (ox > 10 && ox < width - 10 && oy > 10 && oy < height - 10) {
      ctx.textAlign = "right";
      ctx.textBaseline = "top";
      ctx.fillText("O", ox - 5, oy + 5);
    }
    if (typeof options.xLabel === "string" && options.xLabel !== "") {
      ctx.textAlign = "right";
      ctx.textBaseline = "bottom";
      ctx.fillText(options.xLabel, width - 4, oy - 4);
    }
    if (typeof options.yLabel === "string" && options.yLabel !== "") {
      ctx.textAlign = "left";
      ctx.textBaseline = "top";
      ctx.fillText(options.yLabel, ox + 6, 4);
    }
  });
}
