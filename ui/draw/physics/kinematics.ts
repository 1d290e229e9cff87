// Kinematics scenes: a projectile with its numbers, uniform circular motion
// and simple harmonic motion with its oscillation graph.
import { asBoolean, asText, drawArrow, drawCircle, drawInsetNotice, drawLine, drawPolyline, drawRect, drawSpline, drawText, drawTitle, field, finiteNumber, guardedRenderer, NOTICE, PALETTE } from "../engine/core";
import type { DrawingContext, Point } from "../engine/core";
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
  const at = (x: number, y: number): Point => [80 + 6 * x, groundY - 6 * y];
  const launch = at(0, h0);
  drawLine(ctx, [40, groundY], [width - 40, groundY], { color: PALETTE.muted, width: 1.5 });

  if (asBoolean(field(config, "showTrajectory"), true)) {
    const samples: Point[] = [];
    for (let k = 0; k <= 60; k++) {
      const t = (k * flightTime) / 60;
      samples.push(at(vx * t, h0 + vy * t - (G * t * t) / 2));
    }
    drawSpline(ctx, samples, { color: PALETTE.blue, width: 2 });
  }

  const apex = at(vx * apexTime, maxHeight);
  if (asBoolean(field(config, "showVectors"), true)) {
    const red = PALETTE.red;
    const corner: Point = [launch[0] + 3 * vx, launch[1]];
    const tip: Point = [launch[0] + 3 * vx, launch[1] - 3 * vy];
    drawArrow(ctx, launch, tip, { color: red, width: 2 });
    drawLine(ctx, launch, corner, { color: red, width: 1.2, style: "dashed" });
    drawLine(ctx, corner, tip, { color: red, width: 1.2, style: "dashed" });
    drawArrow(ctx, apex, [apex[0] + 3 * vx, apex[1]], { color: PALETTE.green, width: 1.8 });
    if (labels) {
      drawText(ctx, "v_0", (launch[0] + tip[0]) / 2 - 14, (launch[1] + tip[1]) / 2 - 8, { fontSize: 12, color: red });
      drawText(ctx, "v_x", (launch[0] + corner[0]) / 2, launch[1] + 16, { fontSize: 12, color: red, align: "center" });
      drawText(ctx, "v_y", corner[0] + 10, (corner[1] + tip[1]) / 2, { fontSize: 12, color: red });
      drawText(ctx, "v (最高点)", apex[0] + 8, apex[1] - 14, { fontSize: 11, color: PALETTE.green });
    }
  }

  if (labels) {
    drawLine(ctx, apex, [apex[0], groundY], { color: PALETTE.ink, width: 1, style: "dashed" });
    // Braced, so that the whole "max" is the subscript rather than its first letter.
    drawText(ctx, `h_{max} = ${oneDecimal(maxHeight)} m`, apex[0] + 6, (apex[1] + groundY) / 2 - 6, { fontSize: 12, color: PALETTE.ink });
    drawText(ctx, `R = ${oneDecimal(range)} m`, 80 + 3 * range, groundY + 18, { fontSize: 12, color: PALETTE.ink, align: "center" });
    drawText(ctx, `theta = ${angle}°`, 88, launch[1] - 3 * vy - 8, { fontSize: 12, color: PALETTE.ink });
  }
  drawTitle(ctx, "抛体运动");
}

function drawCircular(ctx: DrawingContext, config: unknown, width: number, height: number): void {
  const r = finiteNumber(field(config, "radius"), 4);
  const omega = finiteNumber(field(config, "angularVelocity"), 2);
  const labels = asBoolean(field(config, "labels"), true);
  const centre: Point = [width / 2, height / 2];
  const body: Point = [centre[0] + 22 * r, centre[1]];
  drawCircle(ctx, centre, 22 * r, { stroke: PALETTE.blue, width: 2 });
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

  const reach = 18 * amplitude;
  drawLine(ctx, [blockX, rowY - 24], [blockX + reach, rowY - 24], { color: red, width: 1, style: "dashed" });
  drawLine(ctx, [blockX, rowY - 24], [blockX - reach, rowY - 24], { color: red, width: 1, style: "dashed" });
  if (labels) {
    drawText(ctx, "A", blockX + reach + 6, rowY - 24, { fontSize: 12, color: red, baseline: "middle" });
    drawText(ctx, "-A", blockX - reach - 12, rowY - 24, { fontSize: 12, color: red, baseline: "middle" });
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
