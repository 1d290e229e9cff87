// Carbon skeletons: a zigzag chain with branches and hydrogens, the benzene
// ring, and three chain isomers side by side.
import { asBoolean, asList, asText, clampCount, drawCircle, drawLine, drawRect, drawRegularPolygon, drawText, field, PALETTE, regularPolygonPoints } from "../engine/core";
import type { DrawingContext, Point } from "../engine/core";
import { chemRenderer } from "./chemShared";

/** The longest chain drawn; the zigzag of a longer one would run far off any canvas. */
export const MAX_CHAIN = 60;

interface Branch {
  position: number;
  group: string;
}

/** Carbon k of an n-carbon zigzag centred on (cx, cy): 36 px steps, alternately 22 px above and below. */
export function chainPoints(cx: number, cy: number, n: number): Point[] {
  return Array.from({ length: n }, (_, k) => [cx - (n - 1) * 18 + 36 * k, k % 2 === 0 ? cy - 22 : cy + 22] as Point);
}

function drawChain(ctx: DrawingContext, carbons: Point[], branches: Branch[]): void {
  for (let k = 1; k < carbons.length; k++) drawLine(ctx, carbons[k - 1], carbons[k], { color: PALETTE.ink, width: 2 });
  for (const carbon of carbons) drawCircle(ctx, carbon, 2.5, { fill: PALETTE.ink });
  for (const branch of branches) {
    const k = branch.position - 1;
    if (!Number.isInteger(k) || k < 0 || k >= carbons.length) continue;
    const [x, y] = carbons[k];
    const sign = k % 2 === 0 ? 1 : -1;
    const end: Point = [x, y + sign * 32];
    drawLine(ctx, carbons[k], end, { color: PALETTE.ink, width: 2 });
    if (branch.group !== "") {
      drawText(ctx, branch.group, x, end[1] + sign * 14, { fontSize: 13, bold: true, color: PALETTE.red, align: "center", baseline: "middle" });
    }
  }
}

function readBranches(value: unknown): Branch[] {
  return asList(value, MAX_CHAIN).map((item) => ({
    position: typeof field(item, "position") === "number" ? (field(item, "position") as number) : Number.NaN,
    group: asText(field(item, "group"), "", 40),
  }));
}

function heading(ctx: DrawingContext, text: string, x: number, y: number): void {
  drawText(ctx, text, x, y, { fontSize: 14, bold: true, color: PALETTE.ink, align: "center", baseline: "middle" });
}

function drawSkeleton(ctx: DrawingContext, config: Record<string, unknown>, width: number, height: number, formula: string): void {
  const n = clampCount(field(config, "carbonChain"), 1, MAX_CHAIN, 5);
  const carbons = chainPoints(width / 2, height / 2, n);
  drawChain(ctx, carbons, readBranches(field(config, "branches")));
  if (asBoolean(field(config, "showHydrogens"), false)) {
    carbons.forEach(([x, y], k) => {
      const end = k === 0 || k === n - 1;
      drawText(ctx, end ? "H_3" : "H_2", x + 24, k % 2 === 0 ? y - 6 : y + 6, { fontSize: 11, color: PALETTE.faint });
    });
  }
  if (formula !== "") heading(ctx, `分子式：${formula}`, width / 2, 40);
}

function drawBenzene(ctx: DrawingContext, config: Record<string, unknown>, width: number, height: number, formula: string): void {
  const centre: Point = [width / 2, height / 2];
  const radius = Math.max(0, 0.22 * Math.min(width, height));
  drawRegularPolygon(ctx, centre, radius, 6, { color: PALETTE.ink, width: 2, fill: "#dbeafe", rotation: -Math.PI / 2 });
  const vertices = regularPolygonPoints(centre, radius, 6, -Math.PI / 2);
  for (const start of [0, 2, 4]) {
    const a = vertices[start];
    const b = vertices[start + 1];
    const mid: Point = [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];
    const toCentre = Math.hypot(centre[0] - mid[0], centre[1] - mid[1]);
    if (!(toCentre > 0)) continue;
    const nx = ((centre[0] - mid[0]) / toCentre) * 8;
    const ny = ((centre[1] - mid[1]) / toCentre) * 8;
    const along = (t: number): Point => [a[0] + (b[0] - a[0]) * t + nx, a[1] + (b[1] - a[1]) * t + ny];
    drawLine(ctx, along(0.2), along(0.8), { color: PALETTE.ink, width: 1.5 });
  }
  if (asBoolean(field(config, "showHydrogens"), false)) {
    for (const [x, y] of regularPolygonPoints(centre, radius + 18, 6, -Math.PI / 2)) {
      drawText(ctx, "H", x, y, { fontSize: 12, color: PALETTE.faint, align: "center", baseline: "middle" });
    }
  }
  heading(ctx, `苯环结构（${formula !== "" ? formula : "C_{6}H_{6}"}）`, width / 2, 40);
}

const ISOMERS: [string, Branch[]][] = [
  ["正构", []],
  ["2-甲基异构", [{ position: 2, group: "CH_{3}" }]],
  ["3-甲基异构", [{ position: 3, group: "CH_{3}" }]],
];

function drawIsomers(ctx: DrawingContext, config: Record<string, unknown>, width: number, height: number, formula: string): void {
  const n = clampCount(field(config, "carbonChain"), 3, MAX_CHAIN, 5);
  const panel = width / 3;
  ISOMERS.forEach(([title, branches], i) => {
    const left = i * panel;
    drawRect(ctx, left + 8, 60, panel - 16, height - 80, { fill: "#fef3c7", stroke: PALETTE.ink, width: 1 });
    drawText(ctx, title, left + panel / 2, 78, { fontSize: 13, bold: true, color: PALETTE.ink, align: "center", baseline: "middle" });
    drawChain(ctx, chainPoints(left + panel / 2, (60 + height - 20) / 2, n), branches);
  });
  heading(ctx, `同分异构体对比：${formula !== "" ? formula : `C_{${n}}H_{${2 * n + 2}}`}`, width / 2, 30);
}

export const renderStructure = chemRenderer((config, { ctx, width, height }) => {
  const type = asText(field(config, "type"), "skeleton");
  const formula = asText(field(config, "formula"), "", 200);
  if (type === "skeleton") drawSkeleton(ctx, config, width, height, formula);
  else if (type === "benzene") drawBenzene(ctx, config, width, height, formula);
  else if (type === "isomer") drawIsomers(ctx, config, width, height, formula);
});
