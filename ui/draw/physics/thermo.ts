// Thermodynamics pictures: P-V processes (isothermal and adiabatic ones drawn
// as PV = c and PV^γ = c through their first point) on axes from the true
// origin with their scales, a heating curve with its plateau temperatures
// marked, and heat flowing from a hot body to a cold one.
import { asList, asPoint, asPoints, asRecord, asText, drawArrow, drawInsetNotice, drawLine, drawPolyline, drawRect, drawSubtitle, drawText, drawTitle, field, formatTick, measureText, NOTICE, PALETTE, tableEntry } from "../engine/core";
import type { DrawingContext, Point, RenderContext } from "../engine/core";
import { LabelLayout, segmentCrossesBox } from "./labelLayout";

const GAMMA = 5 / 3;
/** The most processes, and points of one process, a diagram takes: more cannot be told apart and only cost drawing. */
const MAX_PROCESSES = 100;
const MAX_PROCESS_POINTS = 200;
const PROCESS_COLOURS: Record<string, string> = { isothermal: PALETTE.blue, adiabatic: PALETTE.red, isobaric: PALETTE.green, isochoric: PALETTE.purple };
const PHASE_COLOURS: Record<string, string> = { 固: PALETTE.ink, 液: PALETTE.blue, 气: PALETTE.red };
const PLATEAU_TEXTS: Record<string, string> = { 固: "熔化", 液: "沸腾" };
const PROCESS_NAMES: Record<string, string> = { isothermal: "等温过程", adiabatic: "绝热过程", isobaric: "等压过程", isochoric: "等容过程" };
const DASHES: Record<string, number[]> = { dashed: [8, 4], dotted: [2, 4] };

interface Box {
  xo: number;
  yo: number;
  xe: number;
  yt: number;
}

/** A round step (1, 2 or 5 times a power of ten) for ticks about 50 px apart over `pixels`. */
function tickStep(span: number, pixels: number): number {
  const raw = span / Math.max(1, pixels / 50);
  const power = 10 ** Math.floor(Math.log10(raw));
  return [1, 2, 5, 10].map((m) => m * power).find((step) => step >= raw) ?? 10 * power;
}

/** The multiples of the tick step within [from, to], at most 40 of them. */
function ticksIn(from: number, to: number, pixels: number): number[] {
  if (!(to > from) || !Number.isFinite(to - from)) return [];
  const step = tickStep(to - from, pixels);
  const first = Math.ceil(from / step);
  const last = Math.floor(to / step);
  return last - first > 40 ? [] : Array.from({ length: last - first + 1 }, (_, i) => (first + i) * step);
}

/** The axes; "O" marks the corner only where it is the true origin (the heating curve's corner is its lowest temperature). */
function drawThermoAxes(ctx: DrawingContext, config: unknown, width: number, height: number, labels: [string, string], origin = true): Box {
  const box = { xo: 70, yo: height - 60, xe: width - 40, yt: 50 };
  const { xo, yo, xe, yt } = box;
  drawArrow(ctx, [xo - 10, yo], [xe, yo], { color: PALETTE.muted, width: 1.5 });
  drawArrow(ctx, [xo, yo + 10], [xo, yt], { color: PALETTE.muted, width: 1.5 });
  // The time or volume label stands past the arrow, or under its end when it is too long for the room there.
  const xLabel = asText(field(config, "xLabel"), labels[0]) || labels[0];
  const fits = xe + 4 + measureText(ctx, xLabel, { fontSize: 13 }) <= width - 4;
  drawText(ctx, xLabel, fits ? xe + 4 : width - 4, fits ? yo + 4 : yo + 34, { fontSize: 13, color: PALETTE.muted, align: fits ? "left" : "right" });
  drawText(ctx, asText(field(config, "yLabel"), labels[1]) || labels[1], xo - 6, yt - 6, { fontSize: 13, color: PALETTE.muted, align: "right" });
  if (origin) drawText(ctx, "O", xo - 8, yo + 8, { fontSize: 12, color: PALETTE.muted, align: "right" });
  return box;
}

const titleOf = (config: unknown, fallback: string) => asText(field(config, "title")) || fallback;

interface Process {
  type: string;
  points: Point[];
  dash: number[];
  label: string;
}

/** The [P, V] points a process is drawn through: 41 samples of PV = c or PV^γ = c from its first to its last volume, else its own points. */
export function processPoints(type: string, points: Point[]): Point[] {
  const exponent = type === "isothermal" ? 1 : type === "adiabatic" ? GAMMA : undefined;
  if (exponent === undefined || points.length < 2) return points;
  const [[p1, v1], [, vLast]] = [points[0], points[points.length - 1]];
  const c = p1 * v1 ** exponent;
  const samples: Point[] = [];
  for (let j = 0; j <= 40; j++) {
    const v = v1 + ((vLast - v1) * j) / 40;
    samples.push([c / v ** exponent, v]);
  }
  return samples.filter(([p, v]) => Number.isFinite(p) && Number.isFinite(v));
}

function readProcesses(config: unknown): Process[] {
  const processes: Process[] = [];
  for (const item of asList(field(config, "processes"), MAX_PROCESSES)) {
    if (!asRecord(item)) continue;
    const type = asText(field(item, "type"));
    const points = processPoints(type, asPoints(field(item, "points"), MAX_PROCESS_POINTS));
    if (points.length === 0) continue;
    processes.push({ type, points, dash: Object.hasOwn(DASHES, asText(field(item, "lineStyle"))) ? DASHES[asText(field(item, "lineStyle"))] : [], label: asText(field(item, "label")) });
  }
  return processes;
}

/** min and max of the values, an empty span widened to 1. */
function span(values: number[]): [number, number] {
  // A loop rather than Math.min(...values): a config may hold more points than a call takes arguments.
  let [min, max] = [Infinity, -Infinity];
  for (const value of values) [min, max] = [Math.min(min, value), Math.max(max, value)];
  return [min, max > min ? max : min + 1];
}

/** The ticks and numbers of a value axis: along x under the axis line at y, or along y left of the axis line at x. */
function drawAxisTicks(ctx: DrawingContext, along: "x" | "y", values: number[], at: (value: number) => number, line: number, labels: LabelLayout): void {
  for (const value of values) {
    const p = at(value);
    const text = formatTick(value);
    if (along === "x") {
      drawLine(ctx, [p, line - 3], [p, line + 3], { color: PALETTE.muted, width: 1 });
      labels.place(text, [[p, line + 6]], { fontSize: 11, color: PALETTE.muted, align: "center", baseline: "top" });
    } else {
      drawLine(ctx, [line - 3, p], [line + 3, p], { color: PALETTE.muted, width: 1 });
      labels.place(text, [[line - 6, p]], { fontSize: 11, color: PALETTE.muted, align: "right", baseline: "middle" });
    }
  }
}

/** The place for the legend that the curves cross least: the four corners of the plot, then the middle right and the centre. */
function legendPlace(box: Box, w: number, h: number, strokes: Point[][]): Point {
  const [right, left, top, bottom, middle] = [box.xe - w - 10, box.xo + 16, box.yt + 4, box.yo - h - 24, (box.yt + box.yo - h) / 2];
  const corners: Point[] = [[right, top], [left, top], [right, bottom], [left, bottom], [right, middle], [(box.xo + box.xe - w) / 2, middle]];
  const crossings = (corner: Point) => strokes.reduce((n, line) => n + line.slice(1).filter((q, k) => segmentCrossesBox(line[k], q, { x: corner[0], y: corner[1], w, h })).length, 0);
  return corners.reduce((best, corner) => (crossings(corner) < crossings(best) ? corner : best), corners[0]);
}

function drawPvDiagram(ctx: DrawingContext, config: unknown, width: number, height: number): void {
  const box = drawThermoAxes(ctx, config, width, height, ["V", "P"]);
  const { xo, yo, xe, yt } = box;
  const processes = readProcesses(config);
  drawTitle(ctx, titleOf(config, "P-V 图"));
  if (processes.length === 0) {
    drawInsetNotice(ctx, width, height, "（无过程数据）", 60, NOTICE.emptyMuted);
    return;
  }
  // Both axes start at zero, the true origin O, so that a curve's height reads as its pressure.
  const all = processes.flatMap((p) => p.points);
  const [pLow, pHigh] = span(all.map(([p]) => p));
  const [vLow, vHigh] = span(all.map(([, v]) => v));
  const [pMin, pMax] = [Math.min(0, pLow), pHigh + 0.1 * (pHigh - Math.min(0, pLow))];
  const [vMin, vMax] = [Math.min(0, vLow), vHigh + 0.1 * (vHigh - Math.min(0, vLow))];
  const [plotW, plotH] = [xe - xo - 30, yo - yt - 20];
  const xOf = (v: number) => xo + ((v - vMin) / (vMax - vMin)) * plotW;
  const yOf = (p: number) => yo - ((p - pMin) / (pMax - pMin)) * plotH;
  const toPixel = ([p, v]: Point): Point => [xOf(v), yOf(p)];
  const labels = new LabelLayout(ctx, width, height);
  labels.block({ x: 0, y: 0, w: width, h: 36 });
  labels.block({ x: xe - 10, y: yo - 10, w: 40, h: 20 });
  labels.block({ x: 0, y: yt - 24, w: xo, h: 24 });
  labels.blockLine([xo - 10, yo], [xe, yo]);
  labels.blockLine([xo, yo + 10], [xo, yt]);
  drawAxisTicks(ctx, "x", ticksIn(vMin, vMax, plotW).filter((v) => v !== 0), xOf, yo, labels);
  drawAxisTicks(ctx, "y", ticksIn(pMin, pMax, plotH).filter((p) => p !== 0), yOf, xo, labels);
  const drawnAll = processes.map((process) => process.points.map(toPixel));
  for (const drawn of drawnAll) labels.blockPath(drawn);
  const types: string[] = [];
  processes.forEach((process, i) => {
    const colour = tableEntry(PROCESS_COLOURS, process.type) ?? "#000000";
    const drawn = drawnAll[i];
    drawPolyline(ctx, drawn, { color: colour, width: 2, dash: process.dash, roundCaps: true });
    if (!types.includes(process.type)) types.push(process.type);
  });
  processes.forEach((process, i) => {
    if (!process.label) return;
    const colour = tableEntry(PROCESS_COLOURS, process.type) ?? "#000000";
    const drawn = drawnAll[i];
    const middle = drawn.length === 2 ? ([(drawn[0][0] + drawn[1][0]) / 2, (drawn[0][1] + drawn[1][1]) / 2] as Point) : drawn[Math.floor(drawn.length / 2)];
    labels.place(process.label, [[middle[0] + 6, middle[1] - 6], [middle[0] + 6, middle[1] + 18], [middle[0] - 60, middle[1] - 6], [middle[0] + 6, middle[1] - 24], [middle[0] - 60, middle[1] + 18]], { fontSize: 12, color: colour });
  });
  const rows = types.map((type) => ({ type, text: tableEntry(PROCESS_NAMES, type) ?? (type || "过程"), colour: tableEntry(PROCESS_COLOURS, type) ?? "#000000" }));
  const legendW = 36 + Math.max(...rows.map((r) => measureText(ctx, r.text, { fontSize: 11 })));
  const legendH = 8 + 16 * rows.length;
  const [lx, ly] = legendPlace(box, legendW, legendH, drawnAll);
  drawRect(ctx, lx, ly, legendW, legendH, { fill: "rgba(255, 255, 255, 0.9)", stroke: "#e5e7eb", width: 1 });
  rows.forEach(({ text, colour }, i) => {
    const y = ly + 12 + 16 * i;
    drawLine(ctx, [lx + 6, y], [lx + 28, y], { color: colour, width: 2 });
    drawText(ctx, text, lx + 34, y, { fontSize: 11, color: colour, baseline: "middle" });
  });
}

function drawHeatingCurve(ctx: DrawingContext, config: unknown, width: number, height: number): void {
  const { xo, yo, xe, yt } = drawThermoAxes(ctx, config, width, height, ["t", "T"], false);
  const phases: { name: string; range: Point; dashed: boolean }[] = [];
  for (const item of asList(field(config, "phases"))) {
    const range = asPoint(field(item, "tempRange"));
    if (range) phases.push({ name: asText(field(item, "name")), range, dashed: asText(field(item, "style")) === "dashed" });
  }
  if (phases.length === 0) {
    drawInsetNotice(ctx, width, height, "（无相变数据）", 60, NOTICE.emptyMuted);
    drawTitle(ctx, titleOf(config, "相变图"));
    return;
  }
  const lowest = Math.min(...phases.map((p) => p.range[0]));
  const highest = Math.max(...phases.map((p) => p.range[1]));
  const [bottom, top] = highest > lowest ? [lowest, highest] : [lowest, lowest + 1];
  const yOf = (t: number) => yo - ((t - bottom) / (top - bottom)) * (yo - yt - 20);
  const g = (xe - xo - 20) / (2 * phases.length - 1);
  const labels = new LabelLayout(ctx, width, height);
  labels.block({ x: 0, y: 0, w: width, h: 36 });
  // The plateaus' temperatures (a melting and a boiling point, as 0 °C and 100 °C for water) marked on the T axis,
  // and round ticks between them; the axis starts at the lowest temperature, shown as its number.
  const plateaus = phases.slice(0, -1).map((p) => p.range[1]);
  for (const t of plateaus) {
    drawLine(ctx, [xo, yOf(t)], [xe - 20, yOf(t)], { color: "#e5e7eb", width: 1, style: "dashed" });
    drawLine(ctx, [xo - 4, yOf(t)], [xo + 4, yOf(t)], { color: PALETTE.ink, width: 1.5 });
    labels.place(`${formatTick(t)} °C`, [[xo - 6, yOf(t)]], { fontSize: 11, color: PALETTE.ink, align: "right", baseline: "middle" });
  }
  const ticks = [bottom, ...ticksIn(bottom, top, yo - yt - 20)].filter((t, i, all) => all.indexOf(t) === i && plateaus.every((p) => Math.abs(yOf(p) - yOf(t)) > 14));
  drawAxisTicks(ctx, "y", ticks, yOf, xo, labels);
  phases.forEach(({ name, range, dashed }, i) => {
    const x = xo + 2 * g * i;
    const colour = tableEntry(PHASE_COLOURS, name) ?? PALETTE.ink;
    const end = yOf(range[1]);
    drawLine(ctx, [x, yOf(range[0])], [x + g, end], { color: colour, width: 2, style: dashed ? "dashed" : "solid" });
    labels.blockLine([x, yOf(range[0])], [x + g, end]);
    if (i < phases.length - 1) labels.blockLine([x + g, end], [x + 2 * g, end]);
    labels.place(name, [[x + g / 2 - 14, (yOf(range[0]) + end) / 2 - 8], [x + g / 2, end - 12], [x + g / 2 + 16, (yOf(range[0]) + end) / 2 + 12]], { fontSize: 13, bold: true, color: colour, align: "center" });
    if (i === phases.length - 1) return;
    drawLine(ctx, [x + g, end], [x + 2 * g, end], { color: PALETTE.muted, width: 2 });
    labels.place(tableEntry(PLATEAU_TEXTS, name) ?? "相变", [[x + 1.5 * g, end + 16], [x + 1.5 * g, end - 8]], { fontSize: 12, color: PALETTE.muted, align: "center" });
  });
  drawTitle(ctx, titleOf(config, "相变图（加热曲线）"));
}

function drawHeatTransfer(ctx: DrawingContext, config: unknown, width: number, height: number): void {
  const ym = height / 2;
  const bodies: [number, string, string, string][] = [
    [width / 2 - 200, "rgba(220, 38, 38, 0.15)", "高温物体", "T_1"],
    [width / 2 + 70, "rgba(37, 99, 235, 0.15)", "低温物体", "T_2"],
  ];
  for (const [x, fill, name, symbol] of bodies) {
    drawRect(ctx, x, ym - 45, 130, 90, { stroke: PALETTE.ink, width: 2, fill });
    drawText(ctx, name, x + 65, ym - 45 - 8, { fontSize: 13, color: PALETTE.ink, align: "center" });
    drawText(ctx, symbol, x + 65, ym + 4, { fontSize: 18, bold: true, color: PALETTE.ink, align: "center" });
  }
  const [from, to] = [width / 2 - 200 + 130 + 8, width / 2 + 70 - 8];
  drawArrow(ctx, [from, ym], [to, ym], { color: "#ea580c", width: 3, headSize: 12 });
  drawText(ctx, "热量 Q", (from + to) / 2, ym - 14, { fontSize: 14, bold: true, color: "#ea580c", align: "center" });
  drawText(ctx, "T_1 > T_2", (from + to) / 2, ym + 18, { fontSize: 12, color: PALETTE.muted, align: "center" });
  drawTitle(ctx, titleOf(config, "热传递"));
  drawSubtitle(ctx, "热量从高温物体流向低温物体");
}

export function renderThermo(config: unknown, { ctx, width, height }: RenderContext): void {
  const scene = asText(field(config, "scene"));
  if (scene === "pv_diagram") drawPvDiagram(ctx, config, width, height);
  else if (scene === "phase_change") drawHeatingCurve(ctx, config, width, height);
  else if (scene === "heat_transfer") drawHeatTransfer(ctx, config, width, height);
}
