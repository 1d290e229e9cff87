// Carbon skeletons: a zigzag chain with its substituents and the hydrogens
// that give each carbon four bonds, under the formula counted from what is
// drawn; the benzene ring; and the chain isomers of an alkane side by side.
import { asBoolean, asList, asText, clampCount, drawCircle, drawLine, drawRect, drawRegularPolygon, drawText, field, PALETTE, regularPolygonPoints } from "../engine/core";
import type { DrawingContext, Point } from "../engine/core";
import { composition, hillFormula } from "./atomCount";
import type { Composition } from "./atomCount";
import { chemRenderer } from "./chemShared";

/** The longest chain drawn; a longer one could not be told apart on any canvas. */
export const MAX_CHAIN = 60;
/** Between neighbouring carbons of the zigzag, at most. */
const STEP = 36;
const BRANCH_LENGTH = 32;

interface Branch {
  position: number;
  group: string;
}

/** Carbon k of an n-carbon zigzag centred on (cx, cy): `step` px apart, alternately 11/18 of a step above and below. */
export function chainPoints(cx: number, cy: number, n: number, step = STEP): Point[] {
  const rise = (step * 22) / 36;
  return Array.from({ length: n }, (_, k) => [cx - ((n - 1) * step) / 2 + step * k, k % 2 === 0 ? cy - rise : cy + rise] as Point);
}

/** A substituent as written: "=O" is bonded twice, anything else once; its atoms are read from the rest. */
function substituent(group: string): { order: number; atoms: Composition | undefined } {
  const double = group.startsWith("=");
  return { order: double ? 2 : 1, atoms: composition(double ? group.slice(1) : group) };
}

/** The branches that stand at a carbon of the chain, each at its carbon's index. */
function placedBranches(n: number, branches: readonly Branch[]): { k: number; group: string }[] {
  return branches.flatMap((branch) => {
    const k = branch.position - 1;
    return Number.isInteger(k) && k >= 0 && k < n ? [{ k, group: branch.group }] : [];
  });
}

/**
 * The bonds each chain carbon makes (to its chain neighbours and its
 * substituents, a double bond counting two) and the hydrogens that complete
 * its four: 4 − bonds, never below 0.
 */
export function carbonValences(n: number, branches: readonly Branch[]): { bonds: number; hydrogens: number }[] {
  const bonds = Array.from({ length: n }, (_, k) => (k > 0 ? 1 : 0) + (k < n - 1 ? 1 : 0));
  for (const { k, group } of placedBranches(n, branches)) bonds[k] += substituent(group).order;
  return bonds.map((b) => ({ bonds: b, hydrogens: Math.max(0, 4 - b) }));
}

/** The molecular formula of the drawn chain: its carbons, their hydrogens and every substituent's atoms; undefined where a substituent is not a formula. */
export function structureFormula(n: number, branches: readonly Branch[]): string | undefined {
  const atoms = new Map<string, number>([["C", n], ["H", carbonValences(n, branches).reduce((sum, c) => sum + c.hydrogens, 0)]]);
  for (const { group } of placedBranches(n, branches)) {
    const part = substituent(group).atoms;
    if (part === undefined) return undefined;
    for (const [element, count] of part.atoms) atoms.set(element, (atoms.get(element) ?? 0) + count);
  }
  return hillFormula(atoms);
}

const hydrogenLabel = (count: number) => (count === 1 ? "H" : `H_${count}`);

/**
 * Draws the chain, its substituents and (when asked) each carbon's
 * hydrogens. A carbon's first substituent points away from the chain (up
 * from an upper carbon, down from a lower one), a second one the other way;
 * the end carbons' hydrogens stand outside the chain's ends, the others'
 * on a side no bond takes.
 */
function drawChain(ctx: DrawingContext, carbons: Point[], branches: Branch[], showHydrogens: boolean): void {
  const n = carbons.length;
  for (let k = 1; k < n; k++) drawLine(ctx, carbons[k - 1], carbons[k], { color: PALETTE.ink, width: 2 });
  for (const carbon of carbons) drawCircle(ctx, carbon, 2.5, { fill: PALETTE.ink });
  const used = carbons.map(() => 0);
  const outward = (k: number) => (k % 2 === 0 ? -1 : 1);
  for (const { k, group } of placedBranches(n, branches)) {
    const [x, y] = carbons[k];
    const sign = used[k] === 0 ? outward(k) : -outward(k);
    used[k] += 1;
    const end: Point = [x, y + sign * BRANCH_LENGTH];
    const { order } = substituent(group);
    if (order === 2) {
      drawLine(ctx, [x - 3, y], [x - 3, end[1]], { color: PALETTE.ink, width: 2 });
      drawLine(ctx, [x + 3, y], [x + 3, end[1]], { color: PALETTE.ink, width: 2 });
    } else {
      drawLine(ctx, carbons[k], end, { color: PALETTE.ink, width: 2 });
    }
    const shown = order === 2 ? group.slice(1) : group;
    if (shown !== "") drawText(ctx, shown, x, end[1] + sign * 12, { fontSize: 13, bold: true, color: PALETTE.red, align: "center", baseline: "middle" });
  }
  if (!showHydrogens) return;
  carbonValences(n, branches).forEach(({ hydrogens }, k) => {
    if (hydrogens === 0) return;
    const [x, y] = carbons[k];
    const style = { fontSize: 11, color: PALETTE.faint, baseline: "middle" as const };
    if (n === 1 || k === 0) drawText(ctx, hydrogenLabel(hydrogens), x - 8, y, { ...style, align: "right" });
    else if (k === n - 1) drawText(ctx, hydrogenLabel(hydrogens), x + 8, y, { ...style, align: "left" });
    else if (used[k] === 0) drawText(ctx, hydrogenLabel(hydrogens), x, y + outward(k) * 14, { ...style, align: "center" });
    else drawText(ctx, hydrogenLabel(hydrogens), x + 6, y + outward(k) * (BRANCH_LENGTH / 2), { ...style, align: "left" });
  });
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

/** The step that keeps an n-carbon chain and its end labels `room` px wide. */
const fittedStep = (n: number, room: number) => (n < 2 ? STEP : Math.max(4, Math.min(STEP, (room - 60) / (n - 1))));

/** A carbon's bonds beyond four cannot be drawn as a molecule: says which carbons. */
function overBonded(n: number, branches: Branch[]): number[] {
  return carbonValences(n, branches).flatMap((c, k) => (c.bonds > 4 ? [k + 1] : []));
}

function drawSkeleton(ctx: DrawingContext, config: Record<string, unknown>, width: number, height: number): void {
  const n = clampCount(field(config, "carbonChain"), 1, MAX_CHAIN, 5);
  const branches = readBranches(field(config, "branches"));
  const carbons = chainPoints(width / 2, height / 2, n, fittedStep(n, width));
  drawChain(ctx, carbons, branches, asBoolean(field(config, "showHydrogens"), false));
  const wrong = overBonded(n, branches);
  if (wrong.length > 0) {
    heading(ctx, `（第 ${wrong.join("、")} 个碳超过四个键，不是合理的结构）`, width / 2, 40);
    return;
  }
  const formula = structureFormula(n, branches);
  if (formula !== undefined) heading(ctx, `分子式：${formula}`, width / 2, 40);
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

const ALKANE_STEMS = ["甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"];
const alkane = (n: number) => `${n <= 10 ? ALKANE_STEMS[n - 1] : `${n}碳`}烷`;
/** The isomers drawn carry names up to ten carbons. */
const MAX_ISOMER_CHAIN = 10;

/** Chain isomers of CₙH₂ₙ₊₂, each a main chain and its methyl groups: every one for n ≤ 5, three of them from n = 6. */
export function chainIsomers(n: number): { name: string; chain: number; branches: Branch[] }[] {
  const methyl = (position: number): Branch => ({ position, group: "CH_3" });
  const straight = { name: n >= 4 ? `正${alkane(n)}` : alkane(n), chain: n, branches: [] };
  if (n < 4) return [straight];
  const twoMethyl = { name: `2-甲基${alkane(n - 1)}`, chain: n - 1, branches: [methyl(2)] };
  if (n === 4) return [straight, twoMethyl];
  if (n === 5) return [straight, twoMethyl, { name: "2,2-二甲基丙烷", chain: 3, branches: [methyl(2), methyl(2)] }];
  return [straight, twoMethyl, { name: `3-甲基${alkane(n - 1)}`, chain: n - 1, branches: [methyl(3)] }];
}

function drawIsomers(ctx: DrawingContext, config: Record<string, unknown>, width: number, height: number): void {
  const n = clampCount(field(config, "carbonChain"), 3, MAX_ISOMER_CHAIN, 5);
  const isomers = chainIsomers(n);
  const panel = width / isomers.length;
  const showHydrogens = asBoolean(field(config, "showHydrogens"), false);
  isomers.forEach(({ name, chain, branches }, i) => {
    const left = i * panel;
    drawRect(ctx, left + 8, 60, panel - 16, height - 80, { fill: "#fef3c7", stroke: PALETTE.ink, width: 1 });
    drawText(ctx, name, left + panel / 2, 78, { fontSize: 13, bold: true, color: PALETTE.ink, align: "center", baseline: "middle" });
    drawChain(ctx, chainPoints(left + panel / 2, (60 + height - 20) / 2, chain, fittedStep(chain, panel - 16)), branches, showHydrogens);
  });
  const formula = structureFormula(isomers[0].chain, isomers[0].branches) ?? "";
  heading(ctx, `${n >= 6 ? "同分异构体举例" : "同分异构体对比"}：${formula}`, width / 2, 30);
}

export const renderStructure = chemRenderer((config, { ctx, width, height }) => {
  const type = asText(field(config, "type"), "skeleton");
  const formula = asText(field(config, "formula"), "", 200);
  if (type === "skeleton") drawSkeleton(ctx, config, width, height);
  else if (type === "benzene") drawBenzene(ctx, config, width, height, formula);
  else if (type === "isomer") drawIsomers(ctx, config, width, height);
});
