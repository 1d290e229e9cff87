// Stroke and fill primitives. Each saves the context state and restores it
// afterwards, so no style leaks out; degenerate geometry draws nothing and
// negative radii count as 0 instead of throwing.
import { withState } from "./state";
import type { DrawingContext, Point } from "./types";

const DASHED = [8, 4];
const DOTTED = [2, 4];

const radiusOf = (radius: number) => (radius > 0 ? radius : 0);

export interface LineOptions {
  color?: string;
  width?: number;
  style?: "solid" | "dashed" | "dotted";
}

export function drawLine(ctx: DrawingContext, from: Point, to: Point, options: LineOptions = {}): void {
  withState(ctx, () => {
    ctx.strokeStyle = options.color ?? "#000000";
    ctx.lineWidth = options.width ?? 1.5;
    ctx.lineCap = "butt";
    ctx.setLineDash(options.style === "dashed" ? DASHED : options.style === "dotted" ? DOTTED : []);
    ctx.beginPath();
    ctx.moveTo(from[0], from[1]);
    ctx.lineTo(to[0], to[1]);
    ctx.stroke();
  });
}

export interface ArrowOptions {
  color?: string;
  width?: number;
  headSize?: number;
  dashed?: boolean;
}

/** The unit vector from a to b and the distance, or undefined for a zero (or unusable) length. */
function direction(from: Point, to: Point): { ux: number; uy: number; length: number } | undefined {
  const dx = to[0] - from[0];
  const dy = to[1] - from[1];
  const length = Math.hypot(dx, dy);
  if (!(length > 0) || !Number.isFinite(length)) return undefined;
  return { ux: dx / length, uy: dy / length, length };
}

/** A filled triangle with its tip at `tip`, pointing along (ux, uy). */
function fillHead(ctx: DrawingContext, tip: Point, ux: number, uy: number, length: number): void {
  const baseX = tip[0] - ux * length;
  const baseY = tip[1] - uy * length;
  const half = length / 2;
  ctx.beginPath();
  ctx.moveTo(tip[0], tip[1]);
  ctx.lineTo(baseX - uy * half, baseY + ux * half);
  ctx.lineTo(baseX + uy * half, baseY - ux * half);
  ctx.closePath();
  ctx.fill();
}

export function drawArrow(ctx: DrawingContext, from: Point, to: Point, options: ArrowOptions = {}): void {
  const along = direction(from, to);
  if (!along) return;
  const { ux, uy } = along;
  const head = options.headSize ?? 10;
  const color = options.color ?? "#000000";
  withState(ctx, () => {
    ctx.strokeStyle = color;
    ctx.fillStyle = color;
    ctx.lineWidth = options.width ?? 1.5;
    ctx.lineCap = "round";
    ctx.setLineDash(options.dashed ? DASHED : []);
    ctx.beginPath();
    ctx.moveTo(from[0], from[1]);
    ctx.lineTo(to[0] - ux * head, to[1] - uy * head);
    ctx.stroke();
    ctx.setLineDash([]);
    fillHead(ctx, to, ux, uy, head);
  });
}

export interface DoubleArrowOptions {
  color?: string;
  width?: number;
  headLength?: number;
}

export function drawDoubleArrow(ctx: DrawingContext, a: Point, b: Point, options: DoubleArrowOptions = {}): void {
  const along = direction(a, b);
  if (!along) return;
  const { ux, uy } = along;
  const head = options.headLength ?? 10;
  const color = options.color ?? "#1f2937";
  withState(ctx, () => {
    ctx.strokeStyle = color;
    ctx.fillStyle = color;
    ctx.lineWidth = options.width ?? 1.5;
    ctx.setLineDash([]);
    ctx.beginPath();
    ctx.moveTo(a[0] + ux * head, a[1] + uy * head);
    ctx.lineTo(b[0] - ux * head, b[1] - uy * head);
    ctx.stroke();
    fillHead(ctx, b, ux, uy, head);
    fillHead(ctx, a, -ux, -uy, head);
  });
}

export interface ShapeOptions {
  stroke?: string;
  fill?: string;
  width?: number;
  dashed?: boolean;
}

function fillThenStroke(ctx: DrawingContext, options: ShapeOptions): void {
  if (options.fill !== undefined) {
    ctx.fillStyle = options.fill;
    ctx.fill();
  }
  if (options.stroke !== undefined) {
    ctx.strokeStyle = options.stroke;
    ctx.lineWidth = options.width ?? 1.5;
    ctx.setLineDash(options.dashed ? DASHED : []);
    ctx.stroke();
  }
}

export function drawArc(
  ctx: DrawingContext,
  centre: Point,
  radius: number,
  startAngle: number,
  endAngle: number,
  options: ShapeOptions = {},
): void {
  withState(ctx, () => {
    ctx.beginPath();
    ctx.arc(centre[0], centre[1], radiusOf(radius), startAngle, endAngle);
    fillThenStroke(ctx, options);
  });
}

export function drawCircle(ctx: DrawingContext, centre: Point, radius: number, options: ShapeOptions = {}): void {
  drawArc(ctx, centre, radius, 0, Math.PI * 2, options);
}

export function drawRect(ctx: DrawingContext, x: number, y: number, w: number, h: number, options: ShapeOptions = {}): void {
  withState(ctx, () => {
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    fillThenStroke(ctx, options);
  });
}

export interface PolygonOptions {
  fill?: string;
  stroke?: string;
  width?: number;
}

export function drawPolygon(ctx: DrawingContext, points: readonly Point[], options: PolygonOptions = {}): void {
  if (points.length < 2) return;
  withState(ctx, () => {
    ctx.beginPath();
    ctx.moveTo(points[0][0], points[0][1]);
    for (const [x, y] of points.slice(1)) ctx.lineTo(x, y);
    ctx.closePath();
    ctx.fillStyle = options.fill ?? "#1f2937";
    ctx.fill();
    if (options.stroke !== undefined) {
      ctx.strokeStyle = options.stroke;
      ctx.lineWidth = options.width ?? 1.5;
      ctx.lineJoin = "round";
      ctx.stroke();
    }
  });
}

export interface RegularPolygonOptions {
  color?: string;
  width?: number;
  fill?: string;
  rotation?: number;
}

/** The vertices of a regular polygon; the side count is rounded and held to 3..20. */
export function regularPolygonPoints(centre: Point, radius: number, sides: number, rotation = -Math.PI / 2): Point[] {
  const count = Number.isFinite(sides) ? Math.min(20, Math.max(3, Math.round(sides))) : 3;
  const r = radiusOf(radius);
  return Array.from({ length: count }, (_, k) => {
    const angle = rotation + (2 * Math.PI * k) / count;
    return [centre[0] + r * Math.cos(angle), centre[1] + r * Math.sin(angle)] as Point;
  });
}

export function drawRegularPolygon(
  ctx: DrawingContext,
  centre: Point,
  radius: number,
  sides: number,
  options: RegularPolygonOptions = {},
): void {
  const points = regularPolygonPoints(centre, radius, sides, options.rotation ?? -Math.PI / 2);
  withState(ctx, () => {
    ctx.beginPath();
    ctx.moveTo(points[0][0], points[0][1]);
    for (const [x, y] of points.slice(1)) ctx.lineTo(x, y);
    ctx.closePath();
    if (options.fill !== undefined) {
      ctx.fillStyle = options.fill;
      ctx.fill();
    }
    ctx.strokeStyle = options.color ?? "#1f2937";
    ctx.lineWidth = options.width ?? 1.5;
    ctx.lineJoin = "round";
    ctx.stroke();
  });
}

export interface SplineOptions {
  color?: string;
  width?: number;
  tension?: number;
  closed?: boolean;
}

/** Adds a cardinal spline through every point to the current path. */
export function traceSpline(ctx: DrawingContext, points: readonly Point[], tension = 0.5, closed = false): void {
  const n = points.length;
  if (n < 2) return;
  const at = (i: number): Point => (closed ? points[((i % n) + n) % n] : points[Math.min(n - 1, Math.max(0, i))]);
  const t = tension / 3;
  ctx.moveTo(points[0][0], points[0][1]);
  const segments = closed ? n : n - 1;
  for (let i = 0; i < segments; i++) {
    const [p0, p1, p2, p3] = [at(i - 1), at(i), at(i + 1), at(i + 2)];
    ctx.bezierCurveTo(
      p1[0] + (p2[0] - p0[0]) * t,
      p1[1] + (p2[1] - p0[1]) * t,
      p2[0] - (p3[0] - p1[0]) * t,
      p2[1] - (p3[1] - p1[1]) * t,
      p2[0],
      p2[1],
    );
  }
  if (closed) ctx.closePath();
}

export function drawSpline(ctx: DrawingContext, points: readonly Point[], options: SplineOptions = {}): void {
  if (points.length < 2) return;
  withState(ctx, () => {
    ctx.strokeStyle = options.color ?? "#1f2937";
    ctx.lineWidth = options.width ?? 1.5;
    ctx.lineCap = "round";
    ctx.lineJoin = "round";
    ctx.setLineDash([]);
    ctx.beginPath();
    traceSpline(ctx, points, options.tension ?? 0.5, options.closed === true);
    ctx.stroke();
  });
}

export interface CurveOptions {
  color?: string;
  width?: number;
  dash?: number[];
}

/** A quadratic curve when `control` is one point, a cubic one when it is a pair of points. */
export function drawCurve(
  ctx: DrawingContext,
  from: Point,
  control: Point | readonly [Point, Point],
  to: Point,
  options: CurveOptions = {},
): void {
  withState(ctx, () => {
    ctx.strokeStyle = options.color ?? "#1f2937";
    ctx.lineWidth = options.width ?? 1.5;
    ctx.lineCap = "round";
    ctx.setLineDash(options.dash ?? []);
    ctx.beginPath();
    ctx.moveTo(from[0], from[1]);
    if (Array.isArray(control[0])) {
      const [c1, c2] = control as readonly [Point, Point];
      ctx.bezierCurveTo(c1[0], c1[1], c2[0], c2[1], to[0], to[1]);
    } else {
      const c = control as Point;
      ctx.quadraticCurveTo(c[0], c[1], to[0], to[1]);
    }
    ctx.stroke();
  });
}
