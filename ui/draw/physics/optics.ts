// Optics pictures: plane-mirror reflection, refraction at an interface, and
// the ray diagrams of thin lenses and spherical mirrors with the image found
// from 1/u + 1/v = 1/f. Greek letters are written out ("θ") because the
// text markup only converts whole words.
import { asBoolean, asText, clampCount, drawArc, drawArrow, drawCircle, drawLine, drawRect, drawSubtitle, drawText, drawTitle, field, finiteNumber, PALETTE } from "../engine/core";
import type { DrawingContext, Point, RenderContext } from "../engine/core";
import { drawHatching } from "./physicsDrawing";

const UNIT = 18;
/** The three principal rays and the image each take their own accent. */
const RAY_1 = PALETTE.red;
const RAY_2 = PALETTE.blue;
const RAY_3 = PALETTE.purple;
const IMAGE = PALETTE.green;
const NORMAL = PALETTE.faint;
const LENS = "#0ea5e9";
const deg = (angle: number) => (angle * Math.PI) / 180;
const label = (ctx: DrawingContext, text: string, x: number, y: number, color: string) => drawText(ctx, text, x, y, { fontSize: 12, color });

function drawReflection(ctx: DrawingContext, width: number, height: number): void {
  const [cx, cy] = [width / 2, height / 2];
  const [top, bottom] = [Math.max(40, cy - 140), Math.min(height - 40, cy + 140)];
  drawLine(ctx, [cx, top], [cx, bottom], { color: PALETTE.ink, width: 2 });
  drawHatching(ctx, "y", cx, top, bottom, 12, [10, 10], { color: PALETTE.ink, width: 1 });
  drawLine(ctx, [cx - 130, cy], [cx + 60, cy], { color: NORMAL, style: "dashed" });
  label(ctx, "法线", cx + 65, cy, NORMAL);
  const incident: Point = [cx - 150 * Math.cos(deg(35)), cy - 150 * Math.sin(deg(35))];
  drawArrow(ctx, incident, [cx, cy], { color: RAY_1, width: 2 });
  label(ctx, "入射光", incident[0] - 10, incident[1] - 8, RAY_1);
  drawArrow(ctx, [cx, cy], [incident[0], 2 * cy - incident[1]], { color: RAY_2, width: 2 });
  label(ctx, "反射光", incident[0] - 10, 2 * cy - (incident[1] - 8), RAY_2);
  drawArc(ctx, [cx, cy], 30, deg(180), deg(215), { stroke: RAY_1, width: 1.5 });
  drawArc(ctx, [cx, cy], 30, deg(145), deg(180), { stroke: RAY_2, width: 1.5 });
  label(ctx, "θ", cx - 50, cy - 18, RAY_1);
  label(ctx, "θ", cx - 50, cy + 18, RAY_2);
  drawTitle(ctx, "平面镜反射");
  drawSubtitle(ctx, "反射定律：入射角 = 反射角");
}

function drawRefraction(ctx: DrawingContext, width: number, height: number): void {
  const [cx, cy] = [width / 2, height / 2];
  drawRect(ctx, 40, cy, width - 80, height - cy - 40, { fill: "rgba(37, 99, 235, 0.06)" });
  drawLine(ctx, [40, cy], [width - 40, cy], { color: PALETTE.ink, width: 2 });
  label(ctx, "介质 1 (空气)", 50, cy - 12, PALETTE.muted);
  label(ctx, "介质 2 (水/玻璃)", 50, cy + 18, PALETTE.muted);
  drawLine(ctx, [cx, cy - 130], [cx, cy + 130], { color: NORMAL, style: "dashed" });
  drawText(ctx, "法线", cx + 6, cy - 130, { fontSize: 12 });
  const incident: Point = [cx - 150 * Math.sin(deg(50)), cy - 150 * Math.cos(deg(50))];
  const refracted: Point = [cx + 150 * Math.sin(deg(31)), cy + 150 * Math.cos(deg(31))];
  drawArrow(ctx, incident, [cx, cy], { color: RAY_1, width: 2 });
  label(ctx, "入射光", incident[0] - 36, incident[1] + 6, RAY_1);
  drawArrow(ctx, [cx, cy], refracted, { color: RAY_2, width: 2 });
  label(ctx, "折射光", refracted[0] + 6, refracted[1] + 4, RAY_2);
  drawArc(ctx, [cx, cy], 34, deg(-140), deg(-90), { stroke: RAY_1, width: 1.5 });
  drawArc(ctx, [cx, cy], 34, deg(59), deg(90), { stroke: RAY_2, width: 1.5 });
  label(ctx, "θ_1", cx - 56, cy - 60, RAY_1);
  label(ctx, "θ_2", cx + 36, cy + 50, RAY_2);
  drawTitle(ctx, "光的折射");
  drawSubtitle(ctx, "n_1 sin θ_1 = n_2 sin θ_2");
}

/** The point at x on the line through a and b, or undefined when the line is vertical or the numbers overflow. */
function onLine(a: Point, b: Point, x: number): Point | undefined {
  const y = a[1] + ((b[1] - a[1]) * (x - a[0])) / (b[0] - a[0]);
  return Number.isFinite(y) ? [x, y] : undefined;
}

function segment(ctx: DrawingContext, from: Point | undefined, to: Point | undefined, color: string, dashed = false): void {
  if (!from || !to) return;
  drawLine(ctx, from, to, { color, width: dashed ? 1 : 1.5, style: dashed ? "dashed" : "solid" });
}

interface ImagingSetup {
  cx: number;
  cy: number;
  width: number;
  /** Signed focal length, object distance and object height, in px. */
  focal: number;
  u: number;
  h: number;
  tip: Point;
}

export interface OpticsImage {
  x: number;
  tipY: number;
  virtual: boolean;
}

/**
 * Where the image of an object u px in front of a lens or mirror of signed
 * focal length F px stands: v = uF / (u − F), m = −v / u. `side` is +1 when
 * a positive v lies on the far side (lenses) and −1 when it lies in front
 * (mirrors). An object at the focal point has its image at infinity: none.
 */
export function opticsImage(cx: number, cy: number, focal: number, u: number, h: number, side: 1 | -1): OpticsImage | undefined {
  const v = (u * focal) / (u - focal);
  const m = -v / u;
  const height = Math.abs(m) * h;
  if (!Number.isFinite(v) || !Number.isFinite(height)) return undefined;
  return { x: cx + side * v, tipY: m < 0 ? cy + height : cy - height, virtual: v < 0 };
}

function drawImage(ctx: DrawingContext, cy: number, image: OpticsImage): void {
  const { x, tipY, virtual } = image;
  drawLine(ctx, [x, cy], [x, tipY], { color: IMAGE, width: 2, style: virtual ? "dashed" : "solid" });
  drawArrow(ctx, [x, tipY - 9 * Math.sign(tipY - cy)], [x, tipY], { color: IMAGE, width: 2, headSize: 8 });
  label(ctx, virtual ? "虚像" : "实像", x + 10, tipY, IMAGE);
}

function drawPoint(ctx: DrawingContext, at: Point, name: string): void {
  drawCircle(ctx, at, 3, { fill: PALETTE.muted });
  drawText(ctx, name, at[0], at[1] + 14, { fontSize: 12, color: PALETTE.muted, align: "center" });
}

function drawObject(ctx: DrawingContext, { cx, cy, u, tip }: ImagingSetup): void {
  drawArrow(ctx, [cx - u, cy], tip, { color: PALETTE.ink, width: 2, headSize: 9 });
  label(ctx, "物", tip[0] - 18, tip[1], PALETTE.ink);
}

function drawLensRays(ctx: DrawingContext, setup: ImagingSetup, rays: number, virtual: boolean): void {
  const { cx, cy, width, focal, h, tip } = setup;
  const [left, right] = [40, width - 40];
  if (rays >= 1) {
    const p1: Point = [cx, cy - h];
    const through: Point = [cx + focal, cy];
    segment(ctx, tip, p1, RAY_1);
    segment(ctx, p1, onLine(p1, through, right), RAY_1);
    if (virtual) segment(ctx, p1, onLine(p1, through, left), RAY_1, true);
  }
  if (rays >= 2) segment(ctx, tip, onLine(tip, [cx, cy], right), RAY_2);
  if (rays >= 3) {
    const p3 = onLine(tip, [cx - focal, cy], cx);
    segment(ctx, tip, p3, RAY_3);
    if (p3) {
      segment(ctx, p3, [right, p3[1]], RAY_3);
      if (virtual) segment(ctx, p3, [left, p3[1]], RAY_3, true);
    }
  }
}

function drawMirrorRays(ctx: DrawingContext, setup: ImagingSetup, rays: number, virtual: boolean): void {
  const { cx, cy, width, focal, h, tip } = setup;
  const [left, right] = [40, width - 40];
  const focus: Point = [cx - focal, cy];
  if (rays >= 1) {
    const p: Point = [cx, cy - h];
    segment(ctx, tip, p, RAY_1);
    segment(ctx, p, onLine(p, focus, left), RAY_1);
    if (virtual) segment(ctx, p, onLine(p, focus, right), RAY_1, true);
  }
  if (rays >= 2) {
    const p2 = onLine(tip, focus, cx);
    segment(ctx, tip, p2, RAY_2);
    if (p2) {
      segment(ctx, p2, [left, p2[1]], RAY_2);
      if (virtual) segment(ctx, p2, [right, p2[1]], RAY_2, true);
    }
  }
  if (rays >= 3) segment(ctx, tip, onLine(tip, [cx - 2 * focal, cy], cx), RAY_3);
}

const IMAGING_TITLES: Record<string, string> = {
  convex_lens: "凸透镜成像",
  concave_lens: "凹透镜成像",
  concave_mirror: "凹面镜成像",
  convex_mirror: "凸面镜成像",
};

function drawImaging(ctx: DrawingContext, config: unknown, scene: string, width: number, height: number): void {
  const [cx, cy] = [width / 2, height / 2];
  const units = finiteNumber(field(config, "lensFocalLength"), 6);
  const signed = scene === "convex_lens" || scene === "concave_mirror" ? units : -units;
  const objectUnits = finiteNumber(field(config, "objectPosition"), 10);
  const [focal, u, h] = [signed * UNIT, objectUnits * UNIT, finiteNumber(field(config, "objectHeight"), 4) * UNIT];
  const setup: ImagingSetup = { cx, cy, width, focal, u, h, tip: [cx - u, cy - h] };
  const rays = clampCount(field(config, "showRays"), 0, 3, 3);
  const isLens = scene.endsWith("_lens");
  drawLine(ctx, [40, cy], [width - 40, cy], { color: PALETTE.muted, style: "dashed" });
  if (isLens) {
    drawLine(ctx, [cx, cy - 100], [cx, cy + 100], { color: LENS, width: 2 });
    const reach = scene === "convex_lens" ? 88 : 112;
    drawArrow(ctx, [cx, cy - reach], [cx, cy - 100], { color: LENS, width: 2, headSize: 8 });
    drawArrow(ctx, [cx, cy + reach], [cx, cy + 100], { color: LENS, width: 2, headSize: 8 });
    const f = Math.abs(focal);
    drawPoint(ctx, [cx - f, cy], "F");
    drawPoint(ctx, [cx + f, cy], "F'");
    label(ctx, "O", cx + 6, cy - 6, PALETTE.muted);
  } else {
    const [centre, start] = scene === "concave_mirror" ? [cx - 220, 0] : [cx + 220, Math.PI];
    drawArc(ctx, [centre, cy], 220, start - 0.45, start + 0.45, { stroke: PALETTE.ink, width: 2.5 });
    for (let k = -3; k <= 3; k++) drawLine(ctx, [cx + 2, cy + 26 * k], [cx + 10, cy + 26 * k + 8], { color: PALETTE.ink, width: 1 });
    drawPoint(ctx, [cx - focal, cy], "F");
    drawPoint(ctx, [cx - 2 * focal, cy], "C");
  }
  drawObject(ctx, setup);
  const image = opticsImage(cx, cy, focal, u, h, isLens ? 1 : -1);
  const virtual = image?.virtual ?? false;
  if (isLens) drawLensRays(ctx, setup, rays, virtual);
  else drawMirrorRays(ctx, setup, rays, virtual);
  if (image && asBoolean(field(config, "showImage"), true)) drawImage(ctx, cy, image);
  drawTitle(ctx, IMAGING_TITLES[scene]);
  drawSubtitle(ctx, `f = ${signed} 单位, u = ${objectUnits} 单位`);
}

export function renderOptics(config: unknown, { ctx, width, height }: RenderContext): void {
  const scene = asText(field(config, "scene"));
  if (scene === "reflection") drawReflection(ctx, width, height);
  else if (scene === "refraction") drawRefraction(ctx, width, height);
  else if (Object.hasOwn(IMAGING_TITLES, scene)) drawImaging(ctx, config, scene, width, height);
}
