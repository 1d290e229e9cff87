// Laboratory glassware with coloured liquid layers: a test tube, a beaker, a
// conical flask, a distillation set and a filtration set. Layers stack from
// the vessel's bottom and are clipped to its inside.
import { asBoolean, asColour, asList, asText, clampNumber, drawArrow, drawLine, drawPolygon, drawText, field, PALETTE, withState } from "../engine/core";
import type { DrawingContext, Point } from "../engine/core";
import { chemRenderer } from "./chemShared";

const GLASS = "#e0f2fe";

export interface Substance {
  name: string;
  colour: string;
  level: number;
}

/** A layer placed in a vessel: its bottom and top as heights above the vessel's base. */
export interface Layer {
  substance: Substance;
  bottom: number;
  top: number;
}

function readSubstances(value: unknown): Substance[] {
  return asList(value, 50).map((item) => ({
    name: asText(field(item, "name"), "", 40),
    colour: asColour(field(item, "color"), "#3b82f6"),
    level: field(item, "level") === undefined ? 0.3 : clampNumber(field(item, "level"), 0, 1, 0),
  }));
}

/** Stacks layers of level × height from the base; a layer that would pass the top is skipped and the next tried on the same base. */
export function stackLayers(substances: Substance[], height: number): Layer[] {
  const layers: Layer[] = [];
  let base = 0;
  for (const substance of substances) {
    const top = base + substance.level * height;
    if (top > height + 1e-9) continue;
    layers.push({ substance, bottom: base, top });
    base = top;
  }
  return layers;
}

/** Glass: the tube, beaker and flask lay their fill over the outline (only its outer half shows); the others outline over the fill. */
function drawGlass(ctx: DrawingContext, trace: () => void, fillOverOutline: boolean): void {
  withState(ctx, () => {
    ctx.beginPath();
    trace();
    ctx.fillStyle = GLASS;
    ctx.strokeStyle = PALETTE.ink;
    ctx.lineWidth = 2;
    ctx.lineJoin = "round";
    if (fillOverOutline) {
      ctx.stroke();
      ctx.fill();
    } else {
      ctx.fill();
      ctx.stroke();
    }
  });
}

/** Draws each layer's shape, clipped to the vessel's inside, and its name in the middle of the layer. */
function drawLayers(ctx: DrawingContext, layers: Layer[], clip: () => void, shape: (layer: Layer) => Point[], nameAt: (layer: Layer) => Point): void {
  withState(ctx, () => {
    ctx.beginPath();
    clip();
    ctx.clip();
    for (const layer of layers) drawPolygon(ctx, shape(layer), { fill: layer.substance.colour });
  });
  for (const layer of layers) {
    if (layer.substance.name === "") continue;
    const [x, y] = nameAt(layer);
    drawText(ctx, layer.substance.name, x, y, { fontSize: 11, color: "#ffffff", align: "center", baseline: "middle" });
  }
}

/** Rectangular layers of a straight-walled vessel, `half` px either side of cx, stacked up from `base`. */
function drawStraightLayers(
  ctx: DrawingContext,
  trace: () => void,
  substances: Substance[],
  cx: number,
  half: number,
  base: number,
  vesselHeight: number,
): void {
  drawLayers(
    ctx,
    stackLayers(substances, vesselHeight),
    trace,
    (l) => [
      [cx - half, base - l.bottom],
      [cx + half, base - l.bottom],
      [cx + half, base - l.top],
      [cx - half, base - l.top],
    ],
    (l) => [cx, base - (l.bottom + l.top) / 2],
  );
}

/** Adds an open outline through the points to the current path. */
function tracer(ctx: DrawingContext, points: Point[]): () => void {
  return () => {
    ctx.moveTo(points[0][0], points[0][1]);
    for (const [x, y] of points.slice(1)) ctx.lineTo(x, y);
  };
}

function drawTube(ctx: DrawingContext, cx: number, cy: number, substances: Substance[]): void {
  const trace = () => {
    ctx.moveTo(cx - 30, cy - 100);
    ctx.lineTo(cx - 30, cy + 70);
    ctx.arc(cx, cy + 70, 30, Math.PI, 0, true);
    ctx.lineTo(cx + 30, cy - 100);
  };
  drawGlass(ctx, trace, true);
  drawLine(ctx, [cx - 36, cy - 100], [cx + 36, cy - 100], { color: PALETTE.ink, width: 2 });
  drawStraightLayers(ctx, trace, substances, cx, 28, cy + 100, 200);
}

function drawBeaker(ctx: DrawingContext, cx: number, cy: number, substances: Substance[]): void {
  // Walls flaring out 8 px over the top 6 px into the lip.
  const trace = tracer(ctx, [
    [cx - 78, cy - 80],
    [cx - 70, cy - 74],
    [cx - 70, cy + 80],
    [cx + 70, cy + 80],
    [cx + 70, cy - 74],
    [cx + 78, cy - 80],
  ]);
  drawGlass(ctx, trace, true);
  for (let k = 1; k <= 5; k++) {
    const y = cy - 80 + (160 * k) / 6;
    drawLine(ctx, [cx + 62, y], [cx + 70, y], { color: PALETTE.ink, width: 1 });
  }
  drawStraightLayers(ctx, trace, substances, cx, 68, cy + 80, 160);
}

/** The conical flask's inside width at a height above its base: 140 px at the base narrowing to 30 px at the neck, 130 px up. */
export function flaskWidthAt(height: number): number {
  return 140 - (110 * height) / 130;
}

function drawFlask(ctx: DrawingContext, cx: number, cy: number, substances: Substance[]): void {
  // The neck, then the cone down to the base.
  const trace = tracer(ctx, [
    [cx - 15, cy - 95],
    [cx - 15, cy - 35],
    [cx - 70, cy + 95],
    [cx + 70, cy + 95],
    [cx + 15, cy - 35],
    [cx + 15, cy - 95],
  ]);
  drawGlass(ctx, trace, true);
  drawLine(ctx, [cx - 20, cy - 95], [cx + 20, cy - 95], { color: PALETTE.ink, width: 2 });
  const base = cy + 95;
  drawLayers(
    ctx,
    stackLayers(substances, 130),
    trace,
    (l) => {
      const bottom = flaskWidthAt(l.bottom) / 2;
      const top = flaskWidthAt(l.top) / 2;
      return [
        [cx - bottom, base - l.bottom],
        [cx + bottom, base - l.bottom],
        [cx + top, base - l.top],
        [cx - top, base - l.top],
      ];
    },
    (l) => [cx, base - (l.bottom + l.top) / 2],
  );
}

function drawDistillation(ctx: DrawingContext, width: number, height: number, substances: Substance[], showFlow: boolean): void {
  const fx = 0.25 * width;
  const fy = 0.55 * height;
  drawGlass(ctx, () => ctx.arc(fx, fy, 50, 0, Math.PI * 2), false);
  drawLine(ctx, [fx - 10, fy - 50], [fx - 10, fy - 100], { color: PALETTE.ink, width: 2 });
  drawLine(ctx, [fx + 10, fy - 50], [fx + 10, fy - 100], { color: PALETTE.ink, width: 2 });
  const first = substances[0];
  if (first) {
    withState(ctx, () => {
      ctx.beginPath();
      ctx.arc(fx, fy, 46, 0, Math.PI);
      ctx.closePath();
      ctx.fillStyle = first.colour;
      ctx.fill();
    });
    if (first.name !== "") drawText(ctx, first.name, fx, fy + 46 - 12, { fontSize: 11, color: "#ffffff", align: "center", baseline: "middle" });
  }
  const rx = 0.75 * width;
  const ry = 0.6 * height;
  drawTube(ctx, rx, ry, []);
  const a: Point = [fx + 30, fy - 80];
  const b: Point = [rx, ry - 100];
  const length = Math.hypot(b[0] - a[0], b[1] - a[1]);
  const px = length > 0 ? (-(b[1] - a[1]) / length) * 14 : 0;
  const py = length > 0 ? ((b[0] - a[0]) / length) * 14 : 0;
  for (const side of [-1, 0, 1]) {
    drawLine(ctx, [a[0] + side * px, a[1] + side * py], [b[0] + side * px, b[1] + side * py], { color: PALETTE.ink, width: 1.5 });
  }
  for (const end of [a, b]) drawLine(ctx, [end[0] - px, end[1] - py], [end[0] + px, end[1] + py], { color: PALETTE.ink, width: 1.5 });
  const top = fy + 80;
  drawPolygon(
    ctx,
    [
      [fx - 22, top],
      [fx + 22, top],
      [fx + 14, top + 24],
      [fx - 14, top + 24],
    ],
    { fill: "#92400e", stroke: PALETTE.ink, width: 1.5 },
  );
  withState(ctx, () => {
    ctx.beginPath();
    ctx.moveTo(fx, top - 26);
    ctx.quadraticCurveTo(fx - 20, top - 13, fx, top);
    ctx.quadraticCurveTo(fx + 20, top - 13, fx, top - 26);
    ctx.fillStyle = "#ea580c";
    ctx.fill();
  });
  drawText(ctx, "加热", fx, top + 40, { fontSize: 11, color: PALETTE.ink, align: "center", baseline: "middle" });
  if (showFlow) {
    const m: Point = [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];
    drawArrow(ctx, [m[0] - 20, m[1] + 6], [m[0] + 20, m[1] - 6], { color: PALETTE.red, width: 2, headSize: 10 });
    drawText(ctx, "蒸气→冷凝", m[0], m[1] - 18, { fontSize: 11, color: PALETTE.red, align: "center", baseline: "middle" });
  }
}

function drawFiltration(ctx: DrawingContext, width: number, height: number, substances: Substance[]): void {
  const cx = 0.4 * width;
  const cy = 0.4 * height;
  drawGlass(
    ctx,
    () => {
      ctx.moveTo(cx - 50, cy - 30);
      ctx.lineTo(cx + 50, cy - 30);
      ctx.lineTo(cx + 6, cy + 30);
      ctx.lineTo(cx - 6, cy + 30);
      ctx.closePath();
    },
    false,
  );
  drawLine(ctx, [cx - 4, cy + 30], [cx - 4, cy + 80], { color: PALETTE.ink, width: 2 });
  drawLine(ctx, [cx + 4, cy + 30], [cx + 4, cy + 80], { color: PALETTE.ink, width: 2 });
  drawPolygon(
    ctx,
    [
      [cx - 42, cy - 26],
      [cx + 42, cy - 26],
      [cx + 4, cy + 28],
      [cx - 4, cy + 28],
    ],
    { fill: "#fef3c7", stroke: "#92400e", width: 1 },
  );
  const flaskY = 0.7 * height;
  drawFlask(ctx, cx, flaskY, substances);
  drawArrow(ctx, [cx, cy + 50], [cx, flaskY - 80], { color: PALETTE.red, width: 2, headSize: 10 });
}

const TITLES: Record<string, string> = { tube: "试管", beaker: "烧杯", flask: "锥形瓶", distillation: "蒸馏装置", filtration: "过滤装置" };

export const renderApparatus = chemRenderer((config, { ctx, width, height }) => {
  const type = asText(field(config, "type"), "tube");
  const substances = readSubstances(field(config, "substances"));
  const cx = width / 2;
  const cy = height / 2;
  if (type === "tube") drawTube(ctx, cx, cy, substances);
  else if (type === "beaker") drawBeaker(ctx, cx, cy, substances);
  else if (type === "flask") drawFlask(ctx, cx, cy, substances);
  else if (type === "distillation") drawDistillation(ctx, width, height, substances, asBoolean(field(config, "showFlow"), false));
  else if (type === "filtration") drawFiltration(ctx, width, height, substances);
  asList(field(config, "labels"), 50).forEach((label, i) => {
    drawText(ctx, asText(label, "", 200), width - 16, 60 + 22 * i, { fontSize: 12, color: PALETTE.ink, align: "right", baseline: "middle" });
  });
  const title = Object.prototype.hasOwnProperty.call(TITLES, type) ? TITLES[type] : "实验装置";
  drawText(ctx, title, width / 2, 24, { fontSize: 14, bold: true, color: PALETTE.ink, align: "center", baseline: "middle" });
});
