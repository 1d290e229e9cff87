// Classroom set-ups: the ticker-timer tape, the second-law cart pulled by a
// hanging mass, and free fall beside a ruler, each with the measured values
// it is given. Any failure while drawing adds the kind's error text over what
// was drawn.
import { asBoolean, asList, asRecord, asText, drawArc, drawArrow, drawCircle, drawInsetNotice, drawLine, drawRect, drawText, drawTitle, field, guardedRenderer, NOTICE, PALETTE } from "../engine/core";
import type { DrawingContext, Point } from "../engine/core";
import { drawHatching } from "./physicsDrawing";

const TAPE = "#ca8a04";
const STRING = "#92400e";
const PANEL = "#f3f4f6";
const MAX_TAPE_DOTS = 16;

/** Measured values, "{name}: {value}{unit}" one a row under their heading; entries that are not objects are left out. */
function drawMeasurements(ctx: DrawingContext, config: unknown, [x, y]: Point, rowX: number, max: number): void {
  const rows = asList(field(config, "measurements"))
    .filter((entry) => asRecord(entry) !== undefined)
    .slice(0, max);
  if (rows.length === 0) return;
  drawText(ctx, "测量数据:", x, y, { fontSize: 13, bold: true, color: PALETTE.ink });
  rows.forEach((entry, i) => {
    const text = `${asText(field(entry, "name"))}: ${asText(field(entry, "value"))}${asText(field(entry, "unit"))}`;
    drawText(ctx, text, rowX, y + 20 + 20 * i, { fontSize: 12, color: PALETTE.green });
  });
}

/** The tape's dot positions: from x = 100 with gaps 8, 9.5, 11, … px, at most 16, none past `end`. */
export function tapeDots(end: number): number[] {
  const dots: number[] = [];
  let x = 100;
  for (let k = 0; k < MAX_TAPE_DOTS && x <= end; k++) {
    dots.push(x);
    x += 8 + 1.5 * k;
  }
  return dots;
}

/** Eleven ticks at equal steps from `from` to `to`, long at 0, 5 and 10. */
const rulerTicks = (from: number, to: number) => Array.from({ length: 11 }, (_, i) => ({ at: from + ((to - from) * i) / 10, long: i % 5 === 0, label: String(i * 10) }));

function drawTimerTape(ctx: DrawingContext, config: unknown, width: number, height: number, labels: boolean): void {
  const yt = 0.45 * height;
  const xe = width - 60;
  drawRect(ctx, 80, yt - 9, xe - 80, 18, { stroke: TAPE, width: 1.5, fill: `${TAPE}10` });
  for (const x of tapeDots(xe - 10)) drawCircle(ctx, [x, yt], 2.5, { fill: PALETTE.ink });
  const yr = yt + 33;
  drawLine(ctx, [80, yr], [xe, yr], { color: PALETTE.muted, width: 1.5 });
  for (const tick of rulerTicks(80, xe)) {
    drawLine(ctx, [tick.at, yr], [tick.at, yr - (tick.long ? 8 : 4)], { color: PALETTE.muted, width: 1 });
    if (labels && tick.long) drawText(ctx, tick.label, tick.at, yr + 14, { fontSize: 10, color: PALETTE.muted, align: "center" });
  }
  if (labels) drawText(ctx, "cm", xe + 6, yr, { fontSize: 11, color: PALETTE.muted });
  drawRect(ctx, 32, yt - 17, 40, 34, { stroke: PALETTE.ink, width: 1.5, fill: PANEL });
  drawText(ctx, "打点\n计时器", 52, yt, { fontSize: 9, align: "center", baseline: "middle" });
  if (labels) drawText(ctx, "点距逐渐增大 → 加速运动", 80, yt - 25, { fontSize: 12, color: PALETTE.muted });
  drawMeasurements(ctx, config, [60, 0.7 * height], 70, 6);
  drawTitle(ctx, "打点计时器实验");
}

function drawSecondLaw(ctx: DrawingContext, config: unknown, width: number, height: number, labels: boolean): void {
  const ya = 0.5 * height;
  const xp = 0.65 * width + 40;
  drawLine(ctx, [60, ya], [xp, ya], { color: PALETTE.ink, width: 2 });
  drawHatching(ctx, "x", ya, 60, xp, 12, [-6, 8], { color: PALETTE.muted, width: 1 });
  drawRect(ctx, 140, ya - 28, 60, 28, { stroke: PALETTE.blue, width: 2, fill: `${PALETTE.blue}10` });
  for (const x of [152, 188]) drawCircle(ctx, [x, ya], 6, { stroke: PALETTE.blue, width: 1.5 });
  if (labels) drawText(ctx, "小车", 170, ya - 14, { fontSize: 11, color: PALETTE.blue, align: "center", baseline: "middle" });
  drawArrow(ctx, [204, ya - 14], [260, ya - 14], { color: PALETTE.red, width: 2.5, headSize: 10 });
  if (labels) drawText(ctx, "F", 232, ya - 24, { fontSize: 13, bold: true, align: "center" });
  // The pulley sits on the table's end with its top level with the cart's hook, so the
  // string runs parallel to the table, over the top of the wheel and down its right side.
  const [wheelX, wheelY] = [xp, ya];
  drawLine(ctx, [xp, wheelY], [xp - 16, ya + 22], { color: PALETTE.ink, width: 2 });
  drawLine(ctx, [xp - 26, ya + 22], [xp - 6, ya + 22], { color: PALETTE.ink, width: 2 });
  drawCircle(ctx, [wheelX, wheelY], 14, { stroke: PALETTE.ink, width: 2, fill: PANEL });
  drawLine(ctx, [200, ya - 14], [wheelX, ya - 14], { color: STRING, width: 1.5 });
  drawArc(ctx, [wheelX, wheelY], 14, -Math.PI / 2, 0, { stroke: STRING, width: 1.5 });
  const hang = xp + 14;
  drawLine(ctx, [hang, wheelY], [hang, ya + 80], { color: STRING, width: 1.5 });
  drawRect(ctx, hang - 13, ya + 80, 26, 30, { stroke: PALETTE.ink, width: 1.5, fill: PANEL });
  if (labels) drawText(ctx, "m", hang, ya + 95, { fontSize: 12, bold: true, align: "center", baseline: "middle" });
  drawArrow(ctx, [hang, ya + 110], [hang, ya + 150], { color: PALETTE.red, width: 2, headSize: 8 });
  if (labels) {
    drawText(ctx, "mg", hang + 14, ya + 130, { fontSize: 12, baseline: "middle" });
    drawText(ctx, "F = ma", 0.55 * width, height - 40, { fontSize: 14, bold: true, color: PALETTE.red });
  }
  drawMeasurements(ctx, config, [0.55 * width, 0.08 * height], 0.55 * width + 10, 5);
  drawTitle(ctx, "牛顿第二定律实验");
}

function drawFreeFall(ctx: DrawingContext, config: unknown, width: number, height: number, labels: boolean): void {
  const xr = 0.4 * width;
  const yb = height - 60;
  drawLine(ctx, [xr, 60], [xr, yb], { color: PALETTE.muted, width: 1.5 });
  for (const tick of rulerTicks(60, yb)) {
    const length = tick.long ? 12 : 6;
    drawLine(ctx, [xr - length, tick.at], [xr, tick.at], { color: PALETTE.muted, width: 1 });
    if (labels && tick.long) drawText(ctx, tick.label, xr - length - 8, tick.at, { fontSize: 10, color: PALETTE.muted, align: "right", baseline: "middle" });
  }
  if (labels) drawText(ctx, "cm", xr + 6, 56, { fontSize: 11, color: PALETTE.muted });
  const xb = xr + 40;
  // Positions at equal times 0, T, 2T, 3T after release: the fall grows as t², so the gaps go 1 : 3 : 5.
  const balls = [0, 1, 2, 3].map((k) => 60 + (0.1 + (0.75 * k * k) / 9) * (yb - 60));
  balls.forEach((y, i) => {
    drawCircle(ctx, [xb, y], 10, { stroke: PALETTE.ink, width: 1.5, fill: `${PALETTE.ink}12` });
    if (labels) drawText(ctx, `t_${i + 1} = ${i === 0 ? "0" : i === 1 ? "T" : `${i}T`}`, xb + 16, y, { fontSize: 11, baseline: "middle" });
  });
  drawRect(ctx, xb - 8, 64, 16, 12, { stroke: PALETTE.ink, width: 1.5, fill: PANEL });
  if (labels) drawText(ctx, "释放", xb + 20, 70, { fontSize: 11 });
  // The g arrow stands clear of the balls' time labels.
  drawArrow(ctx, [xb + 100, 90], [xb + 100, 160], { color: PALETTE.red, width: 2.5, headSize: 10 });
  if (labels) drawText(ctx, "g", xb + 110, 125, { fontSize: 13, bold: true });
  drawLine(ctx, [xb, balls[0] + 12], [xb, balls[3] - 12], { color: PALETTE.muted, width: 1, style: "dashed" });
  if (labels) {
    drawText(ctx, "h = ½gt²", 0.6 * width, height - 40, { fontSize: 14, bold: true, color: PALETTE.red });
    drawText(ctx, "相等时间内的位移之比 1 : 3 : 5", 0.6 * width, height - 20, { fontSize: 12, color: PALETTE.muted });
  }
  drawMeasurements(ctx, config, [0.6 * width, 0.15 * height], 0.6 * width + 10, 6);
  drawTitle(ctx, "自由落体实验");
}

export const renderExperiment = guardedRenderer(
  (settings, { ctx, width, height }) => {
    const labels = asBoolean(field(settings, "labels"), true);
    const scene = asText(field(settings, "scene"));
    if (scene === "newton") drawSecondLaw(ctx, settings, width, height, labels);
    else if (scene === "gravity") drawFreeFall(ctx, settings, width, height, labels);
    else drawTimerTape(ctx, settings, width, height, labels);
  },
  { failure: ({ ctx, width, height }) => drawInsetNotice(ctx, width, height, "实验装置渲染出错", 60, NOTICE.error) },
);
