// "diagram:mindmap": a centre box with branches spreading to the left and the
// right, each subtree stacked in its own vertical span. A map larger than the
// area is scaled down to fit it.
import { asColour, asList, asRecord, asText, drawCentredNotice, drawCurve, field, PALETTE, withState } from "../core";
import type { DrawingContext, RenderContext } from "../core";
import { boxesExtent, drawBoxText, drawRoundedBox, fitIntoArea, measureText } from "./graphShared";

/** Branch fills, each dark enough for white 14 px text (contrast at least 4.5). */
export const MINDMAP_PALETTE = [PALETTE.blue, "#15803d", PALETTE.purple, "#c2410c", "#0e7490", "#db2777", "#a16207", "#4f46e5"];
export const BRANCH_TEXT = "#ffffff";

const BOX_HEIGHT = 36;
const GAP = 14;
const STEP_OUT = 170;
/** Bounds for untrusted trees: nesting and the total number of boxes. */
const MAX_DEPTH = 24;
const MAX_BOXES = 1500;

interface Branch {
  text: string;
  w: number;
  fill: string;
  children: Branch[];
  span: number;
  x: number;
  y: number;
}

interface Reader {
  ctx: DrawingContext;
  boxes: number;
}

function readBranches(reader: Reader, value: unknown, depth: number, sideStart = 0): Branch[] {
  if (depth >= MAX_DEPTH) return [];
  const branches: Branch[] = [];
  for (const item of asList(value)) {
    if (asRecord(item) === undefined || reader.boxes >= MAX_BOXES) continue;
    reader.boxes += 1;
    const text = asText(field(item, "text")) || "分支";
    const index = branches.length + sideStart;
    branches.push({
      text,
      w: Math.max(60, Math.ceil(measureText(reader.ctx, text, 14)) + 32),
      fill: MINDMAP_PALETTE[(index + depth) % MINDMAP_PALETTE.length],
      children: readBranches(reader, field(item, "children"), depth + 1),
      span: 0,
      x: 0,
      y: 0,
    });
  }
  return branches;
}

function measureSpan(branch: Branch): number {
  const children = branch.children.map(measureSpan);
  const stacked = children.reduce((sum, span) => sum + span, 0) + GAP * Math.max(0, children.length - 1);
  branch.span = children.length === 0 ? BOX_HEIGHT : Math.max(BOX_HEIGHT, stacked);
  return branch.span;
}

/** Stacks branches around (x of their parent, centreY), 170 px further out in `direction`. */
function place(branches: Branch[], parentX: number, centreY: number, direction: number): void {
  const total = branches.reduce((sum, b) => sum + b.span, 0) + GAP * Math.max(0, branches.length - 1);
  let top = centreY - total / 2;
  for (const branch of branches) {
    branch.x = parentX + direction * STEP_OUT;
    branch.y = top + branch.span / 2;
    top += branch.span + GAP;
    place(branch.children, branch.x, branch.y, direction);
  }
}

function connect(ctx: DrawingContext, fromX: number, fromY: number, child: Branch, direction: number): void {
  const endX = child.x - (direction * child.w) / 2;
  drawCurve(ctx, [fromX, fromY], [[fromX + direction * 50, fromY], [endX - direction * 50, child.y]], [endX, child.y], { color: PALETTE.muted, width: 1.6 });
}

function drawConnectors(ctx: DrawingContext, parent: Branch, direction: number): void {
  for (const child of parent.children) {
    connect(ctx, parent.x + (direction * parent.w) / 2, parent.y, child, direction);
    drawConnectors(ctx, child, direction);
  }
}

function collect(branch: Branch, into: Branch[]): Branch[] {
  into.push(branch);
  for (const child of branch.children) collect(child, into);
  return into;
}

function drawBoxes(ctx: DrawingContext, branch: Branch): void {
  drawRoundedBox(ctx, branch.x, branch.y, branch.w, BOX_HEIGHT, 8, branch.fill);
  drawBoxText(ctx, branch.text, branch.x, branch.y, BRANCH_TEXT, 14, false);
  for (const child of branch.children) drawBoxes(ctx, child);
}

/** The first-level branches of each side; each side's palette starts again at its first colour. */
function splitSides(ctx: DrawingContext, value: unknown, orientation: string): { left: Branch[]; right: Branch[] } {
  const items = asList(value).filter((item) => asRecord(item) !== undefined);
  const leftCount = orientation === "left" ? items.length : orientation === "right" ? 0 : Math.ceil(items.length / 2);
  const reader: Reader = { ctx, boxes: 0 };
  return { left: readBranches(reader, items.slice(0, leftCount), 0), right: readBranches(reader, items.slice(leftCount), 0) };
}

export function renderMindmap(config: unknown, context: RenderContext): void {
  const { ctx, width, height } = context;
  const record = asRecord(config) ?? {};
  const centreText = asText(field(record, "center"));
  if (centreText === "") {
    drawCentredNotice(context, "思维导图为空");
    return;
  }
  const sides = splitSides(ctx, field(record, "branches"), asText(field(record, "orientation"), "radial"));
  const cx = width / 2;
  const cy = height / 2;
  const centreWidth = Math.max(60, measureText(ctx, centreText, 14) + 32) + 20;
  const sideList: [Branch[], number][] = [
    [sides.left, -1],
    [sides.right, 1],
  ];
  for (const [branches, direction] of sideList) {
    branches.forEach(measureSpan);
    place(branches, cx, cy, direction);
  }
  const boxes = [{ x: cx, y: cy, w: centreWidth, h: 46 }, ...[...sides.left, ...sides.right].flatMap((b) => collect(b, [])).map((b) => ({ x: b.x, y: b.y, w: b.w, h: BOX_HEIGHT }))];
  withState(ctx, () => {
    fitIntoArea(ctx, boxesExtent(boxes), width, height);
    for (const [branches, direction] of sideList) {
      for (const branch of branches) {
        connect(ctx, cx + (direction * centreWidth) / 2, cy, branch, direction);
        drawConnectors(ctx, branch, direction);
      }
    }
    drawRoundedBox(ctx, cx, cy, centreWidth, 46, 18, asColour(field(record, "color"), PALETTE.red));
    drawBoxText(ctx, centreText, cx, cy, "#fef2f2", 16, true);
    for (const [branches] of sideList) for (const branch of branches) drawBoxes(ctx, branch);
  });
}
