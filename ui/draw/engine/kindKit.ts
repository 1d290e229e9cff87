// What every diagram kind draws the same way: the palette, the title and
// heading, the notices for a config that has nothing to show, the guard
// that keeps a failure inside the canvas, and the shapes that kinds of more
// than one group draw. Kinds reach it through core.ts.
import { asRecord } from "./guards";
import { withState } from "./state";
import { drawText } from "./text";
import type { DiagramRenderer, DrawingContext, Point, RenderContext } from "./types";

type PaletteEntry = "ink" | "muted" | "faint" | "alert" | "red" | "blue" | "green" | "violet" | "purple";

/**
 * The colours the kinds share, named by what they paint. The accents tell
 * one curve, ray, arrow or part from another; violet and purple are two
 * accents, not one, as the molecular biology kind draws both side by side.
 * Entries are typed as plain text so that a kind can hand any configured
 * colour where it hands a palette entry.
 */
export const PALETTE: Readonly<Record<PaletteEntry, string>> = {
  /** Texts, outlines and the lines of most drawings. */
  ink: "#1f2937",
  /** Secondary texts, axes and auxiliary marks. */
  muted: "#6b7280",
  /** Faint rules, hatching and normals. */
  faint: "#9ca3af",
  /** Notices of a drawing that cannot be shown. */
  alert: "#dc2626",
  red: "#dc2626",
  blue: "#2563eb",
  green: "#16a34a",
  violet: "#7c3aed",
  purple: "#9333ea",
};

/** A kind's title at (24, 24) unless placed elsewhere: 16 px bold ink. */
export function drawTitle(ctx: DrawingContext, text: string, x = 24, y = 24): void {
  drawText(ctx, text, x, y, { fontSize: 16, bold: true, color: PALETTE.ink });
}

/** A kind's subtitle under its title at (24, 46): 12 px muted. */
export function drawSubtitle(ctx: DrawingContext, text: string): void {
  drawText(ctx, text, 24, 46, { fontSize: 12, color: PALETTE.muted });
}

/** The explanatory line at the foot of a diagram: 12 px ink, 28 px above the bottom. */
export function drawFootnote(ctx: DrawingContext, height: number, text: string): void {
  drawText(ctx, text, 24, height - 28, { fontSize: 12, color: PALETTE.ink });
}

/** A centred 18 px bold ink heading at y; an empty title draws nothing. */
export function drawHeading(context: RenderContext, title: string, y: number): void {
  if (title) drawText(context.ctx, title, context.width / 2, y, { fontSize: 18, bold: true, color: PALETTE.ink, align: "center", baseline: "middle" });
}

export interface NoticeStyle {
  fontSize: number;
  color: string;
}

/** How each group sets its notices. */
export const NOTICE = {
  /** Nothing to draw, in the general and image kinds. */
  empty: { fontSize: 16, color: PALETTE.ink },
  /** Nothing to draw, in the biology kinds. */
  emptySmall: { fontSize: 13, color: PALETTE.ink },
  /** A list with nothing to draw, in the physics kinds. */
  emptyMuted: { fontSize: 13, color: PALETTE.muted },
  /** A config that cannot be drawn, in the physics kinds. */
  error: { fontSize: 16, color: PALETTE.alert },
  /** A config that cannot be drawn, in the chemistry kinds. */
  errorSmall: { fontSize: 14, color: PALETTE.alert },
} as const satisfies Record<string, NoticeStyle>;

/** A notice centred on the drawing area, by default as an empty general kind draws it. */
export function drawCentredNotice(context: RenderContext, text: string, style: NoticeStyle = NOTICE.empty): void {
  drawText(context.ctx, text, context.width / 2, context.height / 2, { ...style, align: "center", baseline: "middle" });
}

/**
 * A notice that starts `inset` px left of the centre, left-aligned on the
 * middle line, the way the physics and biology kinds place theirs.
 */
export function drawInsetNotice(ctx: DrawingContext, width: number, height: number, text: string, inset: number, style: NoticeStyle): void {
  drawText(ctx, text, width / 2 - inset, height / 2, style);
}

export interface RendererGuard {
  /** What replaces a drawing that failed part-way. */
  failure: (context: RenderContext) => void;
  /** What a config that is not an object draws; without it such a config reads as an empty one. */
  notAnObject?: (context: RenderContext) => void;
}

/**
 * Makes a kind's renderer from its drawing: the drawing gets the config as an
 * object and runs between save() and restore(), and anything that fails while
 * drawing leaves the guard's failure drawing instead of leaving the renderer.
 */
export function guardedRenderer(draw: (config: Record<string, unknown>, context: RenderContext) => void, guard: RendererGuard): DiagramRenderer {
  return (config, context) => {
    const record = asRecord(config);
    if (record === undefined && guard.notAnObject !== undefined) {
      guard.notAnObject(context);
      return;
    }
    try {
      withState(context.ctx, () => draw(record ?? {}, context));
    } catch {
      guard.failure(context);
    }
  };
}

/** The width of a text without markup in the given font, as the canvas measures it. */
export function plainTextWidth(ctx: DrawingContext, text: string, font: string): number {
  return withState(ctx, () => {
    ctx.font = font;
    return ctx.measureText(text).width;
  });
}

/** Adds a rectangle with four corner arcs to the path; the radius is held to half the width and height. */
export function traceRoundedRect(ctx: DrawingContext, x: number, y: number, w: number, h: number, radius: number): void {
  const r = Math.max(0, Math.min(radius, w / 2, h / 2));
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.lineTo(x + w - r, y);
  ctx.arc(x + w - r, y + r, r, -Math.PI / 2, 0);
  ctx.lineTo(x + w, y + h - r);
  ctx.arc(x + w - r, y + h - r, r, 0, Math.PI / 2);
  ctx.lineTo(x + r, y + h);
  ctx.arc(x + r, y + h - r, r, Math.PI / 2, Math.PI);
  ctx.lineTo(x, y + r);
  ctx.arc(x + r, y + r, r, Math.PI, (3 * Math.PI) / 2);
  ctx.closePath();
}

/** Where the ray from a box's centre towards `towards` leaves the box. */
export function boxExit(centre: Point, halfWidth: number, halfHeight: number, towards: Point): Point {
  const dx = towards[0] - centre[0];
  const dy = towards[1] - centre[1];
  if (dx === 0 && dy === 0) return centre;
  const t = Math.min(dx === 0 ? Infinity : halfWidth / Math.abs(dx), dy === 0 ? Infinity : halfHeight / Math.abs(dy));
  return [centre[0] + dx * Math.min(1, t), centre[1] + dy * Math.min(1, t)];
}

/** A filled and outlined ellipse, solid whatever dash the context holds; negative radii draw as zero. */
export function drawEllipse(ctx: DrawingContext, centre: Point, rx: number, ry: number, rotation: number, stroke: string, fill: string, width: number): void {
  withState(ctx, () => {
    ctx.beginPath();
    ctx.ellipse(centre[0], centre[1], Math.max(0, rx), Math.max(0, ry), rotation, 0, Math.PI * 2);
    ctx.fillStyle = fill;
    ctx.fill();
    ctx.strokeStyle = stroke;
    ctx.lineWidth = width;
    ctx.setLineDash([]);
    ctx.stroke();
  });
}

export interface StrokeStyle {
  color: string;
  width: number;
  /** Dash pattern; solid when absent. */
  dash?: number[];
  /** Round line ends when set; the context's own otherwise. */
  roundCaps?: boolean;
}

/** An open polyline through the points, with round joins; fewer than two points draw nothing. */
export function drawPolyline(ctx: DrawingContext, points: readonly Point[], style: StrokeStyle): void {
  if (points.length < 2) return;
  withState(ctx, () => {
    ctx.strokeStyle = style.color;
    ctx.lineWidth = style.width;
    ctx.lineJoin = "round";
    ctx.setLineDash(style.dash ?? []);
    if (style.roundCaps) ctx.lineCap = "round";
    ctx.beginPath();
    ctx.moveTo(points[0][0], points[0][1]);
    for (const [x, y] of points.slice(1)) ctx.lineTo(x, y);
    ctx.stroke();
  });
}
