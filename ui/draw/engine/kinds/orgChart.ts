// "diagram:orgchart": a tree of boxes, each subtree spread under its parent.
// Nodes caught in a parent cycle reach no root and are left out. A tree wider
// or deeper than the area is scaled down to fit under the heading.
import { asList, asRecord, asText, drawArrow, drawCentredNotice, drawHeading, drawLine, field, withState } from "../core";
import type { DrawingContext, RenderContext } from "../core";
import { boxesExtent, drawBoxText, drawRoundedBox, fitIntoArea, measureText } from "./graphShared";

const BOX_HEIGHT = 44;
const GAP = 36;
const LEVEL_STEP = 90;
const CONNECTOR = { color: "#374151", width: 1.5 };

interface OrgNode {
  id: string;
  title: string;
  hasParentField: boolean;
  parent: string;
  w: number;
  children: OrgNode[];
  span: number;
  x: number;
  y: number;
}

/** Roots in list order, each node linked under the first node carrying its parent's id. */
function buildTree(nodes: OrgNode[]): OrgNode[] {
  const byId = new Map<string, OrgNode>();
  for (const node of nodes) if (!byId.has(node.id)) byId.set(node.id, node);
  const roots: OrgNode[] = [];
  for (const node of nodes) {
    const parent = node.hasParentField ? byId.get(node.parent) : undefined;
    if (parent) parent.children.push(node);
    else roots.push(node);
  }
  return roots;
}

/** Subtree widths, visiting each node once, so a node reachable twice is drawn once. */
function measure(node: OrgNode, seen: Set<OrgNode>): number {
  seen.add(node);
  node.children = node.children.filter((child) => !seen.has(child));
  const widths = node.children.map((child) => measure(child, seen));
  const row = widths.reduce((sum, w) => sum + w, 0) + GAP * Math.max(0, widths.length - 1);
  node.span = node.children.length === 0 ? node.w : Math.max(node.w, row);
  return node.span;
}

function spreadRow(row: OrgNode[], left: number, y: number): void {
  let cursor = left;
  for (const node of row) {
    node.x = cursor + node.span / 2;
    node.y = y;
    cursor += node.span + GAP;
    const childrenWidth = node.children.reduce((sum, c) => sum + c.span, 0) + GAP * Math.max(0, node.children.length - 1);
    spreadRow(node.children, node.x - childrenWidth / 2, y + LEVEL_STEP);
  }
}

function collect(node: OrgNode, into: OrgNode[]): OrgNode[] {
  into.push(node);
  for (const child of node.children) collect(child, into);
  return into;
}

function drawTree(ctx: DrawingContext, node: OrgNode, connectors: boolean): void {
  for (const child of node.children) {
    if (connectors) {
      const midY = (node.y + BOX_HEIGHT / 2 + child.y - BOX_HEIGHT / 2) / 2;
      drawLine(ctx, [node.x, node.y + BOX_HEIGHT / 2], [node.x, midY], CONNECTOR);
      drawLine(ctx, [node.x, midY], [child.x, midY], CONNECTOR);
      drawArrow(ctx, [child.x, midY], [child.x, child.y - BOX_HEIGHT / 2], { ...CONNECTOR, headSize: 10 });
    }
    drawTree(ctx, child, connectors);
  }
  if (connectors) return;
  const colours = !node.hasParentField
    ? { fill: "#b91c1c", text: "#fef2f2" }
    : node.children.length > 0
      ? { fill: "#1d4ed8", text: "#eff6ff" }
      : { fill: "#15803d", text: "#f0fdf4" };
  drawRoundedBox(ctx, node.x, node.y, node.w, BOX_HEIGHT, 8, colours.fill);
  drawBoxText(ctx, node.title, node.x, node.y, colours.text);
}

export function renderOrgChart(config: unknown, context: RenderContext): void {
  const { ctx, width } = context;
  const record = asRecord(config) ?? {};
  const nodes: OrgNode[] = asList(field(record, "nodes")).flatMap((item) => {
    if (asRecord(item) === undefined) return [];
    const title = asText(field(item, "title"));
    const parent = field(item, "parent");
    return [
      {
        id: asText(field(item, "id")),
        title,
        hasParentField: parent !== undefined,
        parent: asText(parent),
        w: Math.max(90, Math.ceil(measureText(ctx, title, 14)) + 32),
        children: [],
        span: 0,
        x: 0,
        y: 0,
      },
    ];
  });
  if (nodes.length === 0) {
    drawCentredNotice(context, "组织结构图为空");
    return;
  }
  const title = asText(field(record, "title"));
  const roots = buildTree(nodes);
  const seen = new Set<OrgNode>();
  roots.forEach((root) => measure(root, seen));
  const total = roots.reduce((sum, r) => sum + r.span, 0) + GAP * Math.max(0, roots.length - 1);
  const top = 60 + (title ? 44 : 0);
  spreadRow(roots, Math.max(60, width / 2 - total / 2), top + 22);
  const placed = roots.flatMap((root) => collect(root, []));
  withState(ctx, () => {
    fitIntoArea(ctx, boxesExtent(placed.map((node) => ({ x: node.x, y: node.y, w: node.w, h: BOX_HEIGHT }))), width, context.height, title ? 60 : 10);
    for (const root of roots) drawTree(ctx, root, true);
    for (const root of roots) drawTree(ctx, root, false);
  });
  drawHeading(context, title, 36);
}
