// Electromagnetism pictures: magnetic field lines with direction arrows, a
// solenoid whose winding shows the current that makes its poles, and a
// conductor in a magnetic field (the force on a current by the left-hand
// rule, and the current induced in a rod moving across the field).
import { asBoolean, asList, asPoint, asRecord, asText, clampCount, drawArc, drawArrow, drawCircle, drawInsetNotice, drawLine, drawPolyline, drawRect, drawText, drawTitle, field, finiteNumber, NOTICE, PALETTE } from "../engine/core";
import type { DrawingContext, Point, RenderContext } from "../engine/core";
import { LabelLayout } from "./labelLayout";
import { fieldGrid } from "./physicsDrawing";

/** The most arrows on one field line and turns on one solenoid, whatever the config asks. */
const MAX_ARROWS = 360;
const MAX_TURNS = 500;
const ELLIPSE_SAMPLES = 72;
const deg = (angle: number) => (angle * Math.PI) / 180;

function ellipsePoints([x, y]: Point, rx: number, ry: number): Point[] {
  return Array.from({ length: ELLIPSE_SAMPLES + 1 }, (_, i) => {
    const a = (2 * Math.PI * i) / ELLIPSE_SAMPLES;
    return [x + rx * Math.cos(a), y - ry * Math.sin(a)] as Point;
  });
}

function drawFieldLine(ctx: DrawingContext, line: unknown): void {
  const centre = asPoint(field(line, "center"));
  if (!centre) return;
  const r = Math.max(0, finiteNumber(field(line, "radius"), 60));
  const density = clampCount(field(line, "density"), 0, MAX_ARROWS, 4);
  const counter = asText(field(line, "direction")) === "counterclockwise";
  const shape = asText(field(line, "shape"));
  const style = { color: PALETTE.blue, width: 1.5, headSize: 8 };
  const arrowTo = (end: Point, [dx, dy]: Point) => drawArrow(ctx, [end[0] - 12 * dx, end[1] - 12 * dy], end, style);
  if (shape === "arc") {
    drawArc(ctx, centre, r, deg(-90), deg(180), { stroke: PALETTE.blue, width: 1.5 });
    for (let j = 0; j < density; j++) {
      const b = deg(-90 + (270 * (j + 0.5)) / density);
      arrowTo([centre[0] + r * Math.cos(b), centre[1] + r * Math.sin(b)], counter ? [Math.sin(b), -Math.cos(b)] : [-Math.sin(b), Math.cos(b)]);
    }
    return;
  }
  const ry = shape === "circle" ? r : 0.45 * r;
  if (shape === "circle") drawCircle(ctx, centre, r, { stroke: PALETTE.blue, width: 1.5 });
  else drawPolyline(ctx, ellipsePoints(centre, r, ry), { color: PALETTE.blue, width: 1.5 });
  for (let j = 0; j < density; j++) {
    const a = deg((360 * (j + 0.5)) / density);
    arrowTo([centre[0] + r * Math.cos(a), centre[1] - ry * Math.sin(a)], counter ? [-Math.sin(a), -Math.cos(a)] : [Math.sin(a), Math.cos(a)]);
  }
}

function drawMagneticField(ctx: DrawingContext, config: unknown, width: number, height: number): void {
  const lines = asList(field(config, "fieldLines"));
  for (const line of lines) drawFieldLine(ctx, line);
  if (lines.length === 0) drawInsetNotice(ctx, width, height, "（无磁感线数据）", 60, NOTICE.emptyMuted);
  drawText(ctx, "⊗ 垂直纸面向里   ⊙ 垂直纸面向外", 24, height - 30, { fontSize: 12, color: PALETTE.muted });
  drawTitle(ctx, "磁感线");
}

interface Solenoid {
  at: Point;
  length: number;
  /** Never negative. */
  radius: number;
  turns: number;
  rightwards: boolean;
  showPoles: boolean;
}

/** The configured solenoid, or undefined when it lacks a position, a finite length or radius, or a turn. */
function readSolenoid(config: unknown): Solenoid | undefined {
  const record = field(config, "solenoid");
  const at = asPoint(field(record, "position"));
  const [length, radius] = [finiteNumber(field(record, "length"), Number.NaN), finiteNumber(field(record, "radius"), Number.NaN)];
  const turns = clampCount(field(record, "turns"), 0, MAX_TURNS, 0);
  if (!asRecord(record) || !at || !Number.isFinite(length) || !Number.isFinite(radius) || turns < 1) return undefined;
  return {
    at,
    length,
    radius: Math.max(0, radius),
    turns,
    rightwards: asText(field(record, "currentDirection")) === "left_to_right",
    showPoles: asBoolean(field(record, "showPoles"), true),
  };
}

function drawSolenoid(ctx: DrawingContext, config: unknown, width: number, height: number): void {
  const solenoid = readSolenoid(config);
  if (solenoid === undefined) {
    drawInsetNotice(ctx, width, height, "（无螺线管数据）", 60, NOTICE.emptyMuted);
    drawTitle(ctx, "螺线管");
    return;
  }
  const { at: [x, y], length, radius: r, turns, rightwards, showPoles } = solenoid;
  const outline = { color: PALETTE.ink, width: 2 };
  drawLine(ctx, [x, y - r], [x + length, y - r], outline);
  drawLine(ctx, [x, y + r], [x + length, y + r], outline);
  drawCircle(ctx, [x, y], r, { stroke: PALETTE.ink, width: 2 });
  drawCircle(ctx, [x + length, y], r, { stroke: PALETTE.ink, width: 2 });
  // Each turn: its back half dashed and faint, its front half solid. By the right-hand grip rule the
  // current on the front runs down when N is at the right end (the field inside points right), up otherwise.
  const pitch = length / turns;
  const arrowEvery = Math.max(1, Math.ceil(turns / 6));
  for (let k = 0; k < turns; k++) {
    const centre: Point = [x + pitch * (k + 0.5), y];
    const ring = ellipsePoints(centre, 0.32 * r, r);
    const half = ELLIPSE_SAMPLES / 2;
    const front = [...ring.slice(3 * half / 2), ...ring.slice(1, half / 2 + 1)];
    drawPolyline(ctx, ring.slice(half / 2, (3 * half) / 2 + 1), { color: PALETTE.faint, width: 1, dash: [3, 3] });
    drawPolyline(ctx, front, { color: PALETTE.ink, width: 1.25 });
    if (k % arrowEvery === 0 && r >= 8) {
      const tipX = centre[0] + 0.32 * r;
      const [from, to]: [Point, Point] = rightwards ? [[tipX, y - 6], [tipX, y + 6]] : [[tipX, y + 6], [tipX, y - 6]];
      drawArrow(ctx, from, to, { color: PALETTE.red, width: 1.5, headSize: 7 });
    }
  }
  // The leads: the current enters at one end and leaves at the other.
  const [inX, outX] = rightwards ? [x + pitch / 2, x + length - pitch / 2] : [x + length - pitch / 2, x + pitch / 2];
  drawArrow(ctx, [inX, y + r + 34], [inX, y + r], { color: PALETTE.red, width: 1.5, headSize: 8 });
  drawArrow(ctx, [outX, y + r], [outX, y + r + 34], { color: PALETTE.red, width: 1.5, headSize: 8 });
  drawText(ctx, "I", inX + 8, y + r + 30, { fontSize: 13, bold: true, color: PALETTE.red });
  drawText(ctx, "I", outX + 8, y + r + 30, { fontSize: 13, bold: true, color: PALETTE.red });
  drawText(ctx, "电流方向见线圈正面的箭头", x + length / 2, y - r - 14, { fontSize: 12, color: PALETTE.red, align: "center" });
  if (showPoles) {
    const [left, right] = rightwards ? [["S", PALETTE.blue], ["N", PALETTE.red]] : [["N", PALETTE.red], ["S", PALETTE.blue]];
    const pole = { fontSize: 22, bold: true, align: "center" as const, baseline: "middle" as const };
    // Beside the ends, but inside the canvas even for a solenoid placed at its edge.
    const inside = (px: number) => Math.min(width - 12, Math.max(12, px));
    drawText(ctx, left[0], inside(x - r - 16), y, { ...pole, color: left[1] });
    drawText(ctx, right[0], inside(x + length + r + 16), y, { ...pole, color: right[1] });
  }
  drawTitle(ctx, "螺线管 (右手螺旋定则)");
}

const CURRENT_DIRECTIONS: Record<string, Point> = { up: [0, -1], down: [0, 1], left: [-1, 0], right: [1, 0] };
const CONDUCTOR_TITLES: Record<string, string> = {
  right_hand_rule: "左手定则 (安培力 F = BIL)",
  lorentz_force: "洛伦兹力 F = qv × B",
  electromagnetic_induction: "电磁感应 (右手定则, 楞次定律)",
};

const directionOf = (value: unknown): Point | undefined => {
  const name = asText(value);
  return Object.hasOwn(CURRENT_DIRECTIONS, name) ? CURRENT_DIRECTIONS[name] : undefined;
};

/** The screen direction of a × B for a screen direction a and a field into (−1) or out of (+1) the page. */
const crossField = ([dx, dy]: Point, outOfPage: 1 | -1): Point => [-outOfPage * dy, outOfPage * dx];

type FieldDirection = "into_page" | "out_of_page" | Point;

function readField(config: unknown): FieldDirection | undefined {
  const direction = field(field(config, "magneticField"), "direction");
  if (direction === "into_page" || direction === "out_of_page") return direction;
  return asPoint(direction);
}

function drawFieldSymbols(ctx: DrawingContext, direction: FieldDirection, strength: number, labels: boolean, width: number, height: number): void {
  if (typeof direction === "string") {
    const into = direction === "into_page";
    for (const [x, y] of fieldGrid(width, height)) {
      drawCircle(ctx, [x, y], 7, { stroke: PALETTE.blue, width: 1.25 });
      if (into) {
        drawLine(ctx, [x - 4.2, y - 4.2], [x + 4.2, y + 4.2], { color: PALETTE.blue, width: 1.25 });
        drawLine(ctx, [x - 4.2, y + 4.2], [x + 4.2, y - 4.2], { color: PALETTE.blue, width: 1.25 });
      } else drawCircle(ctx, [x, y], 2.45, { fill: PALETTE.blue });
    }
    if (labels) {
      drawText(ctx, into ? "B 垂直纸面向里" : "B 垂直纸面向外", 24, height - 30, { fontSize: 12, color: PALETTE.blue });
      drawText(ctx, `B 强度: ${strength}`, 24, height - 50, { fontSize: 12, color: PALETTE.blue });
    }
    return;
  }
  const length = Math.hypot(direction[0], direction[1]);
  const scale = length > 0 && Number.isFinite(length) ? length : 1;
  const [dx, dy] = [direction[0] / scale, direction[1] / scale];
  for (let i = 0; i <= 3; i++) {
    const [x, y] = [80 + 120 * i, height / 2 + 100];
    drawArrow(ctx, [x - 30 * dx, y - 30 * dy], [x + 30 * dx, y + 30 * dy], { color: PALETTE.blue, width: 1.5 });
  }
  if (labels) drawText(ctx, "B 方向 (in plane)", 24, height - 30);
}

function drawConductorScene(ctx: DrawingContext, config: unknown, scene: string, width: number, height: number): void {
  const [cx, cy] = [width / 2, height / 2];
  const labels = asBoolean(field(config, "labels"), true);
  const direction = readField(config);
  if (direction) drawFieldSymbols(ctx, direction, finiteNumber(field(field(config, "magneticField"), "strength"), 1), labels, width, height);
  const conductor = asRecord(field(config, "conductor"));
  const induction = scene === "electromagnetic_induction";
  const configured = directionOf(field(conductor, "currentDirection"));
  // The rod lies along its current; a moving rod in induction stands across the rails (vertical) unless a current says otherwise.
  const along: Point = configured ? [Math.abs(configured[0]), Math.abs(configured[1])] : induction ? [0, 1] : [1, 0];
  // Without a configured velocity the rod moves across itself: right for an upright rod, down for a level one.
  const velocity = induction ? (directionOf(field(conductor, "velocity")) ?? [along[1], along[0]]) : undefined;
  const at = (k: number, [dx, dy]: Point): Point => [cx + k * dx, cy + k * dy];
  const layout = new LabelLayout(ctx, width, height);
  layout.block({ x: 0, y: 0, w: width, h: 96 });
  if (typeof direction === "string") for (const [x, y] of fieldGrid(width, height)) layout.block({ x: x - 8, y: y - 8, w: 16, h: 16 });
  if (conductor) {
    const length = Math.max(0, finiteNumber(field(conductor, "length"), 140));
    const type = asText(field(conductor, "type"));
    const [a, b]: [Point, Point] = [at(-length / 2, along), at(length / 2, along)];
    if (type === "wire" || type === "rod") drawPolyline(ctx, [a, b], { color: PALETTE.ink, width: 6, roundCaps: true });
    else drawRect(ctx, cx - length / 2, cy - length / 4, length, length / 2, { stroke: PALETTE.ink, width: 3 });
    layout.block({ x: Math.min(a[0], b[0]) - 4, y: Math.min(a[1], b[1]) - 4, w: Math.abs(b[0] - a[0]) + 8, h: Math.abs(b[1] - a[1]) + 8 });
  }
  const across = typeof direction === "string" ? (direction === "out_of_page" ? 1 : -1) : undefined;
  const arrowWithLabel = (from: Point, to: Point, colour: string, text: string, fontSize = 14) => {
    drawArrow(ctx, from, to, { color: colour, width: 2.5 });
    layout.blockLine(from, to);
    const [ux, uy] = [Math.sign(to[0] - from[0]), Math.sign(to[1] - from[1])];
    layout.place(text, [[to[0] + 10 * ux + 4, to[1] + 10 * uy + 4], [to[0] + 12, to[1] - 12], [to[0] - 24, to[1] + 16], [to[0] + 14, to[1] + 14]], { fontSize, bold: true, color: colour, baseline: "middle" });
  };
  // The current in the rod: the configured one, or in induction the one the motion induces.
  let current = induction ? undefined : configured;
  if (induction && conductor && velocity) {
    // The velocity arrow starts beside the rod, a little along it from the middle, clear of the current and force arrows.
    const start: Point = [cx + 50 * along[0] + 16 * velocity[0], cy + 50 * along[1] + 16 * velocity[1]];
    arrowWithLabel(start, [start[0] + 80 * velocity[0], start[1] + 80 * velocity[1]], PALETTE.purple, "v");
    // The EMF is B·L·v only for a motion across the rod in a field across the page; along the rod, or in a field in the page, there is none.
    const crossesRod = Math.abs(velocity[0] * along[1] - velocity[1] * along[0]) > 0.5;
    if (across !== undefined && crossesRod) {
      const push = crossField(velocity, across);
      const sign = push[0] * along[0] + push[1] * along[1] >= 0 ? 1 : -1;
      current = [sign * along[0], sign * along[1]];
      if (labels) drawText(ctx, "ε = BLv，感应电流方向由右手定则判定 (楞次定律：安培力阻碍运动)", 24, 88, { fontSize: 12, color: PALETTE.red });
    } else if (labels) {
      drawText(ctx, crossesRod ? "磁场与导体运动平面平行，不切割磁感线：无感应电动势" : "导体沿自身方向运动，不切割磁感线：无感应电动势", 24, 88, { fontSize: 12, color: PALETTE.red });
    }
  }
  if (conductor && current) arrowWithLabel(at(-50, current), at(50, current), PALETTE.red, induction ? "感应电流 I" : "I", induction ? 12 : 14);
  if (conductor && current && across !== undefined) {
    const force = crossField(current, across);
    const start = at(12, force);
    arrowWithLabel(start, at(70, force), PALETTE.green, "F");
    if (labels) drawText(ctx, induction ? "F = BIL (阻碍导体运动)" : "F = BIL，方向由左手定则判定", 24, 70, { fontSize: 12, color: PALETTE.green });
  }
  drawTitle(ctx, CONDUCTOR_TITLES[scene]);
}

export function renderEm(config: unknown, { ctx, width, height }: RenderContext): void {
  const scene = asText(field(config, "scene"));
  if (scene === "magnetic_field") drawMagneticField(ctx, config, width, height);
  else if (scene === "solenoid") drawSolenoid(ctx, config, width, height);
  else if (Object.hasOwn(CONDUCTOR_TITLES, scene)) drawConductorScene(ctx, config, scene, width, height);
}
