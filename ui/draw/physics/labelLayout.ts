// Where the physics kinds put their labels: each label tries its places in
// order and takes the first that stays inside the canvas and covers neither
// an earlier label nor a part of the drawing registered as taken.
import { drawText, measureText } from "../engine/core";
import type { DrawingContext, Point, TextOptions } from "../engine/core";

/** A rectangle by its top-left corner and size. */
export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

const MARGIN = 4;
/** Past this many marked strokes and boxes a drawing is too crowded to keep labels off all of it; later ones are not marked. */
const MAX_MARKS = 4000;

export const boxesOverlap = (a: Box, b: Box): boolean => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

/** Whether the segment from p to q passes through the box (Liang–Barsky clipping). */
export function segmentCrossesBox(p: Point, q: Point, box: Box): boolean {
  let [t0, t1] = [0, 1];
  const [dx, dy] = [q[0] - p[0], q[1] - p[1]];
  const edges: [number, number][] = [
    [-dx, p[0] - box.x],
    [dx, box.x + box.w - p[0]],
    [-dy, p[1] - box.y],
    [dy, box.y + box.h - p[1]],
  ];
  for (const [step, room] of edges) {
    if (step === 0) {
      if (room < 0) return false;
      continue;
    }
    const t = room / step;
    if (step < 0) t0 = Math.max(t0, t);
    else t1 = Math.min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

/** The box a text drawn at (x, y) with these options covers. */
export function textBox(ctx: DrawingContext, text: string, [x, y]: Point, options: TextOptions): Box {
  const size = options.fontSize ?? 14;
  const w = measureText(ctx, text, options);
  const left = options.align === "center" ? x - w / 2 : options.align === "right" ? x - w : x;
  const top = options.baseline === "middle" ? y - size / 2 : options.baseline === "top" ? y : options.baseline === "bottom" ? y - size : y - 0.8 * size;
  return { x: left, y: top, w, h: size };
}

export class LabelLayout {
  private readonly boxes: Box[] = [];
  private readonly segments: [Point, Point][] = [];

  constructor(
    private readonly ctx: DrawingContext,
    private readonly width: number,
    private readonly height: number,
  ) {}

  /** Marks a part of the drawing that labels keep off. */
  block(box: Box): void {
    if (this.boxes.length < MAX_MARKS) this.boxes.push(box);
  }

  /** Marks a stroke of the drawing (a line, a ray, a wire) that labels keep off. */
  blockLine(p: Point, q: Point): void {
    if (this.segments.length < MAX_MARKS) this.segments.push([p, q]);
  }

  /** Marks every stroke of a polyline; a long one by every k-th point, close enough for placing labels. */
  blockPath(points: readonly Point[]): void {
    const stride = Math.max(1, Math.ceil(points.length / 64));
    const kept = points.filter((_, i) => i % stride === 0 || i === points.length - 1);
    for (let i = 1; i < kept.length; i++) this.blockLine(kept[i - 1], kept[i]);
  }

  private hits(box: Box): number {
    const padded = { x: box.x - 1, y: box.y - 1, w: box.w + 2, h: box.h + 2 };
    return this.boxes.filter((b) => boxesOverlap(padded, b)).length + this.segments.filter(([p, q]) => segmentCrossesBox(p, q, padded)).length;
  }

  /** The box moved the least that brings it inside the canvas margins. */
  private inside(box: Box): Box {
    const x = Math.min(Math.max(box.x, MARGIN), Math.max(MARGIN, this.width - MARGIN - box.w));
    const y = Math.min(Math.max(box.y, MARGIN), Math.max(MARGIN, this.height - MARGIN - box.h));
    return { ...box, x, y };
  }

  /**
   * Draws the text at the first of its anchor points where it is free, or
   * else where it covers the fewest things, moved inside the canvas; the
   * label is then taken too. Answers the box it was drawn in.
   */
  place(text: string, anchors: readonly Point[], options: TextOptions): Box {
    let best: Box | undefined;
    let bestHits = Infinity;
    for (const anchor of anchors) {
      const box = this.inside(textBox(this.ctx, text, anchor, options));
      const hits = this.hits(box);
      if (hits < bestHits) [best, bestHits] = [box, hits];
      if (hits === 0) break;
    }
    const box = best ?? this.inside(textBox(this.ctx, text, [0, 0], options));
    drawText(this.ctx, text, box.x, box.y, { ...options, align: "left", baseline: "top" });
    this.boxes.push(box);
    return box;
  }
}
