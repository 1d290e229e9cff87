// "diagram:numberline": an arrowed axis with ticks, labelled tick values,
// interval bars with open or closed ends, rays (an interval with no start or
// no end, as x > 1) running on to an arrow at the axis's end, and marked points.
import { asColour, asList, asRecord, asText, drawArrow, drawCentredNotice, drawCircle, drawLine, drawRect, drawText, field, finiteNumber, PALETTE } from "../core";
import type { DrawingContext, RenderContext } from "../core";

const INTERVAL_COLOURS = [PALETTE.blue, PALETTE.green, PALETTE.purple, "#ea580c", "#0891b2"];
/** The most tick intervals drawn, however many a config asks for. */
export const MAX_TICKS = 200;

export interface NumberRange {
  min: number;
  max: number;
}

/** The configured range, [-10, 10] when absent, or undefined when it is unusable (not two numbers, empty, reversed, unbounded). */
export function readRange(value: unknown): NumberRange | undefined {
  if (value === undefined) return { min: -10, max: 10 };
  if (!Array.isArray(value) || typeof value[0] !== "number" || typeof value[1] !== "number") return undefined;
  const [min, max] = value as [number, number];
  return Number.isFinite(max - min) && max > min ? { min, max } : undefined;
}

/** The number of tick intervals: `ticks`, or the span rounded and held to 2..20. */
export function tickCount(ticks: unknown, range: NumberRange): number {
  if (typeof ticks === "number" && Number.isFinite(ticks) && ticks >= 1) return Math.min(MAX_TICKS, Math.round(ticks));
  return Math.min(20, Math.max(2, Math.round(range.max - range.min)));
}

const formatTickValue = (value: number) => String(Number(value.toFixed(3)));

interface TickLabel {
  value: number;
  label: string;
}

/** A bar over [low, high] in its row above the axis, with a filled end circle where an end is included. */
interface Interval {
  row: number;
  low: number;
  high: number;
  colour: string;
  included: [boolean, boolean];
  label: string;
}

interface MarkedPoint {
  value: number;
  colour: string;
  label: string;
}

const finiteValue = (item: unknown): number | undefined => {
  const value = field(item, "value");
  return typeof value === "number" && Number.isFinite(value) ? value : undefined;
};

/** The labels of ticks with a finite value; a label off every tick gets a tick of its own. */
function readTickLabels(value: unknown): TickLabel[] {
  return asList(value).flatMap((item) => {
    const at = finiteValue(item);
    return at === undefined ? [] : [{ value: at, label: asText(field(item, "label")) }];
  });
}

/** An interval end: its number, or an unbounded end where the field is null or absent; NaN for anything else. */
function intervalEnd(item: unknown, key: string, unbounded: number): number {
  const value = field(item, key);
  return value === null || value === undefined ? unbounded : finiteNumber(value, Number.NaN);
}

/**
 * The intervals with at least one finite end; a missing (or null) start
 * runs on to −∞ and a missing end to +∞. Each keeps the row of its place in
 * the list, skipped entries included, and so does its default colour; an end
 * is included unless `inclusive` is a list that says false for it.
 */
function readIntervals(value: unknown): Interval[] {
  return asList(value).flatMap((item, row) => {
    const start = intervalEnd(item, "start", -Infinity);
    const end = intervalEnd(item, "end", Infinity);
    if (Number.isNaN(start) || Number.isNaN(end) || (!Number.isFinite(start) && !Number.isFinite(end))) return [];
    const inclusive = field(item, "inclusive");
    const included = (side: number) => !Array.isArray(inclusive) || inclusive[side] !== false;
    return [
      {
        row,
        low: Math.min(start, end),
        high: Math.max(start, end),
        colour: asColour(field(item, "color"), INTERVAL_COLOURS[row % INTERVAL_COLOURS.length]),
        included: [included(0), included(1)],
        label: asText(field(item, "label")),
      },
    ];
  });
}

/** The marked points with a finite value, red unless coloured. */
function readPoints(value: unknown): MarkedPoint[] {
  return asList(value).flatMap((item) => {
    const at = finiteValue(item);
    return at === undefined ? [] : [{ value: at, colour: asColour(field(item, "color"), PALETTE.red), label: asText(field(item, "label")) }];
  });
}

function endCircle(ctx: DrawingContext, x: number, y: number, included: boolean, colour: string): void {
  if (included) drawCircle(ctx, [x, y], 7, { fill: colour, stroke: PALETTE.ink, width: 1.5 });
  else drawCircle(ctx, [x, y], 7, { stroke: colour, width: 2.5 });
}

export function renderNumberLine(config: unknown, context: RenderContext): void {
  const { ctx, width, height } = context;
  const record = asRecord(config) ?? {};
  const range = readRange(field(record, "range"));
  if (range === undefined) {
    drawCentredNotice(context, "数轴范围无效");
    return;
  }
  const { min, max } = range;
  const xOf = (v: number) => 60 + ((v - min) * (width - 120)) / (max - min);
  const axisY = height / 2 + 20;
  const axis = { color: PALETTE.ink, width: 2, headSize: 10 };
  const middle = (xOf(min) + xOf(max)) / 2;
  drawArrow(ctx, [middle, axisY], [xOf(max), axisY], axis);
  drawArrow(ctx, [middle, axisY], [xOf(min), axisY], axis);

  const n = tickCount(field(record, "ticks"), range);
  const step = (max - min) / n;
  const labels = readTickLabels(field(record, "tickLabels"));
  const onTick = (label: TickLabel) => {
    const k = (label.value - min) / step;
    return Math.abs(k - Math.round(k)) <= 0.000001 && Math.round(k) >= 0 && Math.round(k) <= n ? Math.round(k) : undefined;
  };
  const tick = (x: number, text: string) => {
    drawLine(ctx, [x, axisY - 8], [x, axisY + 8], { color: "#374151", width: 1 });
    drawText(ctx, text, x, axisY + 18, { fontSize: 12, color: PALETTE.ink, align: "center", baseline: "top" });
  };
  for (let k = 0; k <= n; k++) {
    const named = labels.find((label) => onTick(label) === k);
    tick(xOf(min + k * step), named ? named.label : formatTickValue(min + k * step));
  }
  for (const label of labels) if (onTick(label) === undefined) tick(xOf(label.value), label.label);

  for (const { row, low, high, colour, included, label } of readIntervals(field(record, "intervals"))) {
    const y = axisY - 28 - 30 * row;
    // An end beyond the axis (or unbounded) stops at the axis's end with an arrow; an end on it gets its circle.
    const [left, right] = [xOf(min), xOf(max)];
    const [x1, x2] = [Math.max(left, xOf(low)), Math.min(right, xOf(high))];
    const [runsLeft, runsRight] = [low < min, high > max];
    const [from, to] = [runsLeft ? x1 + 12 : x1, runsRight ? x2 - 12 : x2];
    if (to > from) drawRect(ctx, from, y - 3, to - from, 6, { fill: colour });
    if (runsLeft) drawArrow(ctx, [x1 + 14, y], [x1, y], { color: colour, width: 6, headSize: 12 });
    else endCircle(ctx, x1, y, included[0], colour);
    if (runsRight) drawArrow(ctx, [x2 - 14, y], [x2, y], { color: colour, width: 6, headSize: 12 });
    else endCircle(ctx, x2, y, included[1], colour);
    if (label) drawText(ctx, label, (x1 + x2) / 2, y - 14, { fontSize: 12, bold: true, color: PALETTE.ink, align: "center", baseline: "bottom" });
  }

  for (const { value, colour, label } of readPoints(field(record, "points"))) {
    const x = xOf(value);
    drawCircle(ctx, [x, axisY], 6, { fill: colour, stroke: "#7f1d1d", width: 1.5 });
    if (label) drawText(ctx, label, x, axisY - 12, { fontSize: 13, bold: true, color: PALETTE.ink, align: "center", baseline: "bottom" });
  }
}
