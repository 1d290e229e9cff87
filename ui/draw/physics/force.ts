// Free-body pictures: a scene (incline, ground, pulley, spring, pendulum),
// the objects on it and the force arrows acting on them.
import { asBoolean, asList, asPoint, asRecord, asText, drawArc, drawArrow, drawCircle, drawLine, drawPolygon, drawPolyline, drawRect, drawText, field, finiteNumber, PALETTE, tableEntry, withState } from "../engine/core";
import type { Coord2D, DrawingContext, Point, RenderContext } from "../engine/core";
import { LabelLayout } from "./labelLayout";
import { drawHatching, zigzagPoints } from "./physicsDrawing";

const HATCH = { color: PALETTE.faint, width: 1 };
const HALF = 16;

const FORCE_STYLES: Record<string, { colour: string; label: string }> = {
  gravity: { colour: "#000000", label: "G" },
  normal: { colour: PALETTE.blue, label: "F_N" },
  friction: { colour: "#92400e", label: "f" },
  tension: { colour: PALETTE.red, label: "T" },
  applied: { colour: PALETTE.green, label: "F" },
  spring: { colour: PALETTE.violet, label: "F_弹" },
  custom: { colour: PALETTE.muted, label: "F" },
};

interface ForceObject {
  id: string;
  type: string;
  point: Point;
  hasMass: boolean;
}

function toPixel(position: Point, coord2D: Coord2D | undefined): Point {
  return coord2D ? coord2D.toPixel(position) : [position[0] + 80, position[1] + 80];
}

function readObjects(config: unknown, coord2D: Coord2D | undefined): ForceObject[] {
  const objects: ForceObject[] = [];
  for (const item of asList(field(config, "objects"))) {
    if (!asRecord(item)) continue;
    objects.push({
      id: asText(field(item, "id")),
      type: asText(field(item, "type"), "block"),
      point: toPixel(asPoint(field(item, "position"), [0, 0]) as Point, coord2D),
      hasMass: field(item, "mass") !== undefined,
    });
  }
  return objects;
}

/** The centre of a block resting on a slope of θ (radians) with its contact point at p. */
const restingCentre = ([x, y]: Point, theta: number): Point => [x + HALF * Math.sin(theta), y - HALF * Math.cos(theta)];

function drawGround(ctx: DrawingContext, objects: ForceObject[]): void {
  if (objects.length === 0) return;
  const xs = objects.map((o) => o.point[0]);
  const ground = Math.max(...objects.map((o) => o.point[1])) + HALF;
  const [left, right] = [Math.min(...xs) - 60, Math.max(...xs) + 60];
  drawLine(ctx, [left, ground], [right, ground], { color: PALETTE.ink, width: 1.5 });
  drawHatching(ctx, "x", ground, left, right, 10, [-8, 10], HATCH);
}

function drawIncline(ctx: DrawingContext, p: Point, angle: number): void {
  const theta = (angle * Math.PI) / 180;
  const b: Point = [p[0] + 90 * Math.cos(theta), p[1] + 90 * Math.sin(theta)];
  const a: Point = [b[0] - 260, b[1]];
  const c: Point = [a[0], a[1] - 260 * Math.tan(theta)];
  drawPolygon(ctx, [a, b, c], { fill: "#e5e7eb", stroke: PALETTE.ink, width: 1.5 });
  drawArc(ctx, b, 26, Math.PI, Math.PI + theta, { stroke: PALETTE.faint, width: 1 });
  const bisector = Math.PI + theta / 2;
  drawText(ctx, `${angle}°`, b[0] + 38 * Math.cos(bisector), b[1] + 38 * Math.sin(bisector), {
    fontSize: 12,
    color: PALETTE.faint,
    align: "center",
    baseline: "middle",
  });
}

/** A wheel of radius r at c: where the rope from p leaves it tangentially on p's side (left of c for p left of it). */
export function tangentPoint(c: Point, r: number, p: Point, side: -1 | 1): Point {
  const [dx, dy] = [p[0] - c[0], p[1] - c[1]];
  const d = Math.hypot(dx, dy);
  if (!(d > r)) return [c[0] + side * r, c[1]];
  const base = Math.atan2(dy, dx);
  const spread = Math.acos(r / d);
  const candidates = [base + spread, base - spread].map((a): Point => [c[0] + r * Math.cos(a), c[1] + r * Math.sin(a)]);
  return side < 0 ? (candidates[0][0] <= candidates[1][0] ? candidates[0] : candidates[1]) : candidates[0][0] >= candidates[1][0] ? candidates[0] : candidates[1];
}

/**
 * The pulley: a wheel above the objects, as wide as the gap between the outer
 * ones (14 to 60 px in radius), so that ropes hang straight down from its
 * sides; each rope leaves the wheel along a tangent and the rope runs over
 * the wheel's top between the outer ropes. Answers the ropes, for the labels.
 */
function drawPulley(ctx: DrawingContext, objects: ForceObject[]): [Point, Point][] {
  const xs = objects.map((o) => o.point[0]);
  const [left, right] = [Math.min(...xs), Math.max(...xs)];
  const radius = Math.min(60, Math.max(14, (right - left) / 2));
  const centreX = objects.length === 1 ? left + radius : (left + right) / 2;
  const wheel: Point = [centreX, Math.min(...objects.map((o) => o.point[1])) - 80];
  drawLine(ctx, [wheel[0], wheel[1]], [wheel[0], wheel[1] - radius - 20], { color: PALETTE.ink, width: 2 });
  drawLine(ctx, [wheel[0] - 40, wheel[1] - radius - 20], [wheel[0] + 40, wheel[1] - radius - 20], { color: PALETTE.ink, width: 2 });
  drawHatching(ctx, "x", wheel[1] - radius - 20, wheel[0] - 40, wheel[0] + 40, 8, [-6, -8], HATCH);
  drawCircle(ctx, wheel, radius, { stroke: PALETTE.ink, fill: "#f9fafb", width: 1.5 });
  drawCircle(ctx, wheel, 2.5, { fill: PALETTE.ink });
  const rope = { color: PALETTE.ink, width: 1.2 };
  const ropes: [Point, Point][] = objects.map((o) => [o.point, tangentPoint(wheel, radius, o.point, o.point[0] < wheel[0] ? -1 : 1)]);
  for (const [from, to] of ropes) drawLine(ctx, from, to, rope);
  const angles = ropes.map(([, t]) => Math.atan2(t[1] - wheel[1], t[0] - wheel[0]));
  const leftmost = ropes.reduce((best, r, i) => (r[1][0] < ropes[best][1][0] ? i : best), 0);
  const rightmost = ropes.reduce((best, r, i) => (r[1][0] > ropes[best][1][0] ? i : best), 0);
  if (objects.length === 1) {
    // A lone hanging object: the rope runs over the top and down the far side to whoever pulls it.
    const far: Point = [wheel[0] + radius, wheel[1]];
    drawArc(ctx, wheel, radius, angles[0], 2 * Math.PI, { stroke: PALETTE.ink, width: 1.2 });
    drawLine(ctx, far, [far[0], far[1] + 50], rope);
    ropes.push([far, [far[0], far[1] + 50]]);
  } else if (leftmost !== rightmost) {
    const from = angles[leftmost] < 0 ? angles[leftmost] + 2 * Math.PI : angles[leftmost];
    const to = angles[rightmost] < 0 ? angles[rightmost] + 2 * Math.PI : angles[rightmost];
    drawArc(ctx, wheel, radius, Math.min(from, 2 * Math.PI), to < from ? to + 2 * Math.PI : to, { stroke: PALETTE.ink, width: 1.2 });
  }
  return ropes;
}

function drawScene(ctx: DrawingContext, scene: string, objects: ForceObject[], angle: number, labels: LabelLayout): void {
  const first = objects[0]?.point;
  switch (scene) {
    case "inclined_plane":
      drawIncline(ctx, first ?? [200, 200], angle);
      return;
    case "horizontal":
      drawGround(ctx, objects);
      return;
    case "connected":
      drawGround(ctx, objects);
      for (let i = 1; i < objects.length; i++) drawLine(ctx, objects[i - 1].point, objects[i].point, { color: PALETTE.ink, width: 1.5 });
      return;
    case "pulley": {
      if (objects.length === 0) return;
      for (const [from, to] of drawPulley(ctx, objects)) labels.blockLine(from, to);
      return;
    }
    case "spring": {
      if (!first) return;
      const wall = first[0] - 140;
      drawLine(ctx, [wall, first[1] - 30], [wall, first[1] + 30], { color: PALETTE.ink, width: 2 });
      drawHatching(ctx, "y", wall, first[1] - 30, first[1] + 30, 8, [-10, 8], HATCH);
      drawPolyline(ctx, zigzagPoints([wall, first[1]], [first[0] - HALF, first[1]], 6, 8), { color: PALETTE.ink, width: 1.5 });
      labels.block({ x: wall - 10, y: first[1] - 30, w: first[0] - HALF - wall + 10, h: 60 });
      return;
    }
    case "pendulum": {
      if (!first) return;
      const pivot: Point = [first[0], first[1] - 140];
      drawLine(ctx, [pivot[0] - 40, pivot[1]], [pivot[0] + 40, pivot[1]], { color: PALETTE.ink, width: 2 });
      drawHatching(ctx, "x", pivot[1], pivot[0] - 40, pivot[0] + 40, 8, [-6, -8], HATCH);
      drawLine(ctx, pivot, first, { color: PALETTE.ink, width: 1.2 });
      labels.blockLine(pivot, first);
      labels.block({ x: pivot[0] - 46, y: pivot[1] - 10, w: 92, h: 12 });
      return;
    }
  }
}

function drawObject(ctx: DrawingContext, object: ForceObject, slope: number | undefined): void {
  const [x, y] = object.point;
  if (object.type === "ball") {
    drawCircle(ctx, [x, y], HALF, { stroke: PALETTE.ink, fill: "#f3f4f6", width: 1.5 });
  } else if (object.type === "cart") {
    drawRect(ctx, x - HALF, y - HALF, 2 * HALF, HALF, { stroke: PALETTE.ink, fill: "#f9fafb", width: 1.5 });
    drawCircle(ctx, [x - 8, y], 4, { stroke: PALETTE.ink, width: 1.5 });
    drawCircle(ctx, [x + 8, y], 4, { stroke: PALETTE.ink, width: 1.5 });
  } else if (slope !== undefined) {
    const [cx, cy] = restingCentre(object.point, slope);
    withState(ctx, () => {
      ctx.translate(cx, cy);
      ctx.rotate(slope);
      drawRect(ctx, -HALF, -HALF, 2 * HALF, 2 * HALF, { stroke: PALETTE.ink, fill: "#f9fafb", width: 1.5 });
    });
  } else {
    drawRect(ctx, x - HALF, y - HALF, 2 * HALF, 2 * HALF, { stroke: PALETTE.ink, fill: "#f9fafb", width: 1.5 });
  }
}

interface DrawnForce {
  label: string;
  tip: Point;
  direction: Point;
  colour: string;
}

function drawForce(ctx: DrawingContext, force: unknown, objects: ForceObject[], slope: number | undefined, showComponents: boolean, labels: LabelLayout): DrawnForce {
  const type = asText(field(force, "type"));
  const style = tableEntry(FORCE_STYLES, type) ?? FORCE_STYLES.custom;
  const target = objects.find((o) => o.id === asText(field(force, "targetId")));
  const anchor: Point = !target ? [0, 0] : target.type === "block" && slope !== undefined ? restingCentre(target.point, slope) : target.point;
  const [dx, dy] = asPoint(field(force, "direction"), [0, 0]) as Point;
  const norm = Math.hypot(dx, dy);
  const [ux, uy] = norm > 0 && Number.isFinite(norm) ? [dx / norm, -dy / norm] : [0, 0];
  const length = finiteNumber(field(force, "magnitude"), 0) * 10;
  const tip: Point = [anchor[0] + ux * length, anchor[1] + uy * length];
  if (ux !== 0 || uy !== 0) {
    drawArrow(ctx, anchor, tip, { color: style.colour, width: 2 });
    labels.blockLine(anchor, tip);
    if (showComponents) {
      drawLine(ctx, anchor, [tip[0], anchor[1]], { color: style.colour, width: 1, style: "dashed" });
      drawLine(ctx, [tip[0], anchor[1]], tip, { color: style.colour, width: 1, style: "dashed" });
    }
  }
  const fallback = type === "gravity" && target?.hasMass ? "mg" : style.label;
  return { label: asText(field(force, "label"), fallback), tip, direction: [ux, uy], colour: style.colour };
}

/** A force's label 12 px beyond its tip, else beside the tip on either side, off the drawing and other labels. */
function placeForceLabel(labels: LabelLayout, { label, tip, direction: [ux, uy], colour }: DrawnForce): void {
  const [nx, ny] = [-uy, ux];
  const anchors: Point[] = [12, 22, 40].flatMap((d) => [
    [tip[0] + ux * d, tip[1] + uy * d] as Point,
    [tip[0] + nx * d, tip[1] + ny * d] as Point,
    [tip[0] - nx * d, tip[1] - ny * d] as Point,
  ]);
  labels.place(label, [...anchors, [tip[0] + ux * 12 + nx * 20, tip[1] + uy * 12 + ny * 20], [tip[0] + ux * 12 - nx * 20, tip[1] + uy * 12 - ny * 20]], { fontSize: 13, color: colour, align: "center", baseline: "middle" });
}

export function renderForce(config: unknown, { ctx, coord2D, width, height }: RenderContext): void {
  const scene = asText(field(config, "scene"));
  const angle = finiteNumber(field(config, "angle"), 30);
  const objects = readObjects(config, coord2D);
  const slope = scene === "inclined_plane" && angle !== 0 ? (angle * Math.PI) / 180 : undefined;
  const labels = new LabelLayout(ctx, width, height);
  drawScene(ctx, scene, objects, angle, labels);
  for (const object of objects) {
    drawObject(ctx, object, slope);
    const [x, y] = object.type === "block" && slope !== undefined ? restingCentre(object.point, slope) : object.point;
    labels.block({ x: x - HALF - 2, y: y - HALF - 2, w: 2 * HALF + 4, h: 2 * HALF + 4 });
  }
  const showComponents = asBoolean(field(config, "showComponents"), false);
  const forces = asList(field(config, "forces")).map((force) => drawForce(ctx, force, objects, slope, showComponents, labels));
  for (const force of forces) placeForceLabel(labels, force);
}
