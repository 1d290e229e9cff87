// Fitting a drawing to its canvas: the box of what was drawn, read from the
// pixels of a trial draw, and the scale and offset that centre that box in
// the canvas. A kind that lays itself out for a small sheet then fills a
// large panel instead of sitting small in its top-left corner.
import type { ContentTransform } from "./types";

export interface PixelBox {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/** Channels further than this from the paper's count as ink. */
const INK_TOLERANCE = 24;

/**
 * The box of the pixels that differ from the paper colour, looking at every
 * `stride`-th pixel of each `stride`-th row; null for a blank sheet.
 */
export function drawnBox(data: Uint8ClampedArray, width: number, height: number, paper: readonly [number, number, number], stride = 2): PixelBox | null {
  let box: PixelBox | null = null;
  for (let y = 0; y < height; y += stride) {
    for (let x = 0; x < width; x += stride) {
      const i = 4 * (y * width + x);
      const ink =
        Math.abs(data[i] - paper[0]) > INK_TOLERANCE || Math.abs(data[i + 1] - paper[1]) > INK_TOLERANCE || Math.abs(data[i + 2] - paper[2]) > INK_TOLERANCE;
      if (!ink) continue;
      if (!box) box = { x0: x, y0: y, x1: x, y1: y };
      else {
        box.x0 = Math.min(box.x0, x);
        box.y0 = Math.min(box.y0, y);
        box.x1 = Math.max(box.x1, x);
        box.y1 = Math.max(box.y1, y);
      }
    }
  }
  return box;
}

const IDENTITY: ContentTransform = { scale: 1, tx: 0, ty: 0 };
/** Enlarging by less than this is not worth the change. */
const SMALLEST_WORTH = 1.15;

/**
 * The transform that centres `box` in a `width` × `height` canvas with
 * `margin` pixels around it, enlarging at most `maxScale` times; the identity
 * when the drawing already fills the canvas or nothing was drawn.
 */
export function fitTransform(box: PixelBox | null, width: number, height: number, margin = 24, maxScale = 2): ContentTransform {
  if (!box) return IDENTITY;
  const boxWidth = Math.max(1, box.x1 - box.x0);
  const boxHeight = Math.max(1, box.y1 - box.y0);
  const scale = Math.min(maxScale, (width - 2 * margin) / boxWidth, (height - 2 * margin) / boxHeight);
  if (!(scale >= SMALLEST_WORTH)) return IDENTITY;
  return {
    scale,
    tx: (width - boxWidth * scale) / 2 - box.x0 * scale,
    ty: (height - boxHeight * scale) / 2 - box.y0 * scale,
  };
}

/** The paper colour "#rrggbb" as three channels. */
export function paperChannels(hex: string): [number, number, number] {
  const value = Number.parseInt(hex.replace("#", ""), 16);
  return [(value >> 16) & 255, (value >> 8) & 255, value & 255];
}
