// The shapes the diagram engine hands around: documents, render options and
// the context every renderer draws through.
import type { Coord2D } from "./coords";

/** A point in canvas pixels or world units, as [x, y]. */
export type Point = [number, number];

/** A point in three dimensions, as [x, y, z]. */
export type Point3D = [number, number, number];

/** One diagram document: the registry key of its kind and that kind's input. */
export interface OmniDiagram {
  kind: string;
  config?: unknown;
}

/** The 2-D drawing context the engine and its renderers draw on. */
export type DrawingContext = CanvasRenderingContext2D;

/** Something with a backing store that offers a 2-D drawing context. */
export interface DrawingSurface {
  width: number;
  height: number;
  getContext(contextId: "2d"): DrawingContext | null;
}

export interface RenderContext {
  /** Already scaled so that one unit is one CSS pixel. */
  ctx: DrawingContext;
  /** The drawing area in CSS pixels. */
  width: number;
  height: number;
  /** Present when the render options carry a viewport. */
  coord2D?: Coord2D;
  camera?: Camera;
}

/**
 * Draws one kind's config. Configs come from AI tool results, stored rows and
 * imports, so a renderer treats its config as untrusted input.
 */
export type DiagramRenderer = (config: unknown, context: RenderContext) => void;

/**
 * What the tutor is told about a kind: what it draws, and the config fields
 * its renderer reads with the shape of each value.
 */
export interface KindGuide {
  description: string;
  fields: Readonly<Record<string, string>>;
}

/** The samples file beside a kind: valid configs, one per branch the kind draws. */
export interface KindSamples {
  kind: string;
  samples: readonly unknown[];
}

/** One diagram kind, as its group lists it: everything the engine, the tutor and the tests know of it. */
export interface DiagramKindDescriptor {
  /** The registry key, such as "physics:force". */
  id: string;
  render: DiagramRenderer;
  samples: KindSamples;
  guide: KindGuide;
}

export interface Viewport {
  xRange: [number, number];
  yRange: [number, number];
  marginTop?: number;
  marginBottom?: number;
  marginLeft?: number;
  marginRight?: number;
}

export interface GridOptions {
  /** Pixels per grid unit [40]. */
  step?: number;
  /** Minor divisions per major interval [4]. */
  minorEvery?: number;
  minorColor?: string;
  majorColor?: string;
  /** Pixel position of the grid's zero point [[0, 0]]. */
  origin?: Point;
}

export interface AxesOptions {
  origin: Point;
  canvasWidth?: number;
  canvasHeight?: number;
  step?: number;
  xLabel?: string;
  yLabel?: string;
  color?: string;
}

export interface Camera {
  /** "isometric", or any other value for a perspective projection. */
  mode: string;
  rotation?: { x: number; y: number; z: number };
  distance?: number;
  /** Field of view in degrees [60]. */
  fov?: number;
}

/** A scale and an offset, in CSS pixels, applied to what the kind draws. */
export interface ContentTransform {
  scale: number;
  tx: number;
  ty: number;
}

export interface RenderOptions {
  dpr?: number;
  /** Moves and scales the kind's drawing (not the paper, grid or axes) after it has laid itself out. */
  contentTransform?: ContentTransform;
  background?: string;
  viewport?: Viewport;
  showGrid?: boolean;
  gridOptions?: GridOptions;
  showAxes?: boolean;
  axesOptions?: AxesOptions;
  camera?: Camera;
}

export type TextAlign = "left" | "center" | "right";
export type TextBaseline = "alphabetic" | "top" | "middle" | "bottom";

export interface TextOptions {
  color?: string;
  fontSize?: number;
  align?: TextAlign;
  baseline?: TextBaseline;
  italic?: boolean;
  bold?: boolean;
}
