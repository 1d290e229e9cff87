// Thermodynamics pictures: P-V processes (isothermal and adiabatic ones drawn
// as PV = c and PV^γ = c through their first point), a heating curve with
// its plateaus, and heat flowing from a hot body to a cold one.
import { asList, asPoint, asPoints, asRecord, asText, drawArrow, drawInsetNotice, drawLine, drawPolyline, drawRect, drawSubtitle, drawText, drawTitle, field, NOTICE, PALETTE, tableEntry } from "../engine/core";
import type { DrawingContext, Point, RenderContext } from "../engine/core";

const GAMMA = 5 / 3;
const PROCESS_COLOURS: Record<string, string> = { isothermal: PALETTE.blue, adiabatic: PALETTE.red, isobaric: PALETTE.green, isochoric: PALETTE.purple };
const PHASE_COLOURS: Record<string, string> = { 固: PALETTE.ink, 液: PALETTE.blue, 气: PALETTE.red };
const PLATEAU_TEXTS: Record<string, string> = { 固: "熔化", 液: "沸腾" };
const DASHES: Record<string, number[]> = { dashed: [8, 4], dotted: [2, 4] };

interface Box {
  xo: number;
  yo: number;
  xe: number;
  yt: number;
}

function drawThermoAxes(ctx: DrawingContext, config: unknown, width: number, height: number, labels: [string, string]): Box {
  const box = { xo: 70, yo: height - 60, xe: width - 40, yt: 50 };
  const { xo, yo, xe, yt } = box;
  drawArrow(ctx, [xo - 10, yo], [xe, yo], { color: PALETTE.muted, width: 1.5 });
  drawArrow(ctx, [xo, yo + 10], [xo, yt], { color: PALETTE.muted, width: 1.5 });
  drawText(ctx, asText(field(config, "xLabel"), labels[0]) || labels[0], xe + 4, yo + 4, { fontSize: 13, color: PALETTE.muted });
  drawText(ctx, asText(field(config, "yLabel"), labels[1]) || labels[1], xo - 6, yt - 6, { fontSize: 13, color: PALETTE.muted, align: "right" });
  drawText(ctx, "O", xo - 8, yo + 8, { fontSize: 12, color: PALETTE.muted, align: "right" });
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
  for (const item of asList(field(config, "processes"))) {
    if (!asRecord(item)) continue;
    const type = asText(field(item, "type"));
    const points = processPoints(type, asPoints(field(item, "points")));
    if (points.length === 0) continue;
    processes.push({ type, points, dash: Object.hasOwn(DASHES, asText(field(item, "lineStyle"))) ? DASHES[asText(field(item, "lineStyle"))] : [], label: asText(field(item, "label")) });
  }
  return processes;
}

/** min and max of the values, an empty span widened to 1. */
function span(values: number[]): [number, number] {
  const [min, max] = [Math.min(...values), Math.max(...values)];
  return [min, max > min ? max : min + 1];
}

function drawPvDiagram(ctx: DrawingContext, config: unknown, width: number, height: number): void {
  const { xo, yo, xe, yt } = drawThermoAxes(ctx, config, width, height, ["V", "P"]);
  const processes = readProcesses(config);
  drawTitle(ctx, titleOf(config, "P-V 图"));
  if (processes.length === 0) {
    drawInsetNotice(ctx, width, height, "（无过程数据）", 60, NOTICE.emptyMuted);
    return;
  }
  const all = processes.flatMap((p) => p.points);
  const [pMin, pMax] = span(all.map(([p]) => p));
  const [vMin, vMax] = span(all.map(([, v]) => v));
  const toPixel = ([p, v]: Point): Point => [xo + ((v - vMin) / (vMax - vMin)) * (xe - xo - 30), yo - ((p - pMin) / (pMax - pMin)) * (yo - yt - 20)];
  const legend: string[] = [];
  for (const process of processes) {
    const colour = tableEntry(PROCESS_COLOURS, process.type) ?? "#000000";
    const drawn = process.points.map(toPixel);
    drawPolyline(ctx, drawn, { color: colour, width: 2, dash: process.dash, roundCaps: true });
    const middle = drawn[Math.floor(drawn.length / 2)];
    if (process.label) drawText(ctx, process.label, middle[0] + 6, middle[1] - 6, { fontSize: 12, color: colour });
    if (!legend.includes(process.type)) legend.push(process.type);
  }
  const xl = xe - 110;
  legend.forEach((type, i) => {
    const colour = tableEntry(PROCESS_COLOURS, type) ?? "#000000";
    const y = yt + 10 + 16 * i;
    drawLine(ctx, [xl, y], [xl + 22, y], { color: colour, width: 2 });
    drawText(ctx, type, xl + 28, y, { fontSize: 11, color: colour });
  });
}

function drawHeatingCurve(ctx: DrawingContext, config: unknown, width: number, height: number): void {
  const { xo, yo, xe, yt } = drawThermoAxes(ctx, config, width, height, ["t", "T"]);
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
  phases.forEach(({ name, range, dashed }, i) => {
    const x = xo + 2 * g * i;
    const colour = tableEntry(PHASE_COLOURS, name) ?? PALETTE.ink;
    const end = yOf(range[1]);
    drawLine(ctx, [x, yOf(range[0])], [x + g, end], { color: colour, width: 2, style: dashed ? "dashed" : "solid" });
    drawText(ctx, name, x + g / 2, end - 12, { fontSize: 13, bold: true, color: colour, align: "center" });
    if (i === phases.length - 1) return;
    drawLine(ctx, [x + g, end], [x + 2 * g, end], { color: PALETTE.muted, width: 2 });
    drawText(ctx, tableEntry(PLATEAU_TEXTS, name) ?? "相变", x + 1.5 * g, end + 16, { fontSize: 12, color: PALETTE.muted, align: "center" });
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
