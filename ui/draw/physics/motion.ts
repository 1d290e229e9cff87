// Motion graphs (v-t, s-t, a-t) made of straight segments. Each segment is
// named by the motion it shows, which each graph type reads differently: an
// s-t line's slope is the velocity, a v-t line tells whether the speed |v|
// grows, an a-t line gives the acceleration itself.
import { asBoolean, asList, asPoint, asText, drawArrow, drawCircle, drawInsetNotice, drawLine, drawPolygon, drawText, field, formatTick, measureText, NOTICE, oneOf, PALETTE, withState } from "../engine/core";
import type { DrawingContext, Point, RenderContext } from "../engine/core";
import { LabelLayout } from "./labelLayout";

type GraphType = "vt" | "st" | "at";

/** A time tick's number, in the plain canvas font the graph's ticks use rather than the engine's stack. */
function drawTickNumber(ctx: DrawingContext, text: string, x: number, top: number): void {
  withState(ctx, () => {
    ctx.font = "11px sans-serif";
    ctx.fillStyle = PALETTE.muted;
    ctx.textAlign = "center";
    ctx.textBaseline = "top";
    ctx.fillText(text, x, top);
  });
}
const GRAPH_TYPES: readonly GraphType[] = ["vt", "st", "at"];
const TITLES: Record<GraphType, string> = {
  vt: "速度—时间图像 (v-t)",
  st: "位移—时间图像 (s-t)",
  at: "加速度—时间图像 (a-t)",
};
const VALUE_LABELS: Record<GraphType, string> = { vt: "v", st: "s", at: "a" };

/** The motion a segment shows, as the text it is named by and its colour. */
export interface MotionClass {
  text: string;
  colour: string;
}

const EPSILON = 1e-9;
const REST: MotionClass = { text: "静止", colour: PALETTE.muted };

/** s-t: a straight line is motion at the constant velocity of its slope. */
function displacementClass(s0: number, s1: number): MotionClass {
  const change = s1 - s0;
  if (Math.abs(change) < EPSILON) return REST;
  return change > 0 ? { text: "匀速直线运动", colour: PALETTE.blue } : { text: "反向匀速直线运动", colour: PALETTE.blue };
}

/** v-t: the speed |v| grows (speeding up) or shrinks (slowing down), in the positive or the negative direction. */
function velocityClass(v0: number, v1: number): MotionClass {
  if (Math.abs(v1 - v0) < EPSILON) {
    if (Math.abs(v0) < EPSILON) return REST;
    return { text: v0 > 0 ? "匀速直线运动" : "反向匀速直线运动", colour: PALETTE.blue };
  }
  if (v0 * v1 < 0) return { text: "匀变速 (速度反向)", colour: PALETTE.violet };
  const backwards = v0 < 0 || v1 < 0;
  if (Math.abs(v1) > Math.abs(v0)) return { text: backwards ? "反向匀加速" : "匀加速直线运动", colour: PALETTE.red };
  return { text: backwards ? "反向匀减速" : "匀减速直线运动", colour: PALETTE.green };
}

/** a-t: the acceleration's own value, constant or changing. */
function accelerationClass(a0: number, a1: number): MotionClass {
  if (Math.abs(a1 - a0) >= EPSILON) return { text: a1 > a0 ? "变加速 (a 增大)" : "变加速 (a 减小)", colour: PALETTE.violet };
  if (Math.abs(a0) < EPSILON) return { text: "a=0 (匀速或静止)", colour: PALETTE.blue };
  return a0 > 0 ? { text: "匀变速 (a>0)", colour: PALETTE.red } : { text: "匀变速 (a<0)", colour: PALETTE.green };
}

/** What a segment of the given graph type with these end values shows. */
export function motionClass(graphType: GraphType, [y0, y1]: Point): MotionClass {
  if (graphType === "st") return displacementClass(y0, y1);
  return graphType === "vt" ? velocityClass(y0, y1) : accelerationClass(y0, y1);
}

const MARKER = PALETTE.purple;

/** Whole-second ticks and grid lines stop being drawn one by one past this many. */
const MAX_WHOLE_TICKS = 100;

interface Segment {
  t: Point;
  y: Point;
  label?: string;
  lineStyle: "solid" | "dashed" | "dotted";
}

export interface MotionRange {
  tMax: number;
  yMin: number;
  yMax: number;
}

/** The time and value ranges of a graph (see the plot rules: 10 s without time, −5 … 5 without values, else 10 % margins). */
export function motionRange(segments: readonly Segment[]): MotionRange {
  const tMax = Math.max(0, ...segments.map((s) => s.t[1]));
  const values = segments.flatMap((s) => s.y);
  const high = Math.max(0, ...values);
  const low = Math.min(0, ...values);
  const margin = (high - low) * 0.1;
  return { tMax: tMax === 0 ? 10 : tMax, ...(high === low ? { yMin: -5, yMax: 5 } : { yMin: low - margin, yMax: high + margin }) };
}

/** The spacing of time ticks: every second, or a round step when there would be more than MAX_WHOLE_TICKS. */
function tickSpacing(tMax: number): number {
  if (Math.floor(tMax) <= MAX_WHOLE_TICKS) return 1;
  let spacing = 1;
  while (tMax / spacing > MAX_WHOLE_TICKS / 5) {
    const next = [2, 5, 10].map((m) => spacing * m).find((s) => tMax / s <= MAX_WHOLE_TICKS / 5);
    spacing = next ?? spacing * 10;
  }
  return spacing;
}

const coordinate = (value: number): string => (Number.isInteger(value) ? String(value) : value.toFixed(1));

function readSegments(config: unknown, graphType: GraphType): Segment[] {
  const segments: Segment[] = [];
  for (const item of asList(field(config, "segments"))) {
    const t = asPoint(field(item, "tRange"));
    const y = asPoint(field(item, graphType === "st" ? "sRange" : "vRange"));
    if (!t || !y) continue;
    const label = asText(field(item, "label"), "");
    segments.push({ t, y, label: label === "" ? undefined : label, lineStyle: oneOf(field(item, "lineStyle"), ["solid", "dashed", "dotted"], "solid") });
  }
  return segments;
}

/** A round step (1, 2 or 5 times a power of ten) that puts value ticks about 40 px apart. */
function valueStep(span: number, pixels: number): number {
  const raw = span / Math.max(1, pixels / 40);
  const power = 10 ** Math.floor(Math.log10(raw));
  return [1, 2, 5, 10].map((m) => m * power).find((step) => step >= raw) ?? 10 * power;
}

interface PlotBox {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

function drawAxesAndGrid(ctx: DrawingContext, box: PlotBox, zeroY: number, range: MotionRange, tScale: number, config: unknown, graphType: GraphType): void {
  const { left, right, top, bottom } = box;
  const axis = { color: PALETTE.muted, width: 1.5 };
  drawArrow(ctx, [left - 6, zeroY], [right + 10, zeroY], axis);
  drawArrow(ctx, [left, bottom + 6], [left, top - 10], axis);
  drawText(ctx, "O", left - 8, zeroY + 8, { fontSize: 12, color: PALETTE.muted, align: "right" });
  drawText(ctx, asText(field(config, "xLabel"), "t"), right + 12, zeroY + 16, { fontSize: 13, italic: true, color: PALETTE.ink });
  // The value label ends 6 px left of the axis; one too long for the room there stands right of the axis's tip.
  const yLabel = asText(field(config, "yLabel"), VALUE_LABELS[graphType]);
  const yLabelStyle = { fontSize: 13, italic: true, color: PALETTE.ink };
  if (measureText(ctx, yLabel, yLabelStyle) <= left - 10) drawText(ctx, yLabel, left - 6, top - 14, { ...yLabelStyle, align: "right" });
  else drawText(ctx, yLabel, left + 8, top - 4, yLabelStyle);
  const spacing = tickSpacing(range.tMax);
  const last = Math.floor(range.tMax / spacing);
  for (let i = 1; i <= last; i++) {
    const x = left + i * spacing * tScale;
    drawLine(ctx, [x, zeroY - 3], [x, zeroY + 3], { color: PALETTE.muted, width: 1 });
    drawTickNumber(ctx, String(i * spacing), x, zeroY + 5);
  }
  for (let i = 0; i <= last; i++) {
    const x = left + i * spacing * tScale;
    drawLine(ctx, [x, top], [x, bottom], { color: "#e5e7eb", width: 1 });
  }
  drawValueTicks(ctx, box, zeroY, range);
}

/** Ticks with their numbers on the value axis at round steps, 0 left to the origin's "O". */
function drawValueTicks(ctx: DrawingContext, { left, top, bottom }: PlotBox, zeroY: number, { yMin, yMax }: MotionRange): void {
  const step = valueStep(yMax - yMin, bottom - top);
  const yScale = (bottom - top) / (yMax - yMin);
  for (let i = Math.ceil(yMin / step); i <= Math.floor(yMax / step); i++) {
    if (i === 0) continue;
    const y = zeroY - i * step * yScale;
    if (y < top || y > bottom || Math.abs(y - zeroY) < 12) continue;
    drawLine(ctx, [left - 3, y], [left + 3, y], { color: PALETTE.muted, width: 1 });
    drawText(ctx, formatTick(i * step), left - 6, y, { fontSize: 11, color: PALETTE.muted, align: "right", baseline: "middle" });
  }
}

export function renderMotion(config: unknown, { ctx, width, height }: RenderContext): void {
  const graphType = oneOf(field(config, "graphType"), GRAPH_TYPES, "vt");
  if (field(config, "graphType") !== graphType) {
    drawInsetNotice(ctx, width, height, "运动图像类型无效", 50, NOTICE.error);
    return;
  }
  const box = { left: 60, right: width - 50, top: 50, bottom: height - 50 };
  const segments = readSegments(config, graphType);
  const range = motionRange(segments);
  const tScale = (box.right - box.left) / range.tMax;
  const yScale = (box.bottom - box.top) / (range.yMax - range.yMin);
  const zeroY = Math.min(box.bottom, Math.max(box.top, box.bottom + range.yMin * yScale));
  const at = (t: number, y: number): Point => [box.left + t * tScale, zeroY - y * yScale];

  drawAxesAndGrid(ctx, box, zeroY, range, tScale, config, graphType);

  if (graphType === "vt" && asBoolean(field(config, "showArea"), false)) {
    for (const s of segments) {
      const [p0, p1] = [at(s.t[0], s.y[0]), at(s.t[1], s.y[1])];
      drawPolygon(ctx, [[p0[0], zeroY], p0, p1, [p1[0], zeroY]], { fill: "rgba(220, 38, 38, 0.12)" });
    }
  }

  const labels = new LabelLayout(ctx, width, height);
  labels.block({ x: 0, y: 0, w: width, h: 34 });
  labels.block({ x: box.left - 6, y: zeroY - 3, w: box.right - box.left + 16, h: 22 });
  labels.block({ x: 0, y: box.top - 30, w: box.left + 3, h: box.bottom - box.top + 36 });
  const drawn = segments.map((s) => ({ s, kind: motionClass(graphType, s.y), p0: at(s.t[0], s.y[0]), p1: at(s.t[1], s.y[1]) }));
  for (const { s, kind, p0, p1 } of drawn) {
    drawLine(ctx, p0, p1, { color: kind.colour, width: 2.5, style: s.lineStyle });
    drawCircle(ctx, p0, 3, { fill: kind.colour });
    drawCircle(ctx, p1, 3, { fill: kind.colour });
    labels.blockLine(p0, p1);
  }
  for (const { s, kind, p0, p1 } of drawn) {
    if (Math.abs(p1[0] - p0[0]) < 50) continue;
    const [mx, my] = [(p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2];
    const text = s.label ?? kind.text;
    const options = { fontSize: 12, color: kind.colour, align: "center" as const, baseline: "bottom" as const };
    const aside = measureText(ctx, text, options) / 2 + 12;
    labels.place(text, [[mx, my - 10], [mx, my + 24], [mx - aside, my + 6], [mx + aside, my + 6], [mx, my - 28], [mx, my + 42], [mx - aside, my - 16], [mx + aside, my + 28]], options);
  }

  if (asBoolean(field(config, "showIntersections"), false)) {
    const ends = new Map(segments.flatMap((s) => [0, 1].map((end) => [`${s.t[end]},${s.y[end]}`, [s.t[end], s.y[end]] as Point])));
    for (const [t, value] of ends.values()) {
      const [x, y] = at(t, value);
      drawLine(ctx, [x, y], [x, zeroY], { color: MARKER, width: 1, style: "dotted" });
      drawLine(ctx, [x, y], [box.left, y], { color: MARKER, width: 1, style: "dotted" });
      drawCircle(ctx, [x, y], 4, { fill: MARKER });
      labels.place(`(${coordinate(t)}, ${coordinate(value)})`, [[x + 8, y - 8], [x + 8, y + 20], [x - 68, y - 8], [x - 68, y + 20]], { fontSize: 11, color: MARKER, baseline: "bottom" });
    }
  }

  drawText(ctx, TITLES[graphType], box.left, 26, { fontSize: 16, bold: true, color: PALETTE.ink });
}
