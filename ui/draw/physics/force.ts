// Free-body pictures: a scene (incline, ground, pulley, spring, pendulum),
// the objects on it and the force arrows acting on them.
import { asBoolean, asList, asPoint, asRecord, asText, drawArc, drawArrow, drawCircle, drawLine, drawPolygon, drawPolyline, drawRect, drawText, field, finiteNumber, PALETTE, tableEntry, withState } from "../engine/core";
import type { Coord2D, DrawingContext, Point, RenderContext } from "../engine/core";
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

function drawScene(ctx: DrawingContext, scene: string, objects: ForceObject[], angle: number): void {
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
      const wheel: Point = [objects.reduce((sum, o) => sum + o.point[0], 0) / objects.length, Math.min(...objects.map((o) => o.point[1])) - 80];
      drawLine(ctx, [wheel[0] - 40, wheel[1] - 14], [wheel[0] + 40, wheel[1] - 14], { color: PALETTE.ink, width: 2 });
      drawCircle(ctx, wheel, 14, { stroke: PALETTE.ink, fill: "#f9fafb", width: 1.5 });
      for (const o of objects) drawLine(ctx, o.point, [wheel[0], wheel[1] + 14], { color: PALETTE.ink, width: 1.2 });
      return;
    }
    case "spring": {
      if (!first) return;
      const wall = first[0] - 140;
      drawLine(ctx, [wall, first[1] - 30], [wall, first[1] + 30], { color: PALETTE.ink, width: 2 });
      drawHatching(ctx, "y", wall, first[1] - 30, first[1] + 30, 8, [-10, 8], HATCH);
      drawPolyline(ctx, zigzagPoints([wall, first[1]], [first[0] - HALF, first[1]], 6, 8), { color: PALETTE.ink, width: 1.5 });
      return;
    }
    case "pendulum": {
      if (!first) return;
      const pivot: Point = [first[0], first[1] - 140];
      drawLine(ctx, [pivot[0] - 40, pivot[1]], [pivot[0] + 40, pivot[1]], { color: PALETTE.ink, width: 2 });
      drawHatching(ctx, "x", pivot[1], pivot[0] - 40, pivot[0] + 40, 8, [-6, -8], HATCH);
      drawLine(ctx, pivot, first, { color: PALETTE.ink, width: 1.2 });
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

function drawForce(ctx: DrawingContext, force: unknown, objects: ForceObject[], slope: number | undefined, showComponents: boolean): void {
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
    if (showComponents) {
      drawLine(ctx, anchor, [tip[0], anchor[1]], { color: style.colour, width: 1, style: "dashed" });
      drawLine(ctx, [tip[0], anchor[1]], tip, { color: style.colour, width: 1, style: "dashed" });
    }
  }
  const fallback = type === "gravity" && target?.hasMass ? "mg" : style.label;
  drawText(ctx, asText(field(force, "label"), fallback), tip[0] + ux * 12, tip[1] + uy * 12, {
    fontSize: 13,
    color: style.colour,
    align: "center",
    baseline: "middle",
  });
}

export function renderForce(config: unknown, { ctx, coord2D }: RenderContext): void {
  const scene = asText(field(config, "scene"));
  const angle = finiteNumber(field(config, "angle"), 30);
  const objects = readObjects(config, coord2D);
  const slope = scene === "inclined_plane" && angle !== 0 ? (angle * Math.PI) / 180 : undefined;
  drawScene(ctx, scene, objects, angle);
  for (const object of objects) drawObject(ctx, object, slope);
  const showComponents = asBoolean(field(config, "showComponents"), false);
  for (const force of asList(field(config, "forces"))) drawForce(ctx, force, objects, slope, showComponents);
}
