// "image:illustration": a person, one of six objects, or a small scene.
import { asBoolean, asColour, asText, drawArc, drawCircle, drawLine, drawPolygon, drawPolyline, drawRect, drawText, field, PALETTE, withState } from "../core";
import type { DrawingContext, Point } from "../core";
import { imageRenderer } from "./imageFrame";

interface Pen {
  /** Outline width by style. */
  lw: number;
  outline: boolean;
}

/** A part's given fill: absent in the outline style. */
const given = (pen: Pen, colour: string): string | undefined => (pen.outline ? undefined : colour);

function penFor(style: string): Pen {
  const lw = style === "realistic" ? 3.5 : style === "cartoon" ? 2.5 : 1.5;
  return { lw, outline: style === "outline" };
}

/** The person figure over an area of width × height whose left edge is x = 0. */
export function drawPerson(ctx: DrawingContext, width: number, height: number, pen: Pen, colour: string): void {
  const cx = width / 2;
  const m = Math.min(width, height);
  const h = 0.1 * m;
  const a = 0.22 * m;
  const headY = 0.22 * height;
  drawCircle(ctx, [cx, headY], h, { fill: given(pen, "#fbbf24"), stroke: PALETTE.ink, width: pen.lw });
  if (!pen.outline) {
    drawCircle(ctx, [cx - 0.3 * h, headY - 0.1 * h], 0.12 * h, { fill: PALETTE.ink });
    drawCircle(ctx, [cx + 0.3 * h, headY - 0.1 * h], 0.12 * h, { fill: PALETTE.ink });
    drawArc(ctx, [cx, headY + 0.1 * h], 0.35 * h, 0.1 * Math.PI, 0.9 * Math.PI, { stroke: PALETTE.ink, width: 0.6 * pen.lw });
  }
  const shoulders = headY + 1.5 * h;
  const hip = 0.55 * height;
  if (pen.outline) {
    drawLine(ctx, [cx, headY + h], [cx, hip], { color: PALETTE.ink, width: pen.lw });
  } else {
    const body: Point[] = [
      [cx - 0.6 * h, shoulders],
      [cx + 0.6 * h, shoulders],
      [cx + 0.84 * h, hip],
      [cx - 0.84 * h, hip],
    ];
    drawPolygon(ctx, body, { fill: colour, stroke: PALETTE.ink, width: pen.lw });
  }
  drawPolyline(ctx, [[cx - a, shoulders + 0.5 * a], [cx, shoulders], [cx + a, shoulders + 0.5 * a]], { color: PALETTE.ink, width: pen.lw, roundCaps: true });
  drawPolyline(ctx, [[cx - 0.7 * a, 0.82 * height], [cx, hip], [cx + 0.7 * a, 0.82 * height]], { color: PALETTE.ink, width: pen.lw, roundCaps: true });
}

type ObjectDrawer = (ctx: DrawingContext, x: number, y: number, r: number, fill: string | undefined, lw: number) => void;

const shape = (fill: string | undefined, lw: number) => ({ fill, stroke: PALETTE.ink, width: lw });

const OBJECTS: ReadonlyMap<string, ObjectDrawer> = new Map<string, ObjectDrawer>([
  [
    "car",
    (ctx, x, y, r, fill, lw) => {
      drawRect(ctx, x - 0.9 * r, y - 0.25 * r, 1.8 * r, 0.5 * r, shape(fill, lw));
      drawRect(ctx, x - 0.45 * r, y - 0.65 * r, 0.9 * r, 0.4 * r, shape(fill ?? "#60a5fa", lw));
      drawCircle(ctx, [x - 0.54 * r, y + 0.25 * r], 0.18 * r, shape(PALETTE.ink, lw));
      drawCircle(ctx, [x + 0.54 * r, y + 0.25 * r], 0.18 * r, shape(PALETTE.ink, lw));
    },
  ],
  [
    "book",
    (ctx, x, y, r, fill, lw) => {
      const left = x - 0.6 * r;
      const top = y - 0.75 * r;
      drawRect(ctx, left, top, 1.2 * r, 1.5 * r, shape(fill, lw));
      const spineX = left + 0.12 * 1.2 * r;
      drawLine(ctx, [spineX, top + 4], [spineX, top + 1.5 * r - 4], { color: PALETTE.ink, width: 0.6 * lw });
    },
  ],
  [
    "ball",
    (ctx, x, y, r, fill, lw) => {
      drawCircle(ctx, [x, y], 0.6 * r, shape(fill, lw));
      drawArc(ctx, [x - 0.15 * r, y - 0.15 * r], 0.2 * r, -0.3 * Math.PI, 0.3 * Math.PI, { stroke: "#ffffff88", width: 0.5 * lw });
    },
  ],
  [
    "house",
    (ctx, x, y, r, fill, lw) => {
      const top = y - 0.09 * r;
      drawRect(ctx, x - 0.7 * r, top, 1.4 * r, 0.9 * r, shape(fill, lw));
      const roof: Point[] = [
        [x - 0.84 * r, top],
        [x + 0.84 * r, top],
        [x, top - 0.6 * r],
      ];
      drawPolygon(ctx, roof, shape("#ef4444", lw));
      drawRect(ctx, x - 0.14 * r, y + 0.315 * r, 0.28 * r, 0.405 * r, shape("#92400e", 0.6 * lw));
    },
  ],
  [
    "tree",
    (ctx, x, y, r, fill, lw) => {
      drawRect(ctx, x - 0.1 * r, y, 0.2 * r, 0.6 * r, shape("#92400e", lw));
      drawCircle(ctx, [x, y - 0.1 * r], 0.5 * r, shape(fill ?? "#22c55e", lw));
    },
  ],
  [
    "sun",
    (ctx, x, y, r, fill, lw) => {
      const colour = fill ?? "#fbbf24";
      drawCircle(ctx, [x, y], 0.35 * r, shape(colour, lw));
      withState(ctx, () => {
        ctx.strokeStyle = colour;
        ctx.lineWidth = lw;
        ctx.lineCap = "round";
        for (let k = 0; k < 8; k++) {
          const angle = (k * Math.PI) / 4;
          ctx.beginPath();
          ctx.moveTo(x + 0.42 * r * Math.cos(angle), y + 0.42 * r * Math.sin(angle));
          ctx.lineTo(x + 0.6 * r * Math.cos(angle), y + 0.6 * r * Math.sin(angle));
          ctx.stroke();
        }
      });
    },
  ],
]);

function drawObject(ctx: DrawingContext, subject: string, x: number, y: number, r: number, pen: Pen, colour: string): void {
  const draw = OBJECTS.get(subject) ?? (OBJECTS.get("ball") as ObjectDrawer);
  draw(ctx, x, y, r, given(pen, colour), pen.lw);
}

function drawScene(ctx: DrawingContext, width: number, height: number, subject: string, pen: Pen, colour: string): void {
  const p = 0.55 * height;
  const m = Math.min(width, height);
  if (!pen.outline) {
    drawRect(ctx, 0, 0, width, p, { fill: "#60a5fa" });
    drawRect(ctx, 0, p, width, height - p, { fill: PALETTE.green });
  }
  const horizon = () => drawLine(ctx, [0, p], [width, p], { color: PALETTE.ink, width: pen.lw });
  horizon();
  drawObject(ctx, "sun", 0.85 * width, 0.18 * height, 0.12 * m, pen, "#fbbf24");
  if (subject.includes("house") || subject.includes("家")) {
    drawObject(ctx, "house", 0.4 * width, p, 0.25 * m, pen, colour);
  } else {
    drawObject(ctx, "tree", 0.3 * width, p - 0.25 * m, 0.2 * m, pen, "#22c55e");
  }
  if (subject.includes("car") || subject.includes("车")) {
    drawObject(ctx, "car", 0.65 * width, p + 0.4 * (height - p), 0.15 * m, pen, "#f97316");
  } else {
    drawObject(ctx, "tree", 0.65 * width, p - 0.2 * m, 0.18 * m, pen, "#22c55e");
  }
  drawPerson(ctx, width / 2, height, pen, colour);
  horizon();
}

/** The subject as given; one that is present but not text is a broken config. */
function subjectOf(config: Record<string, unknown>): string | undefined {
  const subject = field(config, "subject");
  if (subject === undefined || subject === null) return undefined;
  if (typeof subject !== "string") throw new TypeError("subject must be text");
  return asText(subject);
}

function caption(ctx: DrawingContext, text: string, x: number, y: number, fontSize: number, baseline: "middle" | "top"): void {
  drawText(ctx, text, x, y, { fontSize, color: PALETTE.ink, align: "center", baseline });
}

export const renderIllustration = imageRenderer("插图配置为空", (config, { ctx, width, height }) => {
  const type = asText(field(config, "type"), "person");
  const pen = penFor(asText(field(config, "style"), "cartoon"));
  const colour = asColour(field(config, "color"), "#3b82f6");
  const labels = asBoolean(field(config, "labels"), false);
  const subject = subjectOf(config);
  if (type === "person") {
    drawPerson(ctx, width, height, pen, colour);
    if (labels) caption(ctx, "人物", width / 2, 0.92 * height, 13, "middle");
  } else if (type === "object") {
    drawObject(ctx, (subject ?? "ball").toLowerCase(), width / 2, height / 2, 0.35 * Math.min(width, height), pen, colour);
    if (labels) caption(ctx, subject || "物体", width / 2, 0.92 * height, 13, "middle");
  } else if (type === "scene") {
    drawScene(ctx, width, height, (subject ?? "").toLowerCase(), pen, colour);
    if (labels) caption(ctx, subject || "场景", width / 2, 0.05 * height, 14, "top");
  }
});
