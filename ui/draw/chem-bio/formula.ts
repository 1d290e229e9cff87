// A chemical equation on one line: coefficients on pale boxes, the reaction
// arrow with its conditions and catalyst, the balance badge (checked by
// counting each element's atoms and the charge on both sides), and a line
// listing the ions the formulas contain.
import { asList, asText, drawArrow, drawCentredNotice, drawLine, drawRect, drawText, field, measureText, NOTICE, PALETTE, withState } from "../engine/core";
import type { DrawingContext, RenderContext, TextOptions } from "../engine/core";
import { imbalances, sideComposition } from "./atomCount";
import type { Imbalance } from "./atomCount";
import { chemRenderer } from "./chemShared";

interface Entry {
  formula: string;
  label: string;
}

const ARROW_GAP = 140;
const CHARGE = /\^(?:\{[^}]*[+-][^}]*\}|\d*[+-])\s*$/;
/** What the equation keeps clear of the area's sides. */
const SIDE_PAD = 20;

/** An entry is {formula, label}; a bare text counts as its formula. */
function readEntries(value: unknown): Entry[] {
  return asList(value, 50).map((item) => ({
    formula: typeof item === "string" ? asText(item) : asText(field(item, "formula")),
    label: asText(field(item, "label")),
  }));
}

/** The leading digits of a trimmed formula are its coefficient. */
export function splitCoefficient(formula: string): { coefficient: string; body: string } {
  const match = /^(\d+)([\s\S]*)$/.exec(formula.trim());
  return match ? { coefficient: match[1], body: match[2] } : { coefficient: "", body: formula.trim() };
}

/** The terms that are ions (a formula ending in a charge, such as Na^{+} or SO_4^{2-}) without their coefficients, each once, reactants first. */
export function collectIons(formulas: string[]): string[] {
  const ions = formulas.map((formula) => splitCoefficient(formula).body).filter((body) => CHARGE.test(body) && body !== "e^{-}" && body !== "e^-");
  return [...new Set(ions)];
}

/** One drawn piece of a side: its text and style, the room left after it, and whether it sits on a coefficient box. */
interface Piece {
  text: string;
  options: TextOptions;
  after: number;
  boxed: boolean;
}

/** The pieces of one side in drawing order: terms joined by " + ", each a coefficient, a body and a label. */
function sidePieces(entries: Entry[]): Piece[] {
  return entries.flatMap((entry, i) => {
    const { coefficient, body } = splitCoefficient(entry.formula);
    const pieces: Piece[] = [];
    if (i > 0) pieces.push({ text: " + ", options: { fontSize: 16, color: PALETTE.ink }, after: 0, boxed: false });
    if (coefficient !== "") pieces.push({ text: coefficient, options: { fontSize: 16, bold: true, color: PALETTE.red }, after: 2, boxed: true });
    pieces.push({ text: body, options: { fontSize: 16, color: PALETTE.ink }, after: 0, boxed: false });
    if (entry.label !== "") pieces.push({ text: `(${entry.label})`, options: { fontSize: 13, color: PALETTE.muted }, after: 0, boxed: false });
    return pieces;
  });
}

/** The width a side takes as drawn, scripts, coefficients and labels included. */
function sideWidth(ctx: DrawingContext, pieces: Piece[]): number {
  return pieces.reduce((sum, piece) => sum + measureText(ctx, piece.text, piece.options) + piece.after, 0);
}

function drawSide(ctx: DrawingContext, pieces: Piece[], startX: number, y: number): void {
  let x = startX;
  for (const piece of pieces) {
    if (piece.boxed) drawRect(ctx, x - 2, y - 11, measureText(ctx, piece.text, piece.options) + 4, 18, { fill: "#fef3c7" });
    x += drawText(ctx, piece.text, x, y, piece.options) + piece.after;
  }
}

function drawIonLine(context: RenderContext, formulas: string[]): void {
  const { ctx, width, height } = context;
  const ions = collectIons(formulas);
  if (ions.length === 0) return;
  const y2 = height / 2 + 70;
  drawLine(ctx, [40, y2 - 16], [width - 40, y2 - 16], { color: PALETTE.green, width: 1, style: "dashed" });
  const heading = "离子方程式拆分：";
  const headingWidth = drawText(ctx, heading, 50, y2, { fontSize: 12, bold: true, color: PALETTE.green });
  const joined = ions.join("、");
  const room = width - 50 - headingWidth - 8 - SIDE_PAD;
  const fontSize = Math.max(8, Math.min(13, (13 * room) / Math.max(1, measureText(ctx, joined, { fontSize: 13 }))));
  drawText(ctx, joined, 50 + headingWidth + 8, y2, { fontSize, color: PALETTE.green });
}

const signed = (n: number) => (n > 0 ? `+${n}` : `${n}`);

/** "O：左 2，右 1" for each element that differs, and the charges when they differ. */
function imbalanceText(differing: Imbalance[]): string {
  return differing
    .map((d) => (d.what === "电荷" ? `电荷：左 ${signed(d.left)}，右 ${signed(d.right)}` : `${d.what}：左 ${d.left}，右 ${d.right}`))
    .join("；");
}

/**
 * The balance verdict, drawn when the config asks for one (`balanced` given):
 * counted from the formulas, whatever the config claims. An equation whose
 * terms are not all formulas gets no verdict rather than a guessed one.
 */
function drawBalance(context: RenderContext, reactants: Entry[], products: Entry[], y: number): void {
  const { ctx, width } = context;
  const left = sideComposition(reactants.map((e) => e.formula));
  const right = sideComposition(products.map((e) => e.formula));
  if (left === undefined || right === undefined || reactants.length === 0 || products.length === 0) {
    drawText(ctx, "（无法核对配平）", width - 80, y - 60, { fontSize: 12, color: PALETTE.muted, align: "center", baseline: "middle" });
    return;
  }
  const differing = imbalances(left, right);
  const balanced = differing.length === 0;
  drawText(ctx, balanced ? "√ 已配平" : "× 未配平", width - 80, y - 60, {
    fontSize: 12,
    bold: true,
    color: balanced ? PALETTE.green : PALETTE.red,
    align: "center",
    baseline: "middle",
  });
  if (balanced) return;
  const detail = `未配平：${imbalanceText(differing)}`;
  const fontSize = Math.max(8, Math.min(12, (12 * (width - 2 * SIDE_PAD)) / Math.max(1, measureText(ctx, detail, { fontSize: 12 }))));
  drawText(ctx, detail, width / 2, y + 40, { fontSize, color: PALETTE.red, align: "center", baseline: "middle" });
}

export const renderFormula = chemRenderer((config, context) => {
  const { ctx, width, height } = context;
  const reactants = readEntries(field(config, "reactants"));
  const products = readEntries(field(config, "products"));
  if (reactants.length === 0 && products.length === 0) {
    drawCentredNotice(context, "（未提供反应物或产物）", NOTICE.errorSmall);
    return;
  }
  const y = height / 2;
  const left = sidePieces(reactants);
  const right = sidePieces(products);
  const a = sideWidth(ctx, left);
  const b = sideWidth(ctx, right);
  const total = a + ARROW_GAP + b;
  // A line wider than the area is scaled down about its middle.
  const scale = Math.min(1, (width - 2 * SIDE_PAD) / total);
  withState(ctx, () => {
    if (scale < 1) {
      ctx.translate(width / 2, y);
      ctx.scale(scale, scale);
      ctx.translate(-width / 2, -y);
    }
    const start = scale < 1 ? (width - total) / 2 : Math.max(SIDE_PAD, (width - total) / 2);
    const productStart = start + a + ARROW_GAP;
    drawSide(ctx, left, start, y);
    drawSide(ctx, right, productStart, y);
    const arrowFrom = start + a + 20;
    const arrowTo = productStart - 20;
    drawArrow(ctx, [arrowFrom, y], [arrowTo, y], { color: PALETTE.ink, width: 2, headSize: 10 });
    const middle = (arrowFrom + arrowTo) / 2;
    const conditions = asText(field(config, "conditions"));
    const catalyst = asText(field(config, "catalyst"));
    if (conditions !== "") drawText(ctx, conditions, middle, y - 12, { fontSize: 12, color: PALETTE.blue, align: "center", baseline: "middle" });
    if (catalyst !== "") drawText(ctx, catalyst, middle, y + 14, { fontSize: 12, color: PALETTE.violet, align: "center", baseline: "middle" });
  });
  if (typeof field(config, "balanced") === "boolean") drawBalance(context, reactants, products, y);
  drawIonLine(context, [...reactants, ...products].map((e) => e.formula));
});
