// Readers for the kind tests: render a kind onto a RecordingContext, then
// read back where its texts stand and which arcs, rectangles, strokes and
// fills it drew.
import { renderRecorded } from "./renderRecorded";
import { fontSizeOf, textWidth } from "./recordingContext";
import type { DrawCall, DrawnText, RecordingContext } from "./recordingContext";

/** Draws one kind's config through OmniDraw.render on an area of the given size. */
export const render = (kind: string, config: unknown, width = 800, height = 600): RecordingContext => renderRecorded({ kind, config }, { width, height });

/** The texts drawn, in drawing order. */
export const texts = (ctx: RecordingContext): string[] => ctx.texts().map((t) => t.text);

export interface PlacedText {
  text: string;
  /** Where drawText put the text: its left end on the alphabetic baseline. */
  x: number;
  y: number;
  centreX: number;
  rightX: number;
  /** The y a text drawn with baseline "middle" was asked for. */
  middleY: number;
  fontSize: number;
  color: string | object;
}

/**
 * Where a text was meant to stand. drawText draws every text left-aligned on
 * its alphabetic baseline, so this undoes that for the centred, right-aligned
 * and middle positions that renderers ask for.
 */
export function placed(t: DrawnText): PlacedText;
export function placed(t: DrawnText | undefined): PlacedText | undefined;
export function placed(t: DrawnText | undefined): PlacedText | undefined {
  if (t === undefined) return undefined;
  const width = textWidth(t.text, t.font);
  return { text: t.text, x: t.x, y: t.y, centreX: t.x + width / 2, rightX: t.x + width, middleY: t.y - 0.3 * t.fontSize, fontSize: t.fontSize, color: t.color };
}

/** The first drawn text equal to `text`, placed. */
export function findText(ctx: RecordingContext, text: string): PlacedText | undefined {
  return placed(ctx.texts().find((t) => t.text === text));
}

/** The points a path visits (moveTo, lineTo and curve ends), in order. */
export const pathPoints = (call: DrawCall): [number, number][] =>
  (call.path ?? []).filter((c) => c.op !== "closePath" && c.op !== "arc").map((c) => [c.args[c.args.length - 2], c.args[c.args.length - 1]]);

/** Strokes (or fills) drawn in a colour. */
export const paintsIn = (ctx: RecordingContext, op: "fill" | "stroke", colour: string): DrawCall[] =>
  ctx.paints(op).filter((p) => (op === "fill" ? p.state.fillStyle : p.state.strokeStyle) === colour);

/** The paint that drew a path segment, read as the op and the colours it painted with. */
const paintOf = (paint: DrawCall) => ({ op: paint.op, fill: paint.state.fillStyle, stroke: paint.state.strokeStyle, width: paint.state.lineWidth, paint });

/** Every arc filled or stroked (or only those of one op), as centre and radius with its paint. */
export const arcs = (ctx: RecordingContext, op?: "fill" | "stroke") =>
  ctx.paints(op).flatMap((paint) => (paint.path ?? []).filter((c) => c.op === "arc").map((c) => ({ x: c.args[0], y: c.args[1], r: c.args[2], ...paintOf(paint) })));

/** Every rectangle filled or stroked (or only those of one op), as corner and size with its paint. */
export const rects = (ctx: RecordingContext, op?: "fill" | "stroke") =>
  ctx.paints(op).flatMap((paint) => (paint.path ?? []).filter((c) => c.op === "rect").map((c) => ({ x: c.args[0], y: c.args[1], w: c.args[2], h: c.args[3], ...paintOf(paint) })));

const BASELINE_TOPS: Partial<Record<CanvasTextBaseline, number>> = { top: 0, hanging: 0, middle: 0.5, bottom: 1, ideographic: 1 };

/**
 * The box each drawn text run covers on the area: one em high (0.8 em above
 * an alphabetic baseline), as wide as it measures, after the transform it was
 * drawn under (a turned text by the box around its turned corners).
 */
export const textBoxes = (ctx: RecordingContext) =>
  ctx.calls.flatMap((call) => {
    if ((call.op !== "fillText" && call.op !== "strokeText") || call.text === undefined) return [];
    const { font, textAlign, textBaseline, transform } = call.state;
    const [a, b, c, d, e, f] = transform;
    const size = fontSizeOf(font);
    const w = textWidth(call.text, font);
    const tx = call.x ?? 0;
    const x = textAlign === "center" ? tx - w / 2 : textAlign === "right" || textAlign === "end" ? tx - w : tx;
    const y = (call.y ?? 0) - (BASELINE_TOPS[textBaseline] ?? 0.8) * size;
    const corners = [
      [x, y],
      [x + w, y],
      [x, y + size],
      [x + w, y + size],
    ].map(([px, py]) => [a * px + c * py + e, b * px + d * py + f]);
    const xs = corners.map(([px]) => px);
    const ys = corners.map(([, py]) => py);
    const left = Math.min(...xs);
    const top = Math.min(...ys);
    return [{ text: call.text, x: left, y: top, w: Math.max(...xs) - left, h: Math.max(...ys) - top }];
  });

/** The pairs of drawn texts whose boxes overlap by more than `slack` px each way. */
export function overlappingTexts(ctx: RecordingContext, slack = 0.5): [string, string][] {
  const boxes = textBoxes(ctx).filter((b) => b.text.trim() !== "");
  const pairs: [string, string][] = [];
  for (let i = 0; i < boxes.length; i++) {
    for (let j = i + 1; j < boxes.length; j++) {
      const [a, b] = [boxes[i], boxes[j]];
      const overlapX = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x);
      const overlapY = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
      if (overlapX > slack && overlapY > slack) pairs.push([a.text, b.text]);
    }
  }
  return pairs;
}

/** The drawn texts whose boxes leave the canvas of the given size. */
export const textsOutside = (ctx: RecordingContext, width: number, height: number): string[] =>
  textBoxes(ctx)
    .filter((b) => b.x < 0 || b.y < 0 || b.x + b.w > width || b.y + b.h > height)
    .map((b) => b.text);

/** A text as it lands on the area: its box after the transform it was drawn under. */
export interface ScreenText {
  text: string;
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/** Every drawn text as it lands on the area, by its edges, for kinds that scale their drawing to fit. */
export const screenTexts = (ctx: RecordingContext): ScreenText[] =>
  textBoxes(ctx).map(({ text, x, y, w, h }) => ({ text, left: x, right: x + w, top: y, bottom: y + h }));

/**
 * How far the paints reach on the area: the points of every filled or
 * stroked path (arcs by their radius, rectangles by their corners) after the
 * transform they were drawn under (scale and move only), with half the line
 * width of a stroke left out.
 */
export function paintedExtent(ctx: RecordingContext): { left: number; top: number; right: number; bottom: number } {
  const xs: number[] = [];
  const ys: number[] = [];
  for (const paint of ctx.paints()) {
    const [a, , , d, e, f] = paint.state.transform;
    const add = (x: number, y: number) => {
      xs.push(a * x + e);
      ys.push(d * y + f);
    };
    for (const c of paint.path ?? []) {
      if (c.op === "arc") {
        const [x, y, r] = c.args;
        add(x - r, y - r);
        add(x + r, y + r);
      } else if (c.op === "ellipse") {
        const [x, y, rx, ry] = c.args;
        const r = Math.max(rx, ry);
        add(x - r, y - r);
        add(x + r, y + r);
      } else if (c.op === "rect" || c.op === "roundRect") {
        const [x, y, w, h] = c.args;
        add(x, y);
        add(x + w, y + h);
      } else if (c.op !== "closePath") {
        add(c.args[c.args.length - 2], c.args[c.args.length - 1]);
      }
    }
    if (paint.rect) {
      const [x, y, w, h] = paint.rect;
      add(x, y);
      add(x + w, y + h);
    }
  }
  return { left: Math.min(...xs), top: Math.min(...ys), right: Math.max(...xs), bottom: Math.max(...ys) };
}
