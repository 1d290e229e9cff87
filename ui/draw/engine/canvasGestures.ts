// The arithmetic of zooming and panning the diagram canvas, apart from the
// events that drive it.
import type { Viewport } from "./types";

export interface Transform {
  scale: number;
  tx: number;
  ty: number;
}

export const DEFAULT_VIEWPORT: Viewport = {
  xRange: [-8, 8],
  yRange: [-6, 6],
  marginTop: 30,
  marginBottom: 30,
  marginLeft: 30,
  marginRight: 30,
};

export const MIN_SCALE = 0.1;
export const MAX_SCALE = 20;

const clampScale = (scale: number) => Math.min(MAX_SCALE, Math.max(MIN_SCALE, scale));

interface Frame {
  xMin: number;
  xMax: number;
  yMin: number;
  yMax: number;
  left: number;
  bottom: number;
  /** Pixels per world unit. */
  sx: number;
  sy: number;
}

function frameOf(viewport: Viewport, width: number, height: number): Frame {
  const [xMin, xMax] = viewport.xRange;
  const [yMin, yMax] = viewport.yRange;
  const left = viewport.marginLeft ?? 0;
  const right = viewport.marginRight ?? 0;
  const top = viewport.marginTop ?? 0;
  const bottom = viewport.marginBottom ?? 0;
  return {
    xMin,
    xMax,
    yMin,
    yMax,
    left,
    bottom,
    sx: (width - left - right) / (xMax - xMin),
    sy: (height - top - bottom) / (yMax - yMin),
  };
}

/** One wheel step around the pointer (px, py): out by 1.12, or in by 1/1.12; the world point under the pointer stays. */
export function zoomViewport(viewport: Viewport, width: number, height: number, px: number, py: number, out: boolean): Viewport {
  const f = frameOf(viewport, width, height);
  if (!Number.isFinite(f.sx) || !Number.isFinite(f.sy) || f.sx === 0 || f.sy === 0) return viewport;
  const wx = f.xMin + (px - f.left) / f.sx;
  const wy = f.yMin + (height - f.bottom - py) / f.sy;
  const factor = out ? 1.12 : 1 / 1.12;
  return {
    ...viewport,
    xRange: [wx - (wx - f.xMin) * factor, wx + (f.xMax - wx) * factor],
    yRange: [wy - (wy - f.yMin) * factor, wy + (f.yMax - wy) * factor],
  };
}

/** The start viewport moved so that the drawing follows a drag of (dx, dy) pixels. */
export function panViewport(start: Viewport, width: number, height: number, dx: number, dy: number): Viewport {
  const f = frameOf(start, width, height);
  if (!Number.isFinite(f.sx) || !Number.isFinite(f.sy) || f.sx === 0 || f.sy === 0) return start;
  return {
    ...start,
    xRange: [f.xMin - dx / f.sx, f.xMax - dx / f.sx],
    yRange: [f.yMin + dy / f.sy, f.yMax + dy / f.sy],
  };
}

/**
 * One wheel step of the bitmap's scale around the pointer (px, py), measured
 * from the canvas's un-panned position: 0.9 out, 1.1 in, held to [0.1, 20].
 */
export function zoomTransform(transform: Transform, px: number, py: number, out: boolean): Transform {
  const scale = clampScale(transform.scale * (out ? 0.9 : 1.1));
  const r = scale / transform.scale;
  return { scale, tx: px - r * (px - transform.tx), ty: py - r * (py - transform.ty) };
}

/** The scale of a pinch: the start scale times how far the fingers spread, held to [0.1, 20]. */
export function pinchScale(startScale: number, startDistance: number, distance: number): number {
  if (!(startDistance > 0)) return startScale;
  return clampScale(startScale * (distance / startDistance));
}
