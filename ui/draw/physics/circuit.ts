// School circuit diagrams: a series loop laid out automatically, or a
// parallel or mixed circuit on a grid joined by listed wires. A wire runs
// from its `from` component's right terminal to its `to` component's left
// one, in the direction of the conventional current, so the battery's +
// plate faces the way the current leaves it.
import { asBoolean, asList, asRecord, asText, drawArrow, drawCircle, drawInsetNotice, drawLine, drawPolyline, drawText, drawTitle, field, NOTICE, oneOf, PALETTE, withState } from "../engine/core";
import type { DrawingContext, Point, RenderContext } from "../engine/core";
import { routeWires, simplifyPath } from "./circuitRouting";
import { drawCircuitSymbol } from "./circuitSymbols";
import { LabelLayout } from "./labelLayout";

type Topology = "series" | "parallel" | "mixed";

const WIRE = { color: PALETTE.ink, width: 1.8 };
const TITLES: Record<Topology, string> = { series: "串联电路", parallel: "并联电路", mixed: "混联电路" };

interface Component {
  id: string;
  type: string;
  value: string;
}

interface Placed extends Component {
  centre: Point;
}

const dot = (ctx: DrawingContext, at: Point, radius = 3, colour = PALETTE.ink) => drawCircle(ctx, at, radius, { fill: colour });

function readComponent(item: unknown): Component | undefined {
  if (!asRecord(item)) return undefined;
  return { id: asText(field(item, "id")), type: asText(field(item, "type")), value: asText(field(item, "value")) };
}

function drawValue(ctx: DrawingContext, text: string, x: number, y: number, baseline: "bottom" | "top"): void {
  if (text !== "") drawText(ctx, text, x, y, { fontSize: 12, color: "#374151", align: "center", baseline });
}

/** Where each row's components sit in a series loop, and the half-length of their symbols. */
export function seriesLayout(count: number, width: number, height: number): { top: Point[]; bottom: Point[]; half: number } {
  const innerWidth = width - 100;
  const innerHeight = height - 120;
  const [topY, bottomY] = [70 + 0.2 * innerHeight, 70 + 0.8 * innerHeight];
  const [left, right] = [50, width - 50];
  const topCount = Math.ceil(count / 2);
  const bottomCount = count - topCount;
  const row = (n: number, y: number, from: number, to: number): Point[] =>
    n === 1 ? [[(left + right) / 2, y]] : Array.from({ length: n }, (_, i) => [from + ((to - from) * i) / (n - 1), y] as Point);
  const step = (n: number) => (n <= 1 ? innerWidth : (right - left) / (n - 1));
  const z = Math.min(step(topCount), step(bottomCount), innerHeight / 2);
  return {
    top: row(topCount, topY, left, right),
    bottom: row(bottomCount, bottomY, right, left),
    half: Math.max(14, Math.min(28, 0.35 * z)),
  };
}

function drawSeries(ctx: DrawingContext, components: Component[], width: number, height: number): void {
  if (components.length === 0) return;
  const { top, bottom, half } = seriesLayout(components.length, width, height);
  const leftEnd = (p: Point): Point => [p[0] - half, p[1]];
  const rightEnd = (p: Point): Point => [p[0] + half, p[1]];
  for (let i = 1; i < top.length; i++) {
    drawLine(ctx, rightEnd(top[i - 1]), leftEnd(top[i]), WIRE);
    dot(ctx, leftEnd(top[i]));
  }
  for (let i = 1; i < bottom.length; i++) {
    drawLine(ctx, leftEnd(bottom[i - 1]), rightEnd(bottom[i]), WIRE);
    dot(ctx, rightEnd(bottom[i]));
  }
  if (bottom.length > 0) {
    const sides: [Point, Point][] = [
      [rightEnd(top[top.length - 1]), rightEnd(bottom[0])],
      [leftEnd(top[0]), leftEnd(bottom[bottom.length - 1])],
    ];
    for (const [upper, lower] of sides) {
      drawPolyline(ctx, upper[0] === lower[0] ? [upper, lower] : [upper, [upper[0], lower[1]], lower], WIRE);
      dot(ctx, upper);
      dot(ctx, lower);
    }
  } else {
    const [l, r] = [leftEnd(top[0]), rightEnd(top[0])];
    const y = r[1] + 40;
    const radius = Math.max(0, Math.min(12, 0.08 * (height - 120)));
    withState(ctx, () => {
      ctx.strokeStyle = WIRE.color;
      ctx.lineWidth = WIRE.width;
      ctx.setLineDash([]);
      ctx.beginPath();
      ctx.moveTo(r[0], r[1]);
      ctx.lineTo(r[0], y - radius);
      ctx.arc(r[0] - radius, y - radius, radius, 0, Math.PI / 2);
      ctx.lineTo(l[0] + radius, y);
      ctx.arc(l[0] + radius, y - radius, radius, Math.PI / 2, Math.PI);
      ctx.lineTo(l[0], l[1]);
      ctx.stroke();
    });
  }
  components.forEach((component, i) => {
    const centre = i < top.length ? top[i] : bottom[i - top.length];
    drawCircuitSymbol(ctx, component.type, centre, half, i < top.length ? 1 : -1);
  });
  components.forEach((component, i) => {
    if (i < top.length) drawValue(ctx, component.value, top[i][0], top[i][1] - 32, "bottom");
    else drawValue(ctx, component.value, bottom[i - top.length][0], bottom[i - top.length][1] + 18, "top");
  });
}

/** A whole grid index from 0, or undefined. */
const gridIndex = (value: unknown): number | undefined =>
  typeof value === "number" && Number.isFinite(value) && value >= 0 ? Math.round(value) : undefined;

/** Cell size, half-length and component centres of a grid circuit. */
export function gridLayout(cells: { row: number; column: number }[], width: number, height: number) {
  const rows = Math.max(0, ...cells.map((c) => c.row)) + 1;
  const cols = Math.max(0, ...cells.map((c) => c.column)) + 1;
  const [areaWidth, areaHeight] = [width - 80, height - 80];
  const cellWidth = Math.min(130, areaWidth / cols);
  const cellHeight = Math.min(110, areaHeight / rows);
  const half = Math.max(16, 28 * Math.min(cellWidth / 130, cellHeight / 110));
  const x0 = 50 + (areaWidth - cols * cellWidth) / 2;
  const y0 = 50 + (areaHeight - rows * cellHeight) / 2;
  return {
    cellWidth,
    cellHeight,
    half,
    x0,
    y0,
    rows,
    cols,
    centreOf: ({ row, column }: { row: number; column: number }): Point => [x0 + (column + 0.5) * cellWidth, y0 + (row + 0.5) * cellHeight],
  };
}

function drawDirectionMark(ctx: DrawingContext, from: Point, to: Point): void {
  const length = Math.hypot(to[0] - from[0], to[1] - from[1]);
  if (!(length > 0)) return;
  const [ux, uy] = [(to[0] - from[0]) / length, (to[1] - from[1]) / length];
  const end: Point = [from[0] + 0.55 * (to[0] - from[0]), from[1] + 0.55 * (to[1] - from[1])];
  drawArrow(ctx, [end[0] - 10 * ux, end[1] - 10 * uy], end, { color: PALETTE.red, width: 2, headSize: 8 });
  dot(ctx, [(from[0] + to[0]) / 2, (from[1] + to[1]) / 2], 2, PALETTE.red);
}

/** Electrical nodes of terminals joined by wires (union–find over terminal indices). */
class Nodes {
  private readonly parent: number[];
  constructor(count: number) {
    this.parent = Array.from({ length: count }, (_, i) => i);
  }
  find(i: number): number {
    while (this.parent[i] !== i) {
      this.parent[i] = this.parent[this.parent[i]];
      i = this.parent[i];
    }
    return i;
  }
  join(a: number, b: number): void {
    this.parent[this.find(a)] = this.find(b);
  }
}

/** Grids larger than this are wired with plain L-shaped wires instead of being routed. */
const MAX_ROUTED_CELLS = 40;

/** The lattice lines wires may run on: cell edges, a ring just outside the block, row centres and every terminal's x. */
function routingLattice(placed: readonly Placed[], layout: ReturnType<typeof gridLayout>, half: number) {
  const { x0, y0, cols, rows, cellWidth, cellHeight } = layout;
  const unique = (values: number[]) => [...new Set(values.map((v) => Math.round(v * 1000) / 1000))].sort((a, b) => a - b);
  const ring = Math.min(16, cellWidth / 4, cellHeight / 4);
  const xs = [x0 - ring, x0 + cols * cellWidth + ring, ...Array.from({ length: cols + 1 }, (_, k) => x0 + k * cellWidth), ...placed.flatMap((p) => [p.centre[0] - half, p.centre[0] + half])];
  const ys = [y0 - ring, y0 + rows * cellHeight + ring, ...Array.from({ length: rows + 1 }, (_, k) => y0 + k * cellHeight), ...Array.from({ length: rows }, (_, k) => y0 + (k + 0.5) * cellHeight)];
  return { xs: unique(xs), ys: unique(ys) };
}

const rounded = ([x, y]: Point): Point => [Math.round(x * 1000) / 1000, Math.round(y * 1000) / 1000];

function drawGrid(ctx: DrawingContext, config: unknown, components: unknown[], width: number, height: number): void {
  const cells: { component: Component; row: number; column: number }[] = [];
  for (const item of components) {
    const component = readComponent(item);
    const grid = field(item, "grid");
    const [row, column] = Array.isArray(grid) ? [gridIndex(grid[0]), gridIndex(grid[1])] : [undefined, undefined];
    if (component && row !== undefined && column !== undefined) cells.push({ component, row, column });
  }
  const layout = gridLayout(cells, width, height);
  const { half, centreOf } = layout;
  const placed: Placed[] = cells.map((c) => ({ ...c.component, centre: rounded(centreOf(c)) }));
  const byId = new Map<string, number>();
  placed.forEach((p, i) => {
    if (!byId.has(p.id)) byId.set(p.id, i);
  });
  // Terminal 2i is component i's left end, 2i + 1 its right end; a wire runs from `from`'s right end to `to`'s left end.
  const terminalAt = (t: number): Point => rounded([placed[t >> 1].centre[0] + (t % 2 === 0 ? -half : half), placed[t >> 1].centre[1]]);
  const nodes = new Nodes(placed.length * 2);
  const joins: [number, number][] = [];
  for (const wire of asList(field(config, "wires"))) {
    const [from, to] = [byId.get(asText(field(wire, "from"))), byId.get(asText(field(wire, "to")))];
    if (from === undefined || to === undefined) continue;
    joins.push([2 * from + 1, 2 * to]);
    nodes.join(2 * from + 1, 2 * to);
  }

  const routable = layout.rows <= MAX_ROUTED_CELLS && layout.cols <= MAX_ROUTED_CELLS;
  const obstacles = placed.map((p) => ({ x: p.centre[0] - half + 0.5, y: p.centre[1] - 18, w: 2 * half - 1, h: 36 }));
  const terminals = placed.flatMap((_, i) => [2 * i, 2 * i + 1].map((t) => ({ at: terminalAt(t), net: nodes.find(t) })));
  const requests = joins.map(([a, c]) => ({ from: terminalAt(a), to: terminalAt(c), net: nodes.find(a) }));
  const routes = routable ? routeWires(routingLattice(placed, layout, half), obstacles, terminals, requests) : requests.map(() => undefined);
  const paths = requests.map((request, k) => simplifyPath(routes[k] ?? [request.from, [request.to[0], request.from[1]], request.to]));

  const labels = new LabelLayout(ctx, width, height);
  labels.block({ x: 0, y: 0, w: width, h: 40 });
  for (const path of paths) {
    drawPolyline(ctx, path, WIRE);
    labels.blockPath(path);
  }
  for (const junction of junctions(paths, terminals.map((t) => t.at))) dot(ctx, junction);
  for (const p of placed) drawCircuitSymbol(ctx, p.type, p.centre, half);
  for (const box of obstacles) labels.block(box);
  for (const p of placed) {
    if (p.value === "") continue;
    const [x, y] = p.centre;
    labels.place(p.value, [[x, y - 22], [x, y + 22], [x, y - 36], [x, y + 36]], { fontSize: 12, color: "#374151", align: "center", baseline: "middle" });
  }
  if (asBoolean(field(config, "showDirection"), false)) {
    const marked = new Set<string>();
    for (const path of paths) {
      for (let k = 1; k < path.length; k++) {
        const key = `${path[k - 1].join(",")}>${path[k].join(",")}`;
        if (marked.has(key) || Math.hypot(path[k][0] - path[k - 1][0], path[k][1] - path[k - 1][1]) < 24) continue;
        marked.add(key);
        drawDirectionMark(ctx, path[k - 1], path[k]);
      }
    }
  }
}

/** The points where three or more wire stretches meet (a terminal counts its lead as one): these get a dot. */
function junctions(paths: readonly Point[][], terminals: readonly Point[]): Point[] {
  const segments = paths.flatMap((path) => path.slice(1).map((b, k): [Point, Point] => [path[k], b]));
  const within = (v: number, a: number, b: number) => v >= Math.min(a, b) - 1e-6 && v <= Math.max(a, b) + 1e-6;
  const found = new Map<string, Point>();
  for (const p of paths.flat()) {
    const directions = new Set<string>();
    for (const [a, b] of segments) {
      const onLine = (a[0] === b[0] && Math.abs(p[0] - a[0]) < 1e-6 && within(p[1], a[1], b[1])) || (a[1] === b[1] && Math.abs(p[1] - a[1]) < 1e-6 && within(p[0], a[0], b[0]));
      if (!onLine) continue;
      // A stretch is named by its direction out of the point, so two wires along one stretch count once.
      for (const end of [a, b]) if (end[0] !== p[0] || end[1] !== p[1]) directions.add(`${Math.sign(end[0] - p[0])},${Math.sign(end[1] - p[1])}`);
    }
    if (terminals.some((t) => t[0] === p[0] && t[1] === p[1])) directions.add("lead");
    if (directions.size >= 3) found.set(p.join(","), p);
  }
  return [...found.values()];
}

export function renderCircuit(config: unknown, { ctx, width, height }: RenderContext): void {
  const topology = oneOf(field(config, "topology"), ["series", "parallel", "mixed"], "series");
  if (field(config, "topology") !== topology) {
    drawInsetNotice(ctx, width, height, "电路拓扑无效", 50, NOTICE.error);
    return;
  }
  const components = asList(field(config, "components"));
  if (topology === "series") {
    const readable = components.map(readComponent).filter((c): c is Component => c !== undefined);
    drawSeries(ctx, readable, width, height);
  } else {
    drawGrid(ctx, config, components, width, height);
  }
  drawTitle(ctx, TITLES[topology], 50, 30);
}
