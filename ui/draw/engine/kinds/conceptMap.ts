// "diagram:concept": concept boxes in layers, around a hub, or on a circle,
// joined by labelled arrows clipped to the boxes' edges. Two relations
// between the same pair in opposite directions run side by side, each with
// its label nearer its own source; a map larger than the area is scaled down.
import { asList, asRecord, asText, boxExit, drawArrow, drawCentredNotice, field, PALETTE, withState } from "../core";
import type { DrawingContext, Point, RenderContext } from "../core";
import { boxesExtent, drawBoxText, drawPill, drawRoundedBox, fitIntoArea, layerNodes, measureText, readLinks } from "./graphShared";
import type { Link } from "./graphShared";

const BOX_HEIGHT = 40;
const LAYER_STEP = 120;
const GAP = 50;

interface ConceptNode {
  id: string;
  text: string;
  w: number;
  x: number;
  y: number;
}

function layoutLayers(nodes: ConceptNode[], links: Link[], width: number, height: number): void {
  const layers = layerNodes(
    nodes.map((n) => n.id),
    links,
  );
  const top = 70 + Math.max(0, (height - 140 - (layers.length - 1) * LAYER_STEP) / 2);
  layers.forEach((row, level) => {
    const total = row.reduce((sum, i) => sum + nodes[i].w, 0) + GAP * Math.max(0, row.length - 1);
    let cursor = width / 2 - total / 2;
    for (const i of row) {
      nodes[i].x = cursor + nodes[i].w / 2;
      nodes[i].y = top + level * LAYER_STEP;
      cursor += nodes[i].w + GAP;
    }
  });
}

function layoutCircle(nodes: ConceptNode[], width: number, height: number, hub: boolean): void {
  const centre: Point = [width / 2, height / 2];
  const radius = Math.max(0, Math.min(width, height) / 2 - 70);
  const ring = hub ? nodes.slice(1) : nodes;
  if (hub) [nodes[0].x, nodes[0].y] = centre;
  ring.forEach((node, k) => {
    const angle = (2 * Math.PI * k) / ring.length - Math.PI / 2;
    node.x = centre[0] + radius * Math.cos(angle);
    node.y = centre[1] + radius * Math.sin(angle);
  });
}

/** The node touching the most relations (each end counts once); ties go to the earliest. */
function centralIndex(nodes: ConceptNode[], links: Link[]): number {
  const touches = new Map<string, number>();
  for (const { from, to } of links) {
    touches.set(from, (touches.get(from) ?? 0) + 1);
    touches.set(to, (touches.get(to) ?? 0) + 1);
  }
  let best = 0;
  nodes.forEach((node, i) => {
    if ((touches.get(node.id) ?? 0) > (touches.get(nodes[best].id) ?? 0)) best = i;
  });
  return best;
}

/** Between the two arrows of a pair of opposite relations. */
const PAIR_OFFSET = 7;

function drawRelation(ctx: DrawingContext, source: ConceptNode, target: ConceptNode, label: string, paired: boolean): void {
  const from = boxExit([source.x, source.y], source.w / 2, BOX_HEIGHT / 2, [target.x, target.y]);
  const to = boxExit([target.x, target.y], target.w / 2, BOX_HEIGHT / 2, [source.x, source.y]);
  const length = Math.hypot(to[0] - from[0], to[1] - from[1]) || 1;
  // Each of a pair keeps to its own side (to the right of its direction) and carries its label a third of the way along.
  const [nx, ny] = paired ? [(-(to[1] - from[1]) / length) * PAIR_OFFSET, ((to[0] - from[0]) / length) * PAIR_OFFSET] : [0, 0];
  const start: Point = [from[0] + nx, from[1] + ny];
  const end: Point = [to[0] + nx, to[1] + ny];
  drawArrow(ctx, start, end, { color: PALETTE.muted, width: 1.6, headSize: 10 });
  const t = paired ? 1 / 3 : 1 / 2;
  if (label) drawPill(ctx, label, start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t);
}

export function renderConceptMap(config: unknown, context: RenderContext): void {
  const { ctx, width, height } = context;
  const record = asRecord(config) ?? {};
  const nodes: ConceptNode[] = asList(field(record, "nodes")).flatMap((item) => {
    if (asRecord(item) === undefined) return [];
    const text = asText(field(item, "text"));
    return [{ id: asText(field(item, "id")), text, w: Math.max(70, Math.ceil(measureText(ctx, text, 14)) + 28), x: 0, y: 0 }];
  });
  if (nodes.length === 0) {
    drawCentredNotice(context, "概念图为空");
    return;
  }
  const byId = new Map<string, ConceptNode>();
  for (const node of nodes) if (!byId.has(node.id)) byId.set(node.id, node);
  const links = readLinks(field(record, "relations"));
  const layout = asText(field(record, "layout"), "hierarchical");
  if (layout === "hierarchical") layoutLayers(nodes, links, width, height);
  else layoutCircle(nodes, width, height, layout === "radial" && nodes.length > 1);
  const present = links.filter((link) => byId.has(link.from) && byId.has(link.to));
  const reversed = (link: { from: string; to: string }) => link.from !== link.to && present.some((other) => other.from === link.to && other.to === link.from);
  const central = centralIndex(nodes, present);
  withState(ctx, () => {
    fitIntoArea(ctx, boxesExtent(nodes.map((node) => ({ x: node.x, y: node.y, w: node.w, h: BOX_HEIGHT }))), width, height);
    for (const link of present) drawRelation(ctx, byId.get(link.from) as ConceptNode, byId.get(link.to) as ConceptNode, link.label, reversed(link));
    nodes.forEach((node, i) => {
      const hub = i === central;
      drawRoundedBox(ctx, node.x, node.y, node.w, BOX_HEIGHT, 10, hub ? PALETTE.red : PALETTE.blue);
      drawBoxText(ctx, node.text, node.x, node.y, hub ? "#fef2f2" : "#f0f9ff");
    });
  });
}
