// A molecule from atoms and bonds: a Lewis structure with the lone pairs its
// bonds leave, a ball-and-stick model or a space-filling model.
import { asBoolean, asList, asPoint, asText, drawCentredNotice, drawCircle, drawLine, drawText, field, finiteNumber, NOTICE, PALETTE } from "../engine/core";
import type { DrawingContext, Point, RenderContext } from "../engine/core";
import { chemRenderer } from "./chemShared";

export interface ElementStyle {
  colour: string;
  radius: number;
  valence: number;
}

const ELEMENTS: Record<string, ElementStyle> = {
  H: { colour: PALETTE.faint, radius: 12, valence: 1 },
  C: { colour: PALETTE.ink, radius: 18, valence: 4 },
  N: { colour: PALETTE.blue, radius: 18, valence: 5 },
  O: { colour: PALETTE.red, radius: 17, valence: 6 },
  F: { colour: PALETTE.green, radius: 16, valence: 7 },
  Cl: { colour: PALETTE.green, radius: 19, valence: 7 },
  Br: { colour: "#92400e", radius: 21, valence: 7 },
  I: { colour: PALETTE.violet, radius: 22, valence: 7 },
  S: { colour: "#ca8a04", radius: 20, valence: 6 },
  P: { colour: "#ea580c", radius: 21, valence: 5 },
  Na: { colour: "#ca8a04", radius: 22, valence: 1 },
  K: { colour: PALETTE.violet, radius: 24, valence: 1 },
  Ca: { colour: "#92400e", radius: 23, valence: 2 },
  Mg: { colour: PALETTE.green, radius: 22, valence: 2 },
};

const OTHER_ELEMENT: ElementStyle = { colour: PALETTE.muted, radius: 18, valence: 4 };

/** "cl", "CL" and " Cl " all mean Cl. */
export function normaliseSymbol(symbol: string): string {
  const trimmed = symbol.trim();
  return trimmed.charAt(0).toUpperCase() + trimmed.slice(1).toLowerCase();
}

export function elementStyle(symbol: string): ElementStyle {
  return Object.prototype.hasOwnProperty.call(ELEMENTS, symbol) ? ELEMENTS[symbol] : OTHER_ELEMENT;
}

/** White on fills darker than luminance 110, else dark ink. */
export function labelColour(hex: string): string {
  const value = Number.parseInt(hex.slice(1), 16);
  const luminance = 0.299 * ((value >> 16) & 255) + 0.587 * ((value >> 8) & 255) + 0.114 * (value & 255);
  return luminance < 110 ? "#ffffff" : PALETTE.ink;
}

interface Atom {
  symbol: string;
  style: ElementStyle;
  at: Point;
}

interface Bond {
  from: number;
  to: number;
  order: number;
}

function readAtoms(config: Record<string, unknown>, context: RenderContext): Atom[] {
  const entries = asList(field(config, "atoms"));
  const positions = entries.map((entry) => asPoint(field(entry, "position")));
  const allPlaced = positions.every((p) => p !== undefined);
  return entries.map((entry, i) => {
    const symbol = normaliseSymbol(asText(field(entry, "element"), "", 8));
    const rowX = context.width / 2 + (i - (entries.length - 1) / 2) * 90;
    return {
      symbol: symbol === "" ? "?" : symbol,
      style: elementStyle(symbol),
      at: allPlaced ? (positions[i] as Point) : [rowX, context.height / 2],
    };
  });
}

function readBonds(config: Record<string, unknown>, atomCount: number): Bond[] {
  const bonds: Bond[] = [];
  for (const entry of asList(field(config, "bonds"))) {
    const from = field(entry, "from");
    const to = field(entry, "to");
    const inRange = (index: unknown): index is number => Number.isInteger(index) && (index as number) >= 0 && (index as number) < atomCount;
    if (inRange(from) && inRange(to)) bonds.push({ from, to, order: finiteNumber(field(entry, "order"), 1) });
  }
  return bonds;
}

/** Offsets of a bond's lines from its centre line: one, two 3 px either side, or three 5 px apart for any other order. */
export function bondOffsets(order: number): number[] {
  if (order === 1) return [0];
  if (order === 2) return [-3, 3];
  return [-5, 0, 5];
}

/** Draws a bond's lines between a and b, each end pulled in by `inset` px. */
function drawBond(ctx: DrawingContext, a: Point, b: Point, order: number, inset: number, width: number): void {
  const length = Math.hypot(b[0] - a[0], b[1] - a[1]);
  if (!(length > 0)) return;
  const ux = (b[0] - a[0]) / length;
  const uy = (b[1] - a[1]) / length;
  for (const offset of bondOffsets(order)) {
    const ox = -uy * offset;
    const oy = ux * offset;
    drawLine(ctx, [a[0] + ux * inset + ox, a[1] + uy * inset + oy], [b[0] - ux * inset + ox, b[1] - uy * inset + oy], { color: PALETTE.ink, width });
  }
}

/** Where lone pairs may sit around an atom: every 45°, straight up first, then clockwise. */
const PAIR_DIRECTIONS: Point[] = Array.from({ length: 8 }, (_, k) => [Math.sin((k * Math.PI) / 4), -Math.cos((k * Math.PI) / 4)] as Point);

const angleBetween = ([ax, ay]: Point, [bx, by]: Point) => Math.acos(Math.max(-1, Math.min(1, (ax * bx + ay * by) / (Math.hypot(ax, ay) * Math.hypot(bx, by) || 1))));

function combinations(n: number, k: number): number[][] {
  if (k === 0) return [[]];
  const out: number[][] = [];
  for (let first = 0; first <= n - k; first++) for (const rest of combinations(n - first - 1, k - 1)) out.push([first, ...rest.map((i) => i + first + 1)]);
  return out;
}

/**
 * The directions of an atom's lone pairs: of the eight around it, the set
 * that stands farthest from its bonds and from each other (the smallest angle
 * between any two is largest), the earliest such set on a tie.
 */
export function lonePairDirections(bondDirections: readonly Point[], pairs: number): Point[] {
  let best: { set: number[]; spread: number } = { set: [], spread: -1 };
  for (const set of combinations(PAIR_DIRECTIONS.length, Math.min(pairs, PAIR_DIRECTIONS.length))) {
    const chosen = set.map((i) => PAIR_DIRECTIONS[i]);
    let spread = Math.PI;
    chosen.forEach((d, i) => {
      for (const bond of bondDirections) spread = Math.min(spread, angleBetween(d, bond));
      for (const other of chosen.slice(i + 1)) spread = Math.min(spread, angleBetween(d, other));
    });
    if (spread > best.spread + 1e-9) best = { set, spread };
  }
  return best.set.map((i) => PAIR_DIRECTIONS[i]);
}

/** Lone pairs left on an atom: the valence electrons its bonds do not use, in pairs, at most four. */
export function lonePairCount(valence: number, bondingElectrons: number): number {
  return Math.min(4, Math.floor(Math.max(0, valence - bondingElectrons) / 2));
}

function drawLewis(ctx: DrawingContext, atoms: Atom[], bonds: Bond[], showLonePairs: boolean): void {
  for (const bond of bonds) drawBond(ctx, atoms[bond.from].at, atoms[bond.to].at, bond.order, 16, 1.6);
  atoms.forEach((atom, index) => {
    drawCircle(ctx, atom.at, 14, { fill: "#ffffff", stroke: PALETTE.ink, width: 1.5 });
    drawText(ctx, atom.symbol, atom.at[0], atom.at[1], { fontSize: 16, bold: true, color: PALETTE.ink, align: "center", baseline: "middle" });
    if (!showLonePairs) return;
    const bonding = bonds.reduce((sum, bond) => sum + (bond.from === index || bond.to === index ? bond.order : 0), 0);
    const pairs = lonePairCount(atom.style.valence, bonding);
    const bondDirections = bonds.flatMap((bond): Point[] => {
      const other = bond.from === index ? bond.to : bond.to === index ? bond.from : -1;
      if (other < 0 || other === index) return [];
      const [x, y] = atoms[other].at;
      return x === atom.at[0] && y === atom.at[1] ? [] : [[x - atom.at[0], y - atom.at[1]]];
    });
    for (const [dx, dy] of lonePairDirections(bondDirections, pairs)) {
      const cx = atom.at[0] + dx * 22;
      const cy = atom.at[1] + dy * 22;
      drawCircle(ctx, [cx - dy * 3, cy + dx * 3], 2.2, { fill: PALETTE.red });
      drawCircle(ctx, [cx + dy * 3, cy - dx * 3], 2.2, { fill: PALETTE.red });
    }
  });
}

function drawBall(ctx: DrawingContext, atom: Atom, radius: number, outline: number, fontSize: number, label: boolean): void {
  drawCircle(ctx, atom.at, radius, { fill: atom.style.colour, stroke: PALETTE.ink, width: outline });
  if (label) {
    drawText(ctx, atom.symbol, atom.at[0], atom.at[1], {
      fontSize,
      bold: true,
      color: labelColour(atom.style.colour),
      align: "center",
      baseline: "middle",
    });
  }
}

export const renderMolecule = chemRenderer((config, context) => {
  const { ctx } = context;
  const atoms = readAtoms(config, context);
  if (atoms.length === 0) {
    drawCentredNotice(context, "（未提供原子数据）", NOTICE.errorSmall);
    return;
  }
  const bonds = readBonds(config, atoms.length);
  const style = asText(field(config, "style"), "lewis");
  if (style === "lewis") {
    drawLewis(ctx, atoms, bonds, asBoolean(field(config, "showLonePairs"), true));
  } else if (style === "ballstick") {
    for (const bond of bonds) drawBond(ctx, atoms[bond.from].at, atoms[bond.to].at, bond.order, 0, 2.5);
    const labels = asBoolean(field(config, "labels"), true);
    for (const atom of atoms) drawBall(ctx, atom, atom.style.radius, 1.5, Math.max(11, 0.7 * atom.style.radius), labels);
  } else if (style === "spacefill") {
    const topFirst = [...atoms].sort((a, b) => a.at[1] - b.at[1]);
    for (const atom of topFirst) {
      const radius = 1.6 * atom.style.radius;
      drawBall(ctx, atom, radius, 1, Math.max(12, 0.55 * radius), true);
    }
  }
});
