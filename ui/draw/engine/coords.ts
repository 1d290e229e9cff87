// World-to-pixel mapping of one drawing area, and the 3-D rotation and
// projection the renderers share.
import type { Camera, Point, Point3D, Viewport } from "./types";

const finiteOr = (value: unknown, fallback: number): number =>
  typeof value === "number" && Number.isFinite(value) ? value : fallback;

/** Maps world points (y up) of a viewport onto canvas pixels (y down) and back. */
export class Coord2D {
  readonly xMin: number;
  readonly yMin: number;
  readonly xScale: number;
  readonly yScale: number;
  readonly marginLeft: number;
  readonly marginBottom: number;
  readonly height: number;

  constructor(width: number, height: number, viewport: Viewport) {
    // Missing or unusable margins and ranges count as 0, so that a viewport
    // from a stored or generated config never turns every point into NaN.
    const marginLeft = finiteOr(viewport.marginLeft, 0);
    const marginRight = finiteOr(viewport.marginRight, 0);
    const marginTop = finiteOr(viewport.marginTop, 0);
    const marginBottom = finiteOr(viewport.marginBottom, 0);
    const [xMin, xMax] = [finiteOr(viewport.xRange?.[0], 0), finiteOr(viewport.xRange?.[1], 0)];
    const [yMin, yMax] = [finiteOr(viewport.yRange?.[0], 0), finiteOr(viewport.yRange?.[1], 0)];
    this.xMin = xMin;
    this.yMin = yMin;
    this.xScale = xMax === xMin ? 0 : (width - marginLeft - marginRight) / (xMax - xMin);
    this.yScale = yMax === yMin ? 0 : (height - marginTop - marginBottom) / (yMax - yMin);
    this.marginLeft = marginLeft;
    this.marginBottom = marginBottom;
    this.height = height;
  }

  toPixel([x, y]: Point): Point {
    return [this.marginLeft + (x - this.xMin) * this.xScale, this.height - this.marginBottom - (y - this.yMin) * this.yScale];
  }

  toWorld([px, py]: Point): Point {
    return [
      this.xScale === 0 ? this.xMin : this.xMin + (px - this.marginLeft) / this.xScale,
      this.yScale === 0 ? this.yMin : this.yMin + (this.height - this.marginBottom - py) / this.yScale,
    ];
  }
}

/** Rotates about X, then Y, then Z, by the given angles in radians. */
export function rotate3D([x, y, z]: Point3D, rotation: { x?: number; y?: number; z?: number }): Point3D {
  const ax = finiteOr(rotation.x, 0);
  const ay = finiteOr(rotation.y, 0);
  const az = finiteOr(rotation.z, 0);
  const y1 = y * Math.cos(ax) - z * Math.sin(ax);
  const z1 = y * Math.sin(ax) + z * Math.cos(ax);
  const x2 = x * Math.cos(ay) + z1 * Math.sin(ay);
  const z2 = -x * Math.sin(ay) + z1 * Math.cos(ay);
  const x3 = x2 * Math.cos(az) - y1 * Math.sin(az);
  const y3 = x2 * Math.sin(az) + y1 * Math.cos(az);
  return [x3, y3, z2];
}

/** Projects a point for the camera, in the point's own units (the caller scales and offsets). */
export function project3D(point: Point3D, camera: Camera): Point {
  const [x, y, z] = camera.rotation ? rotate3D(point, camera.rotation) : point;
  if (camera.mode === "isometric") {
    return [(x - y) * Math.cos(Math.PI / 6), (x + y) * Math.sin(Math.PI / 6) - z];
  }
  const distance = typeof camera.distance === "number" && camera.distance ? camera.distance : 5;
  const fov = typeof camera.fov === "number" && camera.fov ? camera.fov : 60;
  const c = 1 / Math.tan(((fov / 2) * Math.PI) / 180);
  const depth = distance - z;
  if (!(depth > 0.000001)) return [0, 0];
  const f = (distance / depth) * c;
  return [x * f, y * f];
}
