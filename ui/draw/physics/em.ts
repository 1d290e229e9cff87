// Electromagnetism pictures: magnetic field lines with direction arrows, a
// solenoid with its poles, and a conductor in a magnetic field (the force on
// a current, and the current induced in a moving rod).
import { asBoolean, asList, asPoint, asRecord, asText, clampCount, drawArc, drawArrow, drawCircle, drawInsetNotice, drawLine, drawPolyline, drawRect, drawText, drawTitle, field, finiteNumber, NOTICE, PALETTE } from "../engine/core";
import type { DrawingContext, Point, RenderContext } from "../engine/core";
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
  for (let k = 0; k < turns; k++) drawPolyline(ctx, ellipsePoints([x + (length * (k + 0.5)) / turns, y], 0.32 * r, r), { color: PALETTE.ink, width: 1.25 });
  const yc = y - r - 14;
  const [from, to]: [Point, Point] = [[x + 20, yc], [x + length - 20, yc]];
  drawArrow(ctx, rightwards ? from : to, rightwards ? to : from, { color: PALETTE.red, width: 1.5 });
  drawText(ctx, "电流 I", x + length / 2, yc - 6, { fontSize: 12, color: PALETTE.red, align: "center" });
  if (showPoles) {
    const [left, right] = rightwards ? [["S", PALETTE.blue], ["N", PALETTE.red]] : [["N", PALETTE.red], ["S", PALETTE.blue]];
    const pole = { fontSize: 22, bold: true, align: "center" as const, baseline: "middle" as const };
    drawText(ctx, left[0], x - r - 16, y, { ...pole, color: left[1] });
    drawText(ctx, right[0], x + length + r + 16, y, { ...pole, color: right[1] });
  }
  drawTitle(ctx, "螺线管 (右手螺旋定则)");
}

const CURRENT_DIRECTIONS: Record<string, Point> = { up: [0, -1], down: [0, 1], left: [-1, 0], right: [1, 0] };
const CONDUCTOR_TITLES: Record<string, string> = {
  right_hand_rule: "右手定则 (安培力)",
  lorentz_force: "洛伦兹力 F = qv × B",
  electromagnetic_induction: "电磁感应 (楞次定律)",
};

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
  const dirName = asText(field(conductor, "currentDirection"));
  const dir = Object.hasOwn(CURRENT_DIRECTIONS, dirName) ? CURRENT_DIRECTIONS[dirName] : undefined;
  const at = (k: number, [dx, dy]: Point): Point => [cx + k * dx, cy + k * dy];
  if (conductor) {
    const length = finiteNumber(field(conductor, "length"), 140);
    const type = asText(field(conductor, "type"));
    if (type === "wire" || type === "rod") drawPolyline(ctx, [[cx - length / 2, cy], [cx + length / 2, cy]], { color: PALETTE.ink, width: 6, roundCaps: true });
    else drawRect(ctx, cx - length / 2, cy - length / 4, length, length / 2, { stroke: PALETTE.ink, width: 3 });
  }
  const induction = scene === "electromagnetic_induction";
  if (conductor && dir && !induction) {
    drawArrow(ctx, at(-50, dir), at(50, dir), { color: PALETTE.red, width: 2.5 });
    const [x, y] = at(60, dir);
    drawText(ctx, "I", x, y, { fontSize: 14, bold: true, color: PALETTE.red });
  }
  const across = typeof direction === "string" ? direction : undefined;
  if (conductor && dir && across) {
    const force: Point = across === "into_page" ? [dir[1], -dir[0]] : [-dir[1], dir[0]];
    drawArrow(ctx, [cx, cy], at(70, force), { color: PALETTE.green, width: 2.5 });
    const [x, y] = at(80, force);
    drawText(ctx, "F", x, y, { fontSize: 14, bold: true, color: PALETTE.green });
    if (labels) drawText(ctx, "F = IL × B", 24, 70, { fontSize: 12, color: PALETTE.green });
  }
  if (induction && conductor && direction) {
    drawArrow(ctx, [cx - 50, cy + 40], [cx + 50, cy + 40], { color: PALETTE.purple, width: 2.5 });
    drawText(ctx, "v", cx + 60, cy + 44, { fontSize: 14, bold: true, color: PALETTE.purple });
    if (across) {
      const [from, to]: [Point, Point] = across === "into_page" ? [[cx, cy + 30], [cx, cy - 50]] : [[cx, cy - 50], [cx, cy + 30]];
      drawArrow(ctx, from, to, { color: PALETTE.red, width: 2.5 });
      drawText(ctx, "感应电流 I", cx + 10, cy - 50, { fontSize: 12, color: PALETTE.red });
    }
    if (labels) drawText(ctx, "ε = BLv   (楞次定律)", 24, 88, { fontSize: 12, color: PALETTE.red });
  }
  drawTitle(ctx, CONDUCTOR_TITLES[scene]);
}

export function renderEm(config: unknown, { ctx, width, height }: RenderContext): void {
  const scene = asText(field(config, "scene"));
  if (scene === "magnetic_field") drawMagneticField(ctx, config, width, height);
  else if (scene === "solenoid") drawSolenoid(ctx, config, width, height);
  else if (Object.hasOwn(CONDUCTOR_TITLES, scene)) drawConductorScene(ctx, config, scene, width, height);
}
