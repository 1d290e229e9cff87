// What the graph-like general kinds (flowchart, mind map, concept map,
// organisation chart, table) share: rounded boxes, relation pills, box
// texts, reading links, text measuring and the layering of a directed graph.
import { asList, asRecord, asText, drawText, field, fontString, PALETTE, plainTextWidth, traceRoundedRect, withState } from "../core";
import type { DrawingContext } from "../core";

/** The width of a text in the engine's font, without markup. */
export function measureText(ctx: DrawingContext, text: string, fontSize: number, bold = false): number {
  return plainTextWidth(ctx, text, fontString(fontSize, false, bold));
}

/** A box centred on (cx, cy): filled, then outlined in #1f2937 at width 1.5. */
export function drawRoundedBox(ctx: DrawingContext, cx: number, cy: number, w: number, h: number, radius: number, fill: string): void {
  withState(ctx, () => {
    traceRoundedRect(ctx, cx - w / 2, cy - h / 2, w, h, radius);
    ctx.fillStyle = fill;
    ctx.fill();
    ctx.strokeStyle = PALETTE.ink;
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

export function drawBoxText(ctx: DrawingContext, text: string, cx: number, cy: number, color: string, fontSize = 14, bold = true): void {
  drawText(ctx, text, cx, cy, { fontSize, bold, color, align: "center", baseline: "middle" });
}

/** What a drawing covers, in the area's pixels. */
export interface Extent {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The extent of boxes given by their centres and sizes. */
export function boxesExtent(boxes: readonly { x: number; y: number; w: number; h: number }[]): Extent {
  return {
    left: Math.min(...boxes.map((b) => b.x - b.w / 2)),
    top: Math.min(...boxes.map((b) => b.y - b.h / 2)),
    right: Math.max(...boxes.map((b) => b.x + b.w / 2)),
    bottom: Math.max(...boxes.map((b) => b.y + b.h / 2)),
  };
}

/**
 * Scales (never up) and moves what will be drawn next so that the extent
 * lies inside the area, `pad` px from its sides and below `top`; a drawing
 * that already lies inside is left as laid out. Call it inside withState.
 */
export function fitIntoArea(ctx: DrawingContext, box: Extent, width: number, height: number, top = 10, pad = 10): void {
  const fits = box.left >= pad && box.top >= top && box.right <= width - pad && box.bottom <= height - pad;
  const w = box.right - box.left;
  const h = box.bottom - box.top;
  if (fits || !(w > 0) || !(h > 0)) return;
  const scale = Math.max(0, Math.min(1, (width - 2 * pad) / w, (height - top - pad) / h));
  ctx.translate((width - w * scale) / 2 - box.left * scale, top + (height - top - pad - h * scale) / 2 - box.top * scale);
  ctx.scale(scale, scale);
}

export interface Link {
  from: string;
  to: string;
  label: string;
}

export function readLinks(value: unknown): Link[] {
  return asList(value).flatMap((item) =>
    asRecord(item) === undefined ? [] : [{ from: asText(field(item, "from")), to: asText(field(item, "to")), label: asText(field(item, "label")) }],
  );
}

/**
 * The edges that close a cycle: a depth-first walk from the nodes nothing
 * points at (in the order given, then any node not yet reached) marks an edge
 * into a node still on the walk's path as a back edge. Without these the
 * graph has no cycle, so it can be layered.
 */
export function backEdges(ids: readonly string[], links: readonly Link[]): Set<Link> {
  const out = new Map<string, Link[]>();
  for (const link of links) out.set(link.from, [...(out.get(link.from) ?? []), link]);
  const targets = new Set(links.map((link) => link.to));
  const state = new Map<string, "open" | "done">();
  const back = new Set<Link>();
  const walk = (start: string): void => {
    // An explicit stack: a long chain must not exhaust the call stack.
    const stack: { id: string; next: number }[] = [{ id: start, next: 0 }];
    state.set(start, "open");
    while (stack.length > 0) {
      const top = stack[stack.length - 1];
      const edges = out.get(top.id) ?? [];
      if (top.next >= edges.length) {
        state.set(top.id, "done");
        stack.pop();
        continue;
      }
      const link = edges[top.next++];
      const seen = state.get(link.to);
      if (seen === "open") back.add(link);
      else if (seen === undefined) {
        state.set(link.to, "open");
        stack.push({ id: link.to, next: 0 });
      }
    }
  };
  for (const id of ids) if (!targets.has(id) && !state.has(id)) walk(id);
  for (const id of ids) if (!state.has(id)) walk(id);
  return back;
}

/**
 * Layers of a directed graph: the back edges of its cycles are set aside,
 * every node starts in layer 0, and each remaining edge lifts its target
 * below its source until nothing changes (the longest path from a root). An
 * edge end that names no node still counts, so an edge into a missing node
 * can add an empty last layer. Answers the node indices of layers 0 to the
 * highest one reached; every node stands in exactly one layer.
 */
export function layerNodes(ids: readonly string[], links: readonly Link[]): number[][] {
  const back = backEdges(ids, links);
  const forward = links.filter((link) => !back.has(link));
  const layer = new Map<string, number>(ids.map((id) => [id, 0]));
  const passes = ids.length + forward.length + 4;
  for (let pass = 0; pass < passes; pass++) {
    let changed = false;
    for (const { from, to } of forward) {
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
