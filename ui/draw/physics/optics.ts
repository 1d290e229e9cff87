// Optics pictures: plane-mirror reflection, refraction at an interface, and
// the ray diagrams of thin lenses and spherical mirrors with the image found
// from 1/u + 1/v = 1/f. Refraction follows Snell's law for the configured
// indices, with total internal reflection past the critical angle. Greek
// letters are written out ("θ") because the text markup only converts whole
// words.
import { asBoolean, asText, clampCount, clampNumber, drawMessageLines, drawArc, drawArrow, drawCircle, drawLine, drawRect, drawSubtitle, drawText, drawTitle, field, finiteNumber, PALETTE } from "../engine/core";
import type { DrawingContext, Point, RenderContext } from "../engine/core";
import { LabelLayout } from "./labelLayout";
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

/** The angle of incidence in degrees from the normal, held between 0 and 89. */
const incidentAngleOf = (config: unknown, fallback: number) => clampNumber(field(config, "incidentAngle"), 0, 89, fallback);
const angleText = (angle: number) => `${Number.isInteger(angle) ? angle : angle.toFixed(1)}°`;
const indexText = (n: number) => String(Math.round(n * 1000) / 1000);

function drawReflection(ctx: DrawingContext, config: unknown, width: number, height: number): void {
  const [cx, cy] = [width / 2, height / 2];
  const angle = incidentAngleOf(config, 35);
  const [top, bottom] = [Math.max(40, cy - 140), Math.min(height - 40, cy + 140)];
  const labels = new LabelLayout(ctx, width, height);
  labels.block({ x: 0, y: 0, w: width, h: 56 });
  drawLine(ctx, [cx, top], [cx, bottom], { color: PALETTE.ink, width: 2 });
  drawHatching(ctx, "y", cx, top, bottom, 12, [10, 10], { color: PALETTE.ink, width: 1 });
  labels.block({ x: cx - 1, y: top, w: 12, h: bottom - top + 10 });
  drawLine(ctx, [cx - 130, cy], [cx + 60, cy], { color: NORMAL, style: "dashed" });
  labels.blockLine([cx - 130, cy], [cx + 60, cy]);
  labels.place("法线", [[cx + 65, cy]], { fontSize: 12, color: NORMAL });
  const [dx, dy] = [150 * Math.cos(deg(angle)), 150 * Math.sin(deg(angle))];
  const incident: Point = [cx - dx, cy - dy];
  const reflected: Point = [cx - dx, cy + dy];
  drawArrow(ctx, incident, [cx, cy], { color: RAY_1, width: 2 });
  drawArrow(ctx, [cx, cy], reflected, { color: RAY_2, width: 2 });
  labels.blockLine(incident, [cx, cy]);
  labels.blockLine([cx, cy], reflected);
  drawArc(ctx, [cx, cy], 30, deg(180), deg(180 + angle), { stroke: RAY_1, width: 1.5 });
  drawArc(ctx, [cx, cy], 30, deg(180 - angle), deg(180), { stroke: RAY_2, width: 1.5 });
  labels.place("入射光", [[incident[0] - 10, incident[1] - 8], [incident[0] - 50, incident[1] + 4]], { fontSize: 12, color: RAY_1 });
  labels.place("反射光", [[reflected[0] - 10, reflected[1] + 16], [reflected[0] - 50, reflected[1] + 4]], { fontSize: 12, color: RAY_2 });
  const half = deg(angle / 2);
  labels.place(`i = ${angleText(angle)}`, [[cx - 50 * Math.cos(half), cy - 50 * Math.sin(half) - 6], [cx - 70, cy - 12]], { fontSize: 12, color: RAY_1, align: "right", baseline: "middle" });
  labels.place(`r = ${angleText(angle)}`, [[cx - 50 * Math.cos(half), cy + 50 * Math.sin(half) + 6], [cx - 70, cy + 12]], { fontSize: 12, color: RAY_2, align: "right", baseline: "middle" });
  drawTitle(ctx, "平面镜反射");
  drawSubtitle(ctx, "反射定律：入射角 = 反射角");
}

/** What happens to a ray at an interface by Snell's law: the refracted angle in degrees, or total reflection. */
export interface InterfaceOutcome {
  refractedAngle?: number;
  /** The critical angle in degrees when light passes into a lower index, else undefined. */
  criticalAngle?: number;
  totalReflection: boolean;
}

export function refractionAt(incidentAngle: number, n1: number, n2: number): InterfaceOutcome {
  const criticalAngle = n1 > n2 ? (Math.asin(n2 / n1) * 180) / Math.PI : undefined;
  const sine = (n1 / n2) * Math.sin(deg(incidentAngle));
  if (sine > 1) return { criticalAngle, totalReflection: true };
  return { refractedAngle: (Math.asin(sine) * 180) / Math.PI, criticalAngle, totalReflection: false };
}

function mediumText(config: unknown, which: 1 | 2, n: number, given: boolean): string {
  const fallback = given ? "" : which === 1 ? "空气" : "水/玻璃";
  const name = asText(field(config, `medium${which}`), fallback);
  return given ? `介质 ${which}${name ? ` (${name})` : ""}  n_${which} = ${indexText(n)}` : `介质 ${which} (${name})`;
}

function drawRefraction(ctx: DrawingContext, config: unknown, width: number, height: number): void {
  const [cx, cy] = [width / 2, height / 2];
  const angle = incidentAngleOf(config, 50);
  const given = field(config, "n1") !== undefined || field(config, "n2") !== undefined;
  const [n1, n2] = [clampNumber(field(config, "n1"), 1, 5, 1), clampNumber(field(config, "n2"), 1, 5, 1.5)];
  const outcome = refractionAt(angle, n1, n2);
  const labels = new LabelLayout(ctx, width, height);
  labels.block({ x: 0, y: 0, w: width, h: 56 });
  drawRect(ctx, 40, cy, width - 80, height - cy - 40, { fill: n2 >= n1 ? "rgba(37, 99, 235, 0.06)" : "rgba(37, 99, 235, 0.02)" });
  if (n1 > n2) drawRect(ctx, 40, 60, width - 80, cy - 60, { fill: "rgba(37, 99, 235, 0.06)" });
  drawLine(ctx, [40, cy], [width - 40, cy], { color: PALETTE.ink, width: 2 });
  labels.blockLine([40, cy], [width - 40, cy]);
  drawLine(ctx, [cx, cy - 130], [cx, cy + 130], { color: NORMAL, style: "dashed" });
  labels.blockLine([cx, cy - 130], [cx, cy + 130]);
  const [dx, dy] = [150 * Math.sin(deg(angle)), 150 * Math.cos(deg(angle))];
  const incident: Point = [cx - dx, cy - dy];
  drawArrow(ctx, incident, [cx, cy], { color: RAY_1, width: 2 });
  labels.blockLine(incident, [cx, cy]);
  drawArc(ctx, [cx, cy], 34, deg(-90 - angle), deg(-90), { stroke: RAY_1, width: 1.5 });
  let outgoing: { end: Point; text: string; colour: string; angleLabel: string };
  if (outcome.refractedAngle !== undefined) {
    const refracted = outcome.refractedAngle;
    const end: Point = [cx + 150 * Math.sin(deg(refracted)), cy + 150 * Math.cos(deg(refracted))];
    drawArrow(ctx, [cx, cy], end, { color: RAY_2, width: 2 });
    drawArc(ctx, [cx, cy], 34, deg(90 - refracted), deg(90), { stroke: RAY_2, width: 1.5 });
    outgoing = { end, text: "折射光", colour: RAY_2, angleLabel: `θ_2 = ${angleText(Math.round(refracted * 10) / 10)}` };
  } else {
    // Past the critical angle nothing enters the second medium: the whole ray is reflected at the incident angle.
    const end: Point = [cx + dx, cy - dy];
    drawArrow(ctx, [cx, cy], end, { color: RAY_2, width: 2 });
    drawArc(ctx, [cx, cy], 34, deg(-90), deg(-90 + angle), { stroke: RAY_2, width: 1.5 });
    outgoing = { end, text: "全反射光", colour: RAY_2, angleLabel: `θ' = ${angleText(angle)}` };
  }
  labels.blockLine([cx, cy], outgoing.end);
  labels.place("法线", [[cx + 6, cy - 130], [cx - 36, cy - 130], [cx + 6, cy + 140]], { fontSize: 12 });
  labels.place(mediumText(config, 1, n1, given), [[50, cy - 12], [50, cy - 32]], { fontSize: 12, color: PALETTE.muted });
  labels.place(mediumText(config, 2, n2, given), [[50, cy + 18], [50, cy + 38]], { fontSize: 12, color: PALETTE.muted });
  labels.place("入射光", [[incident[0] - 36, incident[1] + 6], [incident[0] - 50, incident[1] - 8], [incident[0] + 8, incident[1] - 8]], { fontSize: 12, color: RAY_1 });
  labels.place(outgoing.text, [[outgoing.end[0] + 6, outgoing.end[1] + 4], [outgoing.end[0] + 6, outgoing.end[1] - 8], [outgoing.end[0] - 60, outgoing.end[1] + 14]], { fontSize: 12, color: outgoing.colour });
  const near = (a: number, r: number): Point => [cx + r * Math.sin(deg(a)), cy + r * Math.cos(deg(a))];
  const incidentMid = deg(angle / 2);
  labels.place(`θ_1 = ${angleText(angle)}`, [[cx - 54 * Math.sin(incidentMid) - 6, cy - 54 * Math.cos(incidentMid)], [cx - 70, cy - 30], [cx - 120, cy - 30]], { fontSize: 12, color: RAY_1, align: "right", baseline: "middle" });
  const outgoingAnchor = outcome.refractedAngle !== undefined ? near(outcome.refractedAngle / 2, 54) : ([cx + 54 * Math.sin(incidentMid), cy - 54 * Math.cos(incidentMid)] as Point);
  labels.place(outgoing.angleLabel, [[outgoingAnchor[0] + 6, outgoingAnchor[1]], [cx + 40, outgoingAnchor[1] + 20], [cx + 70, outgoingAnchor[1]]], { fontSize: 12, color: outgoing.colour, baseline: "middle" });
  drawTitle(ctx, outcome.totalReflection ? "光的全反射" : "光的折射");
  const critical = outcome.criticalAngle === undefined ? "" : `，临界角 C = ${angleText(Math.round(outcome.criticalAngle * 10) / 10)} (sin C = n_2/n_1)`;
  drawSubtitle(ctx, `n_1 sin θ_1 = n_2 sin θ_2${critical}`);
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

/** The image arrow; its label beside the tip, kept inside the canvas and off the title. */
function drawImage(ctx: DrawingContext, cy: number, image: OpticsImage, width: number, height: number): void {
  const { x, tipY, virtual } = image;
  drawLine(ctx, [x, cy], [x, tipY], { color: IMAGE, width: 2, style: virtual ? "dashed" : "solid" });
  drawArrow(ctx, [x, tipY - 9 * Math.sign(tipY - cy)], [x, tipY], { color: IMAGE, width: 2, headSize: 8 });
  const layout = new LabelLayout(ctx, width, height);
  layout.block({ x: 0, y: 0, w: width, h: 56 });
  const side = tipY < cy ? 1 : -1;
  layout.place(virtual ? "虚像" : "实像", [[x + 10, tipY], [x + 10, Math.max(70, Math.min(height - 10, tipY))], [x + 10, cy - side * 20]], { fontSize: 12, color: IMAGE });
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

/** A spherical mirror: its vertex on the axis and its centre of curvature C at 2F from it. */
interface Mirror {
  centre: Point;
  radius: number;
  vertex: Point;
}

/** Where the line through a and b meets the mirror's sphere nearest the vertex, or the vertex plane when it misses. */
function hitMirror(mirror: Mirror, a: Point, b: Point): Point | undefined {
  const [dx, dy] = [b[0] - a[0], b[1] - a[1]];
  const [fx, fy] = [a[0] - mirror.centre[0], a[1] - mirror.centre[1]];
  const [qa, qb, qc] = [dx * dx + dy * dy, 2 * (fx * dx + fy * dy), fx * fx + fy * fy - mirror.radius ** 2];
  const disc = qb * qb - 4 * qa * qc;
  if (!(qa > 0) || disc < 0) return onLine(a, b, mirror.vertex[0]);
  const hits = [(-qb - Math.sqrt(disc)) / (2 * qa), (-qb + Math.sqrt(disc)) / (2 * qa)].map((t): Point => [a[0] + t * dx, a[1] + t * dy]);
  const distance = (p: Point) => Math.hypot(p[0] - mirror.vertex[0], p[1] - mirror.vertex[1]);
  return distance(hits[0]) <= distance(hits[1]) ? hits[0] : hits[1];
}

/**
 * The three principal rays of a spherical mirror, each reflected where it
 * meets the mirror's arc: ray 1 parallel to the axis, ray 2 towards F, ray 3
 * along the line through C, which meets the mirror square on and returns on
 * itself. Each reflected ray runs through the image's tip (through F when the
 * image is at infinity); for a virtual image its backward extension behind
 * the mirror is dashed.
 */
function drawMirrorRays(ctx: DrawingContext, setup: ImagingSetup, mirror: Mirror, rays: number, image: OpticsImage | undefined): void {
  const { cx, cy, width, focal, tip } = setup;
  const [left, right] = [40, width - 40];
  const focus: Point = [cx - focal, cy];
  const virtual = image?.virtual ?? false;
  const imageTip: Point | undefined = image ? [image.x, image.tipY] : undefined;
  const reflect = (at: Point | undefined, fallbackTowards: Point, colour: string) => {
    if (!at) return;
    const towards = imageTip && Math.hypot(imageTip[0] - at[0], imageTip[1] - at[1]) > 1 ? imageTip : fallbackTowards;
    segment(ctx, at, onLine(at, towards, left), colour);
    if (virtual) segment(ctx, at, onLine(at, towards, right), colour, true);
  };
  if (rays >= 1) {
    const p = hitMirror(mirror, tip, [cx, tip[1]]);
    segment(ctx, tip, p, RAY_1);
    reflect(p, focus, RAY_1);
  }
  if (rays >= 2 && Math.abs(tip[0] - focus[0]) > 1e-9) {
    const p2 = hitMirror(mirror, tip, focus);
    segment(ctx, tip, p2, RAY_2);
    reflect(p2, [left, p2?.[1] ?? cy], RAY_2);
  }
  if (rays >= 3 && Math.abs(tip[0] - mirror.centre[0]) > 1e-9) {
    const p3 = hitMirror(mirror, tip, mirror.centre);
    segment(ctx, tip, p3, RAY_3);
    if (p3) {
      segment(ctx, p3, onLine(p3, tip, left), RAY_3);
      if (virtual) segment(ctx, p3, onLine(p3, tip, right), RAY_3, true);
    }
  }
}

/** The mirror's arc with C as its centre, hatched on its back (right) side, tall enough for the rays it reflects. */
function drawMirror(ctx: DrawingContext, mirror: Mirror, concave: boolean, reach: number): void {
  const span = Math.asin(Math.min(0.9, Math.max(100, reach + 20) / mirror.radius));
  const start = concave ? 0 : Math.PI;
  drawArc(ctx, mirror.centre, mirror.radius, start - span, start + span, { stroke: PALETTE.ink, width: 2.5 });
  for (let k = -4; k <= 4; k++) {
    const a = start + (span * k) / 4.5;
    const at: Point = [mirror.centre[0] + mirror.radius * Math.cos(a), mirror.centre[1] + mirror.radius * Math.sin(a)];
    drawLine(ctx, [at[0] + 2, at[1]], [at[0] + 10, at[1] + 8], { color: PALETTE.ink, width: 1 });
  }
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
  const objectUnits = finiteNumber(field(config, "objectPosition"), 10);
  const heightUnits = finiteNumber(field(config, "objectHeight"), 4);
  if (!(units > 0) || !(objectUnits > 0) || !(heightUnits > 0)) {
    drawMessageLines(ctx, width, height, ["焦距、物距和物高须为正数", "lensFocalLength、objectPosition、objectHeight 以单位计，均大于 0"]);
    return;
  }
  const signed = scene === "convex_lens" || scene === "concave_mirror" ? units : -units;
  const isLens = scene.endsWith("_lens");
  // 18 px a unit, less when the object (or a concave mirror's C) would stand beyond the left margin or rise off the canvas.
  const leftmost = Math.max(objectUnits, scene === "concave_mirror" ? 2 * units : units);
  const unit = Math.min(UNIT, (cx - 70) / leftmost, (cy - 70) / heightUnits);
  const [focal, u, h] = [signed * unit, objectUnits * unit, heightUnits * unit];
  const setup: ImagingSetup = { cx, cy, width, focal, u, h, tip: [cx - u, cy - h] };
  const rays = clampCount(field(config, "showRays"), 0, 3, 3);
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
  }
  const image = opticsImage(cx, cy, focal, u, h, isLens ? 1 : -1);
  const mirror: Mirror = { centre: [cx - 2 * focal, cy], radius: 2 * Math.abs(focal), vertex: [cx, cy] };
  if (!isLens) {
    drawMirror(ctx, mirror, scene === "concave_mirror", Math.max(h, Math.abs((image?.tipY ?? cy) - cy)));
    drawPoint(ctx, [cx - focal, cy], "F");
    drawPoint(ctx, [cx - 2 * focal, cy], "C");
  }
  drawObject(ctx, setup);
  const virtual = image?.virtual ?? false;
  if (isLens) drawLensRays(ctx, setup, rays, virtual);
  else drawMirrorRays(ctx, setup, mirror, rays, image);
  if (image && asBoolean(field(config, "showImage"), true)) drawImage(ctx, cy, image, width, height);
  drawTitle(ctx, IMAGING_TITLES[scene]);
  drawSubtitle(ctx, `f = ${signed} 单位, u = ${objectUnits} 单位`);
}

export function renderOptics(config: unknown, { ctx, width, height }: RenderContext): void {
  const scene = asText(field(config, "scene"));
  if (scene === "reflection") drawReflection(ctx, config, width, height);
  else if (scene === "refraction") drawRefraction(ctx, config, width, height);
  else if (Object.hasOwn(IMAGING_TITLES, scene)) drawImaging(ctx, config, scene, width, height);
  else drawMessageLines(ctx, width, height, ["光路图场景无效", "scene 应为 reflection、refraction、convex_lens、concave_lens、convex_mirror 或 concave_mirror"]);
}
