// Wave pictures on one set of axes: a travelling wave with its wavelength and
// amplitude marks, a standing wave with nodes and antinodes, and two waves
// interfering. The titles write their symbols (2π, λ, ω) as the symbols
// themselves, as a student reads them.
import { asBoolean, asText, drawArrow, drawCircle, drawInsetNotice, drawLine, drawPolyline, drawText, drawTitle, field, finiteNumber, NOTICE, PALETTE } from "../engine/core";
import type { DrawingContext, Point, RenderContext, StrokeStyle } from "../engine/core";

const DASHED = [8, 4];
/** The most node or antinode dots one standing wave draws, however short its wavelength. */
const MAX_DOTS = 1000;

interface WaveAxes {
  ctx: DrawingContext;
  amplitude: number;
  wavelength: number;
  x0: number;
  y0: number;
  xe: number;
}

function drawAxes(ctx: DrawingContext, { amplitude, x0, y0, xe }: WaveAxes, height: number): void {
  const top = Math.max(30, y0 - amplitude - 30);
  const bottom = Math.min(height, y0 + amplitude + 30);
  drawArrow(ctx, [x0 - 10, y0], [xe, y0], { color: PALETTE.muted, width: 1.5 });
  drawArrow(ctx, [x0, bottom], [x0, top], { color: PALETTE.muted, width: 1.5 });
  drawText(ctx, "x", xe + 4, y0 + 4, { fontSize: 12, color: PALETTE.muted });
  drawText(ctx, "y", x0 - 8, top - 4, { fontSize: 12, color: PALETTE.muted, align: "right" });
  drawText(ctx, "O", x0 - 8, y0 + 8, { fontSize: 12, color: PALETTE.muted, align: "right" });
}

/** The curve y0 − f(x) sampled every 2 px from x0 to xe. */
function drawSampled({ ctx, x0, y0, xe }: WaveAxes, f: (x: number) => number, style: StrokeStyle): void {
  const points: Point[] = [];
  for (let i = 0; x0 + 2 * i <= xe; i++) points.push([x0 + 2 * i, y0 - f(x0 + 2 * i)]);
  drawPolyline(ctx, points, style);
}

function drawTravelling(axes: WaveAxes, labels: boolean): void {
  const { ctx, amplitude: a, wavelength: l, x0, y0 } = axes;
  const k = (2 * Math.PI) / l;
  drawSampled(axes, (x) => a * Math.sin(k * (x - x0)), { color: PALETTE.red, width: 2 });
  const yd = y0 - a - 14;
  drawArrow(ctx, [x0 + 40, yd], [x0 + 120, yd], { color: PALETTE.red, width: 1.5 });
  drawText(ctx, "传播方向 v", x0 + 130, yd, { fontSize: 12, color: PALETTE.red });
  if (labels) {
    const yl = y0 + a + 24;
    const dotted = { color: PALETTE.muted, width: 1, style: "dotted" as const };
    drawLine(ctx, [x0, y0 + 6], [x0, yl + 6], dotted);
    drawLine(ctx, [x0 + l, y0 + 6], [x0 + l, yl + 6], dotted);
    drawArrow(ctx, [x0 + l / 2, yl], [x0, yl], { color: PALETTE.muted, width: 1, headSize: 7 });
    drawArrow(ctx, [x0 + l / 2, yl], [x0 + l, yl], { color: PALETTE.muted, width: 1, headSize: 7 });
    drawText(ctx, "λ", x0 + l / 2, yl + 8, { fontSize: 13, align: "center" });
    drawLine(ctx, [x0 + l / 4, y0], [x0 + l / 4, y0 - a], dotted);
    drawText(ctx, "A", x0 + l / 4 - 12, y0 - a / 2, { fontSize: 13, color: PALETTE.muted });
  }
  drawTitle(ctx, "行波 y = A sin(2π x / λ)");
}

function drawStanding(axes: WaveAxes, showNodes: boolean, showAntinodes: boolean): void {
  const { ctx, amplitude: a, wavelength: l, x0, y0, xe } = axes;
  const k = (2 * Math.PI) / l;
  const envelope = { color: PALETTE.faint, width: 1, dash: DASHED };
  drawSampled(axes, (x) => a * Math.abs(Math.sin(k * (x - x0))), envelope);
  drawSampled(axes, (x) => -a * Math.abs(Math.sin(k * (x - x0))), envelope);
  drawSampled(axes, (x) => a * Math.sin(k * (x - x0)), { color: PALETTE.red, width: 2 });
  if (showNodes) {
    for (let j = 0; j < MAX_DOTS && (j * l) / 2 <= xe - x0 + 1; j++) {
      const x = x0 + (j * l) / 2;
      if (x <= xe) drawCircle(ctx, [x, y0], 4, { fill: PALETTE.ink });
    }
    drawText(ctx, "波节", x0 + 6, y0 + 18, { fontSize: 12, color: PALETTE.ink });
  }
  if (showAntinodes) {
    for (let j = 0; j < MAX_DOTS && x0 + ((j + 0.5) * l) / 2 <= xe; j++) {
      const x = x0 + ((j + 0.5) * l) / 2;
      drawCircle(ctx, [x, Math.sin(k * (x - x0)) > 0 ? y0 - a : y0 + a], 4, { fill: PALETTE.red });
    }
    drawText(ctx, "波腹", x0 + l / 4 - 10, y0 - a - 14, { fontSize: 12, color: PALETTE.red });
  }
  drawTitle(ctx, "驻波 y = 2A sin(kx) cos(ωt)");
}

function drawInterference(axes: WaveAxes, showSum: boolean): void {
  const { ctx, amplitude: a, wavelength: l, x0, xe } = axes;
  const [k1, k2] = [(2 * Math.PI) / l, (2 * Math.PI) / ((l * 7) / 6)];
  const rows: [string, StrokeStyle, (x: number) => number][] = [
    ["波 1", { color: PALETTE.red, width: 1.25, dash: DASHED }, (x) => 0.6 * a * Math.sin(k1 * (x - x0))],
    ["波 2", { color: PALETTE.blue, width: 1.25, dash: DASHED }, (x) => 0.6 * a * Math.sin(k2 * (x - x0))],
  ];
  if (showSum) rows.push(["叠加波", { color: PALETTE.green, width: 2 }, (x) => 0.6 * a * (Math.sin(k1 * (x - x0)) + Math.sin(k2 * (x - x0)))]);
  const xg = xe - 150;
  rows.forEach(([name, style, f], i) => {
    drawSampled(axes, f, style);
    const y = 50 + 18 * i;
    drawPolyline(ctx, [[xg, y], [xg + 24, y]], style);
    drawText(ctx, name, xg + 30, y, { fontSize: 12, color: style.color });
  });
  drawTitle(ctx, "波的干涉 y = y_1 + y_2");
}

const WAVE_SCENES = ["traveling", "standing", "interference"];

export function renderWave(config: unknown, { ctx, width, height }: RenderContext): void {
  const scene = asText(field(config, "scene"));
  if (!WAVE_SCENES.includes(scene)) return;
  const amplitude = finiteNumber(field(config, "amplitude"), Number.NaN) * 60;
  const wavelength = finiteNumber(field(config, "wavelength"), Number.NaN) * 80;
  if (!Number.isFinite(amplitude) || !(wavelength > 0) || !Number.isFinite(wavelength)) {
    drawInsetNotice(ctx, width, height, "波的振幅或波长无效", 50, NOTICE.error);
    return;
  }
  const periods = finiteNumber(field(config, "periods"), 2);
  const [x0, y0] = [60, height / 2];
  const axes: WaveAxes = { ctx, amplitude, wavelength, x0, y0, xe: Math.min(width - 40, 60 + periods * wavelength + 40) };
  drawAxes(ctx, axes, height);
  if (scene === "traveling") drawTravelling(axes, asBoolean(field(config, "labels"), true));
  else if (scene === "standing") drawStanding(axes, asBoolean(field(config, "showNodes"), false), asBoolean(field(config, "showAntinodes"), false));
  else drawInterference(axes, asBoolean(field(config, "showSuperposition"), true));
}
