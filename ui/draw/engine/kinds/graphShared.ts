// What the graph-like general kinds (flowchart, mind map, concept map,
// organisation chart) share: rounded boxes, relation pills, the empty state,
// text measuring and the layering of a directed graph.
import { drawText, fontString, withState } from "../core";
import type { DrawingContext, RenderContext } from "../core";

export const OUTLINE = "#1f2937";

/** The width of a text in the engine's font, without markup. */
export function measureText(ctx: DrawingContext, text: string, fontSize: number, bold = false): number {
  return withState(ctx, () => {
    ctx.font = fontString(fontSize, false, bold);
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

/** A box centred on (cx, cy): filled, then outlined in #1f2937 at width 1.5. */
export function drawRoundedBox(ctx: DrawingContext, cx: number, cy: number, w: number, h: number, radius: number, fill: string): void {
  withState(ctx, () => {
    traceRoundedRect(ctx, cx - w / 2, cy - h / 2, w, h, radius);
    ctx.fillStyle = fill;
    ctx.fill();
    ctx.strokeStyle = OUTLINE;
    ctx.lineWidth = 1.5;
    ctx.stroke();
  });
}

/** A relation label: 12 px text on a #fbbf24 rounded rectangle centred on the point. */
export function drawPill(ctx: DrawingContext, text: string, cx: number, cy: number, outline?: string): void {
  const w = measureText(ctx, text, 12) + 10;
  withState(ctx, () => {
    traceRoundedRect(ctx, cx - w / 2, cy - 9, w, 18, 4);
    ctx.fillStyle = "#fbbf24";
    ctx.fill();
    if (outline !== undefined) {
      ctx.strokeStyle = outline;
      ctx.lineWidth = 1;
      ctx.stroke();
    }
  });
  drawText(ctx, text, cx, cy, { fontSize: 12, color: "#78350f", align: "center", baseline: "middle" });
}

export function drawEmptyState(context: RenderContext, text: string): void {
  drawText(context.ctx, text, context.width / 2, context.height / 2, { fontSize: 16, color: OUTLINE, align: "center", baseline: "middle" });
}

export function drawBoxText(ctx: DrawingContext, text: string, cx: number, cy: number, color: string, fontSize = 14, bold = true): void {
  drawText(ctx, text, cx, cy, { fontSize, bold, color, align: "center", baseline: "middle" });
}

export interface Link {
  from: string;
  to: string;
  label: string;
}

/**
 * Layers of a directed graph: every node starts in layer 0, and each edge
 * lifts its target above its source, pass after pass while anything changes,
 * at most nodes + edges + 4 passes (so cycles end). An edge end that names no
 * node still counts, so an edge into a missing node can add an empty last
 * layer. Answers the node indices of layers 0 to the highest one reached.
 */
export function layerNodes(ids: readonly string[], links: readonly Link[]): number[][] {
  const layer = new Map<string, number>(ids.map((id) => [id, 0]));
  const passes = ids.length + links.length + 4;
  for (let pass = 0; pass < passes; pass++) {
    let changed = false;
    for (const { from, to } of links) {
      const lifted = (layer.get(from) ?? 0) + 1;
      if (lifted > (layer.get(to) ?? 0)) {
        layer.set(to, lifted);
        changed = true;
      }
    }
    if (!changed) break;
  }
  const highest = Math.max(0, ...layer.values());
  const layers: number[][] = Array.from({ length: highest + 1 }, () => []);
  ids.forEach((id, index) => layers[layer.get(id) ?? 0].push(index));
  return layers;
}
