// "image:chart": bar, line, area and radar charts. The value axis takes its
// own rounded range; bars, areas and radar polygons measure from 0, so their
// range holds 0 unless the config's `startAtZero` is false, while a line
// chart's range fits its values unless `startAtZero` is true. Lines run
// straight from point to point, so no peak is drawn that the data lacks.
import { asBoolean, asColour, asList, asText, drawArrow, drawCentredNotice, drawCircle, drawLine, drawPolygon, drawRect, drawRegularPolygon, drawText, field, PALETTE } from "../core";
import type { DrawingContext, Point, RenderContext } from "../core";
import { imageRenderer, translucent } from "./imageFrame";

const SERIES_COLOURS = ["#3b82f6", "#ef4444", "#22c55e", "#f59e0b", "#a855f7", "#f97316", "#ec4899", "#14b8a6"];
const GRID = "#d1d5db";
const MAX_CATEGORIES = 200;
const MAX_SERIES = 50;
const MAX_GRIDLINES = 50;
const FRAME = { left: 60, right: 30, top: 50, bottom: 50 };

interface Series {
  name: string;
  colour: string;
  /** One value per category; a missing value is 0. */
  values: number[];
}

export interface ValueRange {
  min: number;
  max: number;
  step: number;
}

function readSeries(config: Record<string, unknown>, categories: number): Series[] {
  return asList(field(config, "series"), MAX_SERIES).map((item, i) => {
    const values = field(item, "values");
    if (!Array.isArray(values)) throw new TypeError(`series ${i + 1} has no values`);
    return {
      name: asText(field(item, "name")),
      colour: asColour(field(item, "color"), SERIES_COLOURS[i % SERIES_COLOURS.length]),
      values: Array.from({ length: categories }, (_, k) => (typeof values[k] === "number" && Number.isFinite(values[k]) ? values[k] : 0)),
    };
  });
}

/** The rounded value range over every value: about five steps of 1, 2 or 5 times a power of ten. */
export function chartRange(values: readonly number[]): ValueRange {
  let min = values.length > 0 ? Math.min(...values) : 0;
  let max = values.length > 0 ? Math.max(...values) : 0;
  if (min === max) {
    min -= 1;
    max += 1;
  }
  if (!(max > min)) {
    // So large that ±1 is lost in rounding: widen by a part of the value instead.
    const pad = Math.abs(min) * 1e-6;
    min -= pad;
    max += pad;
  }
  const raw = (max - min) / 5;
  const magnitude = 10 ** Math.floor(Math.log10(raw));
  const normalised = raw / magnitude;
  const step = (normalised <= 1 ? 1 : normalised <= 2 ? 2 : normalised <= 5 ? 5 : 10) * magnitude;
  return { min: Math.floor(min / step) * step, max: Math.ceil(max / step) * step, step };
}

/** The gridline values from min to max (up to max plus 1 % of a step), at most MAX_GRIDLINES of them. */
export function gridValues({ min, max, step }: ValueRange): number[] {
  const values: number[] = [];
  for (let i = 0; i <= MAX_GRIDLINES; i++) {
    const value = Number((min + i * step).toPrecision(12));
    if (value > max + 0.01 * step) break;
    values.push(value);
  }
  return values;
}

const formatValue = (value: number) => (Number.isInteger(value) ? String(value) : value.toFixed(1));

interface Plot {
  x0: number;
  x1: number;
  y0: number;
  y1: number;
  range: ValueRange;
}

const yOf = (plot: Plot, value: number) => plot.y1 - ((value - plot.range.min) / (plot.range.max - plot.range.min)) * (plot.y1 - plot.y0);

function drawFrame(ctx: DrawingContext, plot: Plot): void {
  for (const value of gridValues(plot.range)) {
    const y = yOf(plot, value);
    drawLine(ctx, [plot.x0, y], [plot.x1, y], { color: GRID, width: 1, style: "dotted" });
    drawText(ctx, formatValue(value), plot.x0 - 8, y, { fontSize: 11, color: PALETTE.ink, align: "right", baseline: "middle" });
  }
  const axis = { headSize: 10, color: "#374151", width: 1.5 };
  drawArrow(ctx, [plot.x0, plot.y1], [plot.x0, plot.y0 - 5], axis);
  drawArrow(ctx, [plot.x0, plot.y1], [plot.x1 + 5, plot.y1], axis);
}

const categoryName = (ctx: DrawingContext, name: string, x: number, plot: Plot) =>
  drawText(ctx, name, x, plot.y1 + 14, { fontSize: 11, color: PALETTE.ink, align: "center", baseline: "top" });

/** Where bars and areas start: at 0 when the range holds it, else at the edge of the range nearest 0. */
function baselineY(plot: Plot): number {
  const { min, max } = plot.range;
  return yOf(plot, Math.min(max, Math.max(min, 0)));
}

function drawBars(ctx: DrawingContext, plot: Plot, categories: string[], series: Series[]): void {
  const slot = (plot.x1 - plot.x0) / categories.length;
  const barWidth = (0.8 * slot) / series.length;
  const base = baselineY(plot);
  categories.forEach((name, k) => {
    const slotX = plot.x0 + k * slot;
    series.forEach((s, j) => {
      const value = s.values[k];
      const end = Math.min(plot.y1, Math.max(plot.y0, yOf(plot, value)));
      const top = Math.min(base, end);
      const x = slotX + 0.1 * slot + j * barWidth;
      drawRect(ctx, x, top, barWidth, Math.abs(base - end), { fill: s.colour, stroke: PALETTE.ink, width: 1 });
      // A value stands above a bar that rises and below one that hangs from the baseline.
      if (end <= base) drawText(ctx, formatValue(value), x + barWidth / 2, end - 6, { fontSize: 10, color: PALETTE.ink, align: "center", baseline: "bottom" });
      else drawText(ctx, formatValue(value), x + barWidth / 2, end + 6, { fontSize: 10, color: PALETTE.ink, align: "center", baseline: "top" });
    });
    categoryName(ctx, name, slotX + slot / 2, plot);
  });
}

function drawLines(ctx: DrawingContext, plot: Plot, categories: string[], series: Series[], area: boolean): void {
  const xOf = (k: number) => plot.x0 + (k / Math.max(1, categories.length - 1)) * (plot.x1 - plot.x0);
  for (const s of series) {
    const points: Point[] = s.values.map((value, k) => [xOf(k), yOf(plot, value)]);
    if (area) {
      const base = baselineY(plot);
      const outline: Point[] = [[points[0][0], base], ...points, [points[points.length - 1][0], base]];
      drawPolygon(ctx, outline, { fill: translucent(s.colour, "44"), stroke: s.colour, width: 2 });
    } else {
      for (let k = 1; k < points.length; k++) drawLine(ctx, points[k - 1], points[k], { color: s.colour, width: 2.5 });
    }
    for (const point of points) drawCircle(ctx, point, 4, { fill: s.colour, stroke: PALETTE.ink, width: 1 });
  }
  categories.forEach((name, k) => categoryName(ctx, name, xOf(k), plot));
}

function drawRadar(context: RenderContext, categories: string[], series: Series[], range: ValueRange): void {
  const { ctx, width, height } = context;
  const n = categories.length;
  const centre: Point = [width / 2, height / 2 + 10];
  const R = 0.32 * Math.min(width, height);
  for (const fraction of [0.25, 0.5, 0.75, 1]) {
    drawRegularPolygon(ctx, centre, fraction * R, n, { color: GRID, width: 1 });
  }
  const at = (k: number, radius: number): Point => {
    const angle = (2 * Math.PI * k) / n - Math.PI / 2;
    return [centre[0] + radius * Math.cos(angle), centre[1] + radius * Math.sin(angle)];
  };
  categories.forEach((name, k) => {
    drawLine(ctx, centre, at(k, R), { color: GRID, width: 1 });
    const [x, y] = at(k, R + 18);
    drawText(ctx, name, x, y, { fontSize: 11, color: PALETTE.ink, align: "center", baseline: "middle" });
  });
  for (const s of series) {
    const points = s.values.map((value, k) => at(k, Math.max(0, ((value - range.min) / (range.max - range.min)) * R)));
    drawPolygon(ctx, points, { fill: translucent(s.colour, "44"), stroke: s.colour, width: 2 });
    for (const point of points) drawCircle(ctx, point, 3.5, { fill: s.colour });
  }
}

function drawLegend(ctx: DrawingContext, series: Series[], x: number, top: number): void {
  series.forEach((s, i) => {
    const y = top + 18 * i;
    drawRect(ctx, x, y, 10, 10, { fill: s.colour, stroke: PALETTE.ink, width: 1 });
    drawText(ctx, s.name, x + 14, y + 5, { fontSize: 11, color: PALETTE.ink, align: "left", baseline: "middle" });
  });
}

export const renderChart = imageRenderer("图表配置为空", (config, context) => {
  const { ctx, width, height } = context;
  const categories = asList(field(config, "categories"), MAX_CATEGORIES).map((name) => asText(name));
  const series = readSeries(config, categories.length);
  if (series.length === 0 || categories.length === 0) {
    drawCentredNotice(context, "无数据");
    return;
  }
  const type = asText(field(config, "type"), "bar");
  if (!["bar", "line", "area", "radar"].includes(type)) return;
  const title = asText(field(config, "title"));
  if (title) drawText(ctx, title, width / 2, 22, { fontSize: 16, bold: true, color: PALETTE.ink, align: "center", baseline: "middle" });
  // Bars, areas and radar polygons are read by their size from 0, so 0 belongs in their range.
  const fromZero = asBoolean(field(config, "startAtZero"), type !== "line");
  const range = chartRange([...series.flatMap((s) => s.values), ...(fromZero ? [0] : [])]);
  if (type === "radar") {
    if (categories.length < 3) {
      drawCentredNotice(context, "雷达图至少需要3个类别", { fontSize: 14, color: PALETTE.ink });
      return;
    }
    drawRadar(context, categories, series, range);
    if (series.length >= 2) drawLegend(ctx, series, width - 30 - 80, 54);
    return;
  }
  const plot: Plot = { x0: FRAME.left, x1: width - FRAME.right, y0: FRAME.top, y1: height - FRAME.bottom, range };
  drawFrame(ctx, plot);
  if (type === "bar") drawBars(ctx, plot, categories, series);
  else drawLines(ctx, plot, categories, series, type === "area");
  const xLabel = asText(field(config, "xLabel"));
  if (xLabel) drawText(ctx, xLabel, (plot.x0 + plot.x1) / 2, height - 6, { fontSize: 12, color: PALETTE.ink, align: "center", baseline: "bottom" });
  const yLabel = asText(field(config, "yLabel"));
  if (yLabel) drawText(ctx, yLabel, 14, (plot.y0 + plot.y1) / 2, { fontSize: 12, italic: true, color: PALETTE.ink, align: "center", baseline: "middle" });
  if (series.length >= 2) drawLegend(ctx, series, plot.x1 - 80, plot.y0 + 4);
});
