// Kinematics scenes: a projectile with its numbers, uniform circular motion
// and simple harmonic motion with its oscillation graph.
import { asBoolean, asText, drawArrow, drawCircle, drawInsetNotice, drawLine, drawPolyline, drawRect, drawSpline, drawText, drawTitle, field, finiteNumber, guardedRenderer, NOTICE, PALETTE } from "../engine/core";
import type { DrawingContext, Point } from "../engine/core";
import { LabelLayout } from "./labelLayout";
import { drawHatching, oneDecimal, zigzagPoints } from "./physicsDrawing";

const G = 9.8;

export interface ProjectileNumbers {
  vx: number;
  vy: number;
  flightTime: number;
  apexTime: number;
  maxHeight: number;
  range: number;
}

/** Flight numbers of a launch at v0 m/s, angle degrees above the horizontal, from h0 m above the ground. */
export function projectileNumbers(v0: number, angle: number, h0: number): ProjectileNumbers {
  const theta = (angle * Math.PI) / 180;
  const vx = v0 * Math.cos(theta);
  const vy = v0 * Math.sin(theta);
  const flightTime = (vy + Math.sqrt(Math.max(0, vy * vy + 2 * G * h0))) / G;
  return { vx, vy, flightTime, apexTime: vy / G, maxHeight: h0 + (vy * vy) / (2 * G), range: vx * flightTime };
}

function drawProjectile(ctx: DrawingContext, config: unknown, width: number, height: number): void {
  const v0 = finiteNumber(field(config, "initialVelocity"), 20);
  const angle = finiteNumber(field(config, "angle"), 45);
  const h0 = finiteNumber(field(config, "height"), 0);
  const labels = asBoolean(field(config, "labels"), true);
  const { vx, vy, flightTime, apexTime, maxHeight, range } = projectileNumbers(v0, angle, h0);
  const groundY = height - 80;
  // 6 px a metre and 3 px per m/s, less when the flight or the arrow would leave the canvas.
  const fit = (limit: number, extent: number) => (extent > 0 && Number.isFinite(extent) ? limit / extent : Infinity);
  const scale = Math.max(0.01, Math.min(6, fit(width - 160, range), fit(groundY - 80, maxHeight)));
  const arrowScale = Math.max(0.01, Math.min(3, fit(110, Math.abs(v0))));
  const at = (x: number, y: number): Point => [80 + scale * x, groundY - scale * y];
  const launch = at(0, h0);
  const layout = new LabelLayout(ctx, width, height);
  layout.block({ x: 0, y: 0, w: width, h: 36 });
  drawLine(ctx, [40, groundY], [width - 40, groundY], { color: PALETTE.muted, width: 1.5 });
  layout.blockLine([40, groundY], [width - 40, groundY]);

  if (asBoolean(field(config, "showTrajectory"), true)) {
    const samples: Point[] = [];
    for (let k = 0; k <= 60; k++) {
      const t = (k * flightTime) / 60;
      samples.push(at(vx * t, h0 + vy * t - (G * t * t) / 2));
    }
    drawSpline(ctx, samples, { color: PALETTE.blue, width: 2 });
    layout.blockPath(samples);
  }

  const apex = at(vx * Math.max(0, apexTime), maxHeight);
  // A throw that is not upwards is highest where it starts: no separate apex to mark.
  const risesFirst = apexTime > 1e-9;
  const marks: [string, Point[], string, number][] = [];
  if (asBoolean(field(config, "showVectors"), true)) {
    const red = PALETTE.red;
    const corner: Point = [launch[0] + arrowScale * vx, launch[1]];
    const tip: Point = [launch[0] + arrowScale * vx, launch[1] - arrowScale * vy];
    drawArrow(ctx, launch, tip, { color: red, width: 2 });
    layout.blockLine(launch, tip);
    const slanted = Math.abs(vy) > 1e-9 && Math.abs(vx) > 1e-9;
    if (slanted) {
      drawLine(ctx, launch, corner, { color: red, width: 1.2, style: "dashed" });
      drawLine(ctx, corner, tip, { color: red, width: 1.2, style: "dashed" });
      layout.blockLine(launch, corner);
      layout.blockLine(corner, tip);
    }
    const mid: Point = [(launch[0] + tip[0]) / 2, (launch[1] + tip[1]) / 2];
    marks.push(["v_0", [[mid[0] - 14, mid[1] - 8], [mid[0] + 8, mid[1] - 10], [tip[0] + 8, tip[1] - 4], [mid[0] - 20, mid[1] + 16]], red, 12]);
    if (slanted) {
      marks.push(["v_x", [[(launch[0] + corner[0]) / 2 - 8, launch[1] + 16], [(launch[0] + corner[0]) / 2 - 8, launch[1] + 30]], red, 12]);
      marks.push(["v_y", [[corner[0] + 10, (corner[1] + tip[1]) / 2], [corner[0] + 24, (corner[1] + tip[1]) / 2 + 10]], red, 12]);
    }
    if (risesFirst) {
      drawArrow(ctx, apex, [apex[0] + arrowScale * vx, apex[1]], { color: PALETTE.green, width: 1.8 });
      layout.blockLine(apex, [apex[0] + arrowScale * vx, apex[1]]);
      marks.push(["v (最高点)", [[apex[0] + 8, apex[1] - 14], [apex[0] - 70, apex[1] - 14], [apex[0] + 8, apex[1] - 30]], PALETTE.green, 11]);
    }
  }

  if (labels) {
    if (risesFirst || h0 > 0) {
      drawLine(ctx, apex, [apex[0], groundY], { color: PALETTE.ink, width: 1, style: "dashed" });
      layout.blockLine(apex, [apex[0], groundY]);
    }
    for (const [text, anchors, colour, fontSize] of marks) layout.place(text, anchors, { fontSize, color: colour });
    // Braced, so that the whole "max" is the subscript rather than its first letter.
    const middle = (apex[1] + groundY) / 2;
    const landing = 80 + scale * range;
    if (risesFirst || h0 > 0) layout.place(`h_{max} = ${oneDecimal(maxHeight)} m`, [[apex[0] + 6, middle - 6], [apex[0] + 6, middle + 20], [apex[0] + 6, groundY - 10], [landing + 12, middle], [apex[0] - 110, middle - 6]], { fontSize: 12, color: PALETTE.ink });
    layout.place(`R = ${oneDecimal(range)} m`, [[80 + (scale * range) / 2, groundY + 18], [80 + (scale * range) / 2, groundY + 34]], { fontSize: 12, color: PALETTE.ink, align: "center" });
    if (angle !== 0) layout.place(`theta = ${angle}°`, [[launch[0] + 8, launch[1] - arrowScale * vy - 8], [launch[0] + 30, launch[1] - 6], [launch[0] - 70, launch[1] - 6]], { fontSize: 12, color: PALETTE.ink });
  }
  drawTitle(ctx, angle === 0 ? "平抛运动" : "抛体运动");
}

function drawCircular(ctx: DrawingContext, config: unknown, width: number, height: number): void {
  const r = finiteNumber(field(config, "radius"), 4);
  const omega = finiteNumber(field(config, "angularVelocity"), 2);
  const labels = asBoolean(field(config, "labels"), true);
  const centre: Point = [width / 2, height / 2];
  // 22 px a metre, less for a circle that would not fit with room for its arrows.
  const pxPerMetre = Math.abs(r) > 0 ? Math.min(22, Math.max(0, Math.min(width, height) / 2 - 100) / Math.abs(r)) : 22;
  const body: Point = [centre[0] + pxPerMetre * r, centre[1]];
  drawCircle(ctx, centre, Math.abs(pxPerMetre * r), { stroke: PALETTE.blue, width: 2 });
  drawCircle(ctx, centre, 3, { fill: PALETTE.muted });
  drawCircle(ctx, body, 8, { stroke: PALETTE.ink, fill: "#f3f4f6", width: 1.5 });
  if (asBoolean(field(config, "showVectors"), true)) {
    const velocityTip: Point = [body[0], body[1] - Math.min(8 * omega * r, 80)];
    const inwardTip: Point = [body[0] - Math.min(12 * omega * omega * r, 70), body[1]];
    drawArrow(ctx, body, velocityTip, { color: PALETTE.red, width: 2.5 });
    drawArrow(ctx, body, inwardTip, { color: PALETTE.green, width: 2.5 });
    drawLine(ctx, centre, body, { color: PALETTE.muted, width: 1, style: "dashed" });
    if (labels) {
      drawText(ctx, "v (切线)", body[0] + 10, velocityTip[1] - 4, { fontSize: 12 });
      drawText(ctx, "a_c (向心)", inwardTip[0] - 10, body[1] + 16, { fontSize: 12, align: "right" });
      drawText(ctx, "r", (centre[0] + body[0]) / 2, centre[1] - 8, { fontSize: 12, color: PALETTE.muted, align: "center" });
    }
  }
  if (labels) {
    drawText(ctx, `omega = ${omega} rad/s`, 24, height - 40, { fontSize: 12, color: PALETTE.ink });
    drawText(ctx, `r = ${r} m`, 24, height - 60, { fontSize: 12, color: PALETTE.ink });
  }
  drawTitle(ctx, "匀速圆周运动");
}

function drawHarmonic(ctx: DrawingContext, config: unknown, width: number, height: number): void {
  const amplitude = finiteNumber(field(config, "amplitude"), 3);
  const period = finiteNumber(field(config, "period"), 2);
  const labels = asBoolean(field(config, "labels"), true);
  const grey = PALETTE.muted;
  const red = PALETTE.red;

  const rowY = 0.28 * height;
  const blockX = 0.45 * width;
  drawLine(ctx, [60, rowY - 30], [60, rowY + 30], { color: grey, width: 2 });
  drawHatching(ctx, "y", 60, rowY - 30, rowY + 30, 8, [-8, 8], { color: grey, width: 1 });
  drawRect(ctx, blockX - 18, rowY - 14, 36, 28, { stroke: PALETTE.ink, fill: "#f3f4f6", width: 1.5 });
  drawText(ctx, "m", blockX, rowY, { fontSize: 12, align: "center", baseline: "middle" });
  drawPolyline(ctx, zigzagPoints([60, rowY], [blockX - 18, rowY], 8, 7), { color: PALETTE.purple, width: 1.5 });

  // 18 px a metre, but never closer than 40 px to the block nor beyond the wall and the canvas, so that A and −A stay readable.
  const room = Math.max(20, Math.min(blockX - 18 - 80, width - blockX - 60));
  const reach = Math.min(room, Math.max(40, 18 * Math.abs(amplitude)));
  drawLine(ctx, [blockX, rowY - 24], [blockX + reach, rowY - 24], { color: red, width: 1, style: "dashed" });
  drawLine(ctx, [blockX, rowY - 24], [blockX - reach, rowY - 24], { color: red, width: 1, style: "dashed" });
  if (labels) {
    drawText(ctx, "A", blockX + reach + 6, rowY - 24, { fontSize: 12, color: red, baseline: "middle" });
    drawText(ctx, "−A", blockX - reach - 16, rowY - 24, { fontSize: 12, color: red, baseline: "middle" });
    drawText(ctx, "O", blockX, rowY + 26, { fontSize: 11, color: grey, align: "center" });
  }

  const top = 0.5 * height;
  const bottom = height - 50;
  const right = width - 40;
  const axisY = (top + bottom) / 2;
  const half = (bottom - top) / 2 - 10;
  drawArrow(ctx, [80, axisY], [right, axisY], { color: grey, width: 1.2 });
  drawArrow(ctx, [80, bottom], [80, top], { color: grey, width: 1.2 });
  if (labels) {
    drawText(ctx, "t", right - 4, axisY - 10, { fontSize: 12, color: grey });
    drawText(ctx, "x", 86, top, { fontSize: 12, color: grey });
  }
  if (amplitude !== 0) {
    const curve: Point[] = [];
    for (let k = 0; k <= 120; k++) {
      const u = k / 120;
      curve.push([80 + u * (right - 80), axisY - half * Math.sin(4 * Math.PI * u)]);
    }
    drawSpline(ctx, curve, { color: PALETTE.blue, width: 2 });
  }
  if (labels) {
    for (const [u, text] of [[0.5, "1T"], [1, "2T"]] as const) {
      const x = 80 + u * (right - 80);
      drawLine(ctx, [x, axisY - 4], [x, axisY + 4], { color: grey, width: 1 });
      drawText(ctx, text, x, axisY + 14, { fontSize: 11, color: grey, align: "center" });
    }
    drawText(ctx, `A = ${amplitude} m, T = ${period} s`, 24, bottom + 8, { fontSize: 12, color: PALETTE.ink });
  }
  drawTitle(ctx, "简谐运动");
}

export const renderKinematics = guardedRenderer(
  (settings, { ctx, width, height }) => {
    const scene = asText(field(settings, "scene"));
    if (scene === "circular") drawCircular(ctx, settings, width, height);
    else if (scene === "shm") drawHarmonic(ctx, settings, width, height);
    else drawProjectile(ctx, settings, width, height);
  },
  { failure: ({ ctx, width, height }) => drawInsetNotice(ctx, width, height, "运动学渲染出错", 50, NOTICE.error) },
);
