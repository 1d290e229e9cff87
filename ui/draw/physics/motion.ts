// Motion graphs (v-t, s-t, a-t) made of straight segments, coloured by
// whether the plotted value rises, stays or falls.
import { asBoolean, asList, asPoint, asText, drawArrow, drawCircle, drawInsetNotice, drawLine, drawPolygon, drawText, field, NOTICE, oneOf, PALETTE, withState } from "../engine/core";
import type { DrawingContext, Point, RenderContext } from "../engine/core";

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
type SlopeClass = "accelerating" | "uniform" | "decelerating";

const GRAPH_TYPES: readonly GraphType[] = ["vt", "st", "at"];
const TITLES: Record<GraphType, string> = {
  vt: "速度—时间图像 (v-t)",
  st: "位移—时间图像 (s-t)",
  at: "加速度—时间图像 (a-t)",
};
const VALUE_LABELS: Record<GraphType, string> = { vt: "v", st: "s", at: "a" };
const CLASS_TEXTS: Record<GraphType, Record<SlopeClass, string>> = {
  vt: { accelerating: "匀加速", uniform: "匀速", decelerating: "匀减速" },
  st: { accelerating: "加速运动", uniform: "匀速运动", decelerating: "减速运动" },
  at: { accelerating: "正向加速", uniform: "a=0", decelerating: "反向加速" },
};
const CLASS_COLOURS: Record<SlopeClass, string> = { accelerating: PALETTE.red, uniform: PALETTE.blue, decelerating: PALETTE.green };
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

const slopeClass = ([y0, y1]: Point): SlopeClass => {
  const change = y1 - y0;
  return Math.abs(change) < 1e-9 ? "uniform" : change > 0 ? "accelerating" : "decelerating";
};

function drawAxesAndGrid(ctx: DrawingContext, box: { left: number; right: number; top: number; bottom: number }, zeroY: number, tMax: number, tScale: number, config: unknown, graphType: GraphType): void {
  const { left, right, top, bottom } = box;
  const axis = { color: PALETTE.muted, width: 1.5 };
  drawArrow(ctx, [left - 6, zeroY], [right + 10, zeroY], axis);
  drawArrow(ctx, [left, bottom + 6], [left, top - 10], axis);
  drawText(ctx, "O", left - 8, zeroY + 8, { fontSize: 12, color: PALETTE.muted, align: "right" });
  drawText(ctx, asText(field(config, "xLabel"), "t"), right + 6, zeroY + 16, { fontSize: 13, italic: true, color: PALETTE.ink });
  drawText(ctx, asText(field(config, "yLabel"), VALUE_LABELS[graphType]), left - 6, top - 14, { fontSize: 13, italic: true, color: PALETTE.ink, align: "right" });
  const spacing = tickSpacing(tMax);
  const last = Math.floor(tMax / spacing);
  for (let i = 1; i <= last; i++) {
    const x = left + i * spacing * tScale;
    drawLine(ctx, [x, zeroY - 3], [x, zeroY + 3], { color: PALETTE.muted, width: 1 });
    drawTickNumber(ctx, String(i * spacing), x, zeroY + 5);
  }
  for (let i = 0; i <= last; i++) {
    const x = left + i * spacing * tScale;
    drawLine(ctx, [x, top], [x, bottom], { color: "#e5e7eb", width: 1 });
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
  const { tMax, yMin, yMax } = motionRange(segments);
  const tScale = (box.right - box.left) / tMax;
  const yScale = (box.bottom - box.top) / (yMax - yMin);
  const zeroY = Math.min(box.bottom, Math.max(box.top, box.bottom + yMin * yScale));
  const at = (t: number, y: number): Point => [box.left + t * tScale, zeroY - y * yScale];

  drawAxesAndGrid(ctx, box, zeroY, tMax, tScale, config, graphType);

  if (graphType === "vt" && asBoolean(field(config, "showArea"), false)) {
    for (const s of segments) {
      const [p0, p1] = [at(s.t[0], s.y[0]), at(s.t[1], s.y[1])];
      drawPolygon(ctx, [[p0[0], zeroY], p0, p1, [p1[0], zeroY]], { fill: "rgba(220, 38, 38, 0.12)" });
    }
  }

  for (const s of segments) {
    const kind = slopeClass(s.y);
    const colour = CLASS_COLOURS[kind];
    const [p0, p1] = [at(s.t[0], s.y[0]), at(s.t[1], s.y[1])];
    drawLine(ctx, p0, p1, { color: colour, width: 2.5, style: s.lineStyle });
    drawCircle(ctx, p0, 3, { fill: colour });
    drawCircle(ctx, p1, 3, { fill: colour });
    if (Math.abs(p1[0] - p0[0]) >= 50) {
      drawText(ctx, s.label ?? CLASS_TEXTS[graphType][kind], (p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2 - 10, {
        fontSize: 12,
        color: colour,
        align: "center",
        baseline: "bottom",
      });
    }
  }

  if (asBoolean(field(config, "showIntersections"), false)) {
    for (const s of segments) {
      for (const end of [0, 1] as const) {
        const [x, y] = at(s.t[end], s.y[end]);
        drawLine(ctx, [x, y], [x, zeroY], { color: MARKER, width: 1, style: "dotted" });
        drawLine(ctx, [x, y], [box.left, y], { color: MARKER, width: 1, style: "dotted" });
        drawCircle(ctx, [x, y], 4, { fill: MARKER });
        drawText(ctx, `(${coordinate(s.t[end])}, ${coordinate(s.y[end])})`, x + 8, y - 8, { fontSize: 11, color: MARKER, baseline: "bottom" });
      }
    }
  }

  drawText(ctx, TITLES[graphType], box.left, 26, { fontSize: 16, bold: true, color: PALETTE.ink });
}
