// "diagram:flowchart": boxes in layers (top to bottom, or left to right),
// joined by elbow edges with optional label pills. An edge that closes a
// loop returns along a lane beside the boxes (right of them top to bottom,
// below them left to right) and comes into its target the way the incoming
// edges do; a chart larger than the area is scaled down to fit it.
import { asList, asRecord, asText, drawArrow, drawCentredNotice, drawLine, drawPolygon, drawRect, field, PALETTE, withState } from "../core";
import type { DrawingContext, Point, RenderContext } from "../core";
import { backEdges, boxesExtent, drawBoxText, drawPill, drawRoundedBox, fitIntoArea, layerNodes, measureText, readLinks } from "./graphShared";
import type { Extent } from "./graphShared";

const STYLES = {
  start: { fill: "#22c55e", text: "#14532d" },
  end: { fill: "#ef4444", text: "#7f1d1d" },
  process: { fill: "#3b82f6", text: "#1e3a8a" },
  decision: { fill: "#f59e0b", text: "#78350f" },
  io: { fill: "#a855f7", text: "#581c87" },
} as const;

type NodeType = keyof typeof STYLES;

const EDGE = { color: "#374151", width: 1.6 };
const GAP = 60;
const MARGIN = 70;
const LAYER_STEP = 110;
/** The closest layers of a tall chart stand before it is scaled down. */
const MIN_LAYER_STEP = 84;
/** From the boxes to the first return lane, and between return lanes. */
const LANE_GAP = 26;
const LANE_STEP = 18;
/** Between the widest box of one layer and the next, left to right. */
const HORIZONTAL_LAYER_GAP = 80;

interface FlowNode {
  id: string;
  text: string;
  type: NodeType;
  w: number;
  h: number;
  x: number;
  y: number;
}

export function flowBoxSize(text: string, type: string): { w: number; h: number } {
  return { w: Math.max(120, Array.from(text).length * 14 + 48), h: type === "decision" ? 68 : 50 };
}

function readNodes(config: Record<string, unknown>): FlowNode[] {
  return asList(field(config, "nodes")).flatMap((item) => {
    if (asRecord(item) === undefined) return [];
    const text = asText(field(item, "text"));
    const raw = asText(field(item, "type"), "process");
    const type: NodeType = Object.prototype.hasOwnProperty.call(STYLES, raw) ? (raw as NodeType) : "process";
    return [{ id: asText(field(item, "id")), text, type, ...flowBoxSize(text, type), x: 0, y: 0 }];
  });
}

/** Places each row of boxes side by side (or stacked), centred but starting no nearer the edge than the margin. */
function spread(sizes: readonly number[], centre: number): number[] {
  const total = sizes.reduce((sum, size) => sum + size, 0) + GAP * Math.max(0, sizes.length - 1);
  let cursor = Math.max(MARGIN, centre - total / 2);
  return sizes.map((size) => {
    const middle = cursor + size / 2;
    cursor += size + GAP;
    return middle;
  });
}

function layoutVertical(layers: FlowNode[][], width: number, height: number): void {
  const gaps = Math.max(1, layers.length - 1);
  const step = Math.min(LAYER_STEP, Math.max(MIN_LAYER_STEP, (height - 2 * MARGIN) / gaps));
  const top = MARGIN + Math.max(0, (height - 2 * MARGIN - (layers.length - 1) * step) / 2);
  layers.forEach((row, level) => {
    const xs = spread(row.map((node) => node.w), width / 2);
    row.forEach((node, i) => Object.assign(node, { x: xs[i], y: top + level * step }));
  });
}

function layoutHorizontal(layers: FlowNode[][], width: number, height: number): void {
  const columnWidths = layers.map((column) => Math.max(0, ...column.map((node) => node.w)));
  const total = columnWidths.reduce((sum, w) => sum + w, 0) + HORIZONTAL_LAYER_GAP * Math.max(0, layers.length - 1);
  let cursor = Math.max(MARGIN, width / 2 - total / 2);
  layers.forEach((column, level) => {
    const x = cursor + columnWidths[level] / 2;
    cursor += columnWidths[level] + HORIZONTAL_LAYER_GAP;
    const ys = spread(column.map((node) => node.h), height / 2);
    column.forEach((node, i) => Object.assign(node, { x, y: ys[i] }));
  });
}

function drawEdge(ctx: DrawingContext, source: FlowNode, target: FlowNode, label: string, vertical: boolean): void {
  let points: [Point, Point, Point, Point];
  if (vertical) {
    const start: Point = [source.x, source.y + source.h / 2];
    const end: Point = [target.x, target.y - target.h / 2];
    const midY = (start[1] + end[1]) / 2;
    points = [start, [start[0], midY], [end[0], midY], end];
  } else {
    const start: Point = [source.x + source.w / 2, source.y];
    const end: Point = [target.x - target.w / 2, target.y];
    const midX = (start[0] + end[0]) / 2;
    points = [start, [midX, start[1]], [midX, end[1]], end];
  }
  drawLine(ctx, points[0], points[1], EDGE);
  drawLine(ctx, points[1], points[2], EDGE);
  drawArrow(ctx, points[2], points[3], { ...EDGE, headSize: 10 });
  if (label) drawPill(ctx, label, points[2][0], points[2][1], "#78350f");
}

/** Where each loop's return lane runs: an x right of every box, or a y below every box. */
function returnLanes(nodes: readonly FlowNode[], count: number, vertical: boolean): number[] {
  const edge = vertical ? Math.max(...nodes.map((node) => node.x + node.w / 2)) : Math.max(...nodes.map((node) => node.y + node.h / 2));
  return Array.from({ length: count }, (_, i) => edge + LANE_GAP + i * LANE_STEP);
}

/** From a box to where a returning edge turns, and from where it turns back to its target's incoming side. */
const RETURN_STUB = 14;

/**
 * A loop's return: out of the source's far side (below it, or right of it
 * left to right) into the gap after its row, along the lane beside every box,
 * back into the gap before the target's row, and into the target from the
 * side its incoming edges use, so that it crosses no box.
 */
function drawReturnEdge(ctx: DrawingContext, source: FlowNode, target: FlowNode, label: string, lane: number, vertical: boolean): void {
  const points: Point[] = vertical
    ? [
        [source.x, source.y + source.h / 2],
        [source.x, source.y + source.h / 2 + RETURN_STUB],
        [lane, source.y + source.h / 2 + RETURN_STUB],
        [lane, target.y - target.h / 2 - RETURN_STUB],
        [target.x, target.y - target.h / 2 - RETURN_STUB],
        [target.x, target.y - target.h / 2],
      ]
    : [
        [source.x + source.w / 2, source.y],
        [source.x + source.w / 2 + RETURN_STUB, source.y],
        [source.x + source.w / 2 + RETURN_STUB, lane],
        [target.x - target.w / 2 - RETURN_STUB, lane],
        [target.x - target.w / 2 - RETURN_STUB, target.y],
        [target.x - target.w / 2, target.y],
      ];
  for (let k = 1; k < points.length - 1; k++) drawLine(ctx, points[k - 1], points[k], EDGE);
  drawArrow(ctx, points[points.length - 2], points[points.length - 1], { ...EDGE, headSize: 10 });
  if (label) drawPill(ctx, label, (points[2][0] + points[3][0]) / 2, (points[2][1] + points[3][1]) / 2, "#78350f");
}

/** What the boxes, the return lanes and their label pills cover. */
function chartExtent(ctx: DrawingContext, nodes: readonly FlowNode[], lanes: readonly number[], labels: readonly string[], vertical: boolean): Extent {
  const box = boxesExtent(nodes);
  lanes.forEach((lane, i) => {
    const half = labels[i] ? measureText(ctx, labels[i], 12) / 2 + 5 : 0;
    if (vertical) box.right = Math.max(box.right, lane + half);
    else box.bottom = Math.max(box.bottom, lane + (labels[i] ? 9 : 0));
  });
  return box;
}

function drawNode(ctx: DrawingContext, node: FlowNode): void {
  const { x, y, w, h } = node;
  const style = STYLES[node.type];
  const outline = { fill: style.fill, stroke: PALETTE.ink, width: 1.5 };
  const left = x - w / 2;
  const top = y - h / 2;
  if (node.type === "start" || node.type === "end") {
    drawRoundedBox(ctx, x, y, w, h, h / 2, style.fill);
  } else if (node.type === "decision") {
    drawPolygon(ctx, [[x, top], [left + w, y], [x, top + h], [left, y]], outline);
  } else if (node.type === "io") {
    drawPolygon(ctx, [[left + 14, top], [left + w, top], [left + w - 14, top + h], [left, top + h]], outline);
  } else {
    drawRect(ctx, left, top, w, h, outline);
  }
  drawBoxText(ctx, node.text, x, y, style.text);
}

export function renderFlowchart(config: unknown, context: RenderContext): void {
  const record = asRecord(config) ?? {};
  const nodes = readNodes(record);
  if (nodes.length === 0) {
    drawCentredNotice(context, "流程图为空");
    return;
  }
  const links = readLinks(field(record, "edges"));
  const layers = layerNodes(
    nodes.map((node) => node.id),
    links,
  ).map((row) => row.map((index) => nodes[index]));
  const vertical = asText(field(record, "orientation"), "vertical") === "vertical";
  if (vertical) layoutVertical(layers, context.width, context.height);
  else layoutHorizontal(layers, context.width, context.height);
  const byId = new Map<string, FlowNode>();
  for (const node of nodes) if (!byId.has(node.id)) byId.set(node.id, node);
  const loops = backEdges(
    nodes.map((node) => node.id),
    links,
  );
  const drawn = links.filter((link) => byId.has(link.from) && byId.has(link.to));
  const returns = drawn.filter((link) => loops.has(link));
  const lanes = returnLanes(nodes, returns.length, vertical);
  const { ctx } = context;
  withState(ctx, () => {
    fitIntoArea(ctx, chartExtent(ctx, nodes, lanes, returns.map((link) => link.label), vertical), context.width, context.height);
    for (const link of drawn) {
      const [source, target] = [byId.get(link.from), byId.get(link.to)] as [FlowNode, FlowNode];
      const lane = returns.indexOf(link);
      if (lane >= 0) drawReturnEdge(ctx, source, target, link.label, lanes[lane], vertical);
      else drawEdge(ctx, source, target, link.label, vertical);
    }
    for (const node of nodes) drawNode(ctx, node);
  });
}
