// A chemical equation on one line: coefficients on pale boxes, the reaction
// arrow with its conditions and catalyst, the balance badge, and a line
// listing the ions the formulas contain.
import { asList, asText, drawArrow, drawCentredNotice, drawDoubleArrow, drawLine, drawRect, drawText, field, measureText, NOTICE, PALETTE } from "../engine/core";
import type { DrawingContext, RenderContext, TextOptions } from "../engine/core";
import { chemRenderer } from "./chemShared";

interface Entry {
  formula: string;
  label: string;
}

const ARROW_GAP = 140;
const CHARGE = /\^\{[^}]*[+-]\}/;
const ION = /[A-Z][a-z]?\d*\^\{[^}]*[+-][^}]*\}/g;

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

/** Ions written as a symbol with a braced charge, such as Na^{+} or Fe^{3+}, reactants first. */
export function collectIons(formulas: string[]): string[] {
  return formulas.flatMap((formula) => formula.match(ION) ?? []);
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
  if (!formulas.some((f) => CHARGE.test(f))) return;
  const y2 = height / 2 + 70;
  drawLine(ctx, [40, y2 - 16], [width - 40, y2 - 16], { color: PALETTE.green, width: 1, style: "dashed" });
  drawText(ctx, "离子方程式拆分：", 50, y2, { fontSize: 12, bold: true, color: PALETTE.green });
  const ions = collectIons(formulas);
  if (ions.length === 0) return;
  const joined = ions.join("  ⇌  ");
  drawText(ctx, joined, 160, y2, { fontSize: 13, color: PALETTE.green });
  const d = 160 + 8 * Array.from(joined).length;
  drawDoubleArrow(ctx, [d + 10, y2], [d + 50, y2], { color: PALETTE.green, width: 1.5 });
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
  const start = Math.max(20, (width - (a + ARROW_GAP + b)) / 2);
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
  const balanced = field(config, "balanced");
  if (typeof balanced === "boolean") {
    drawText(ctx, balanced ? "√ 已配平" : "× 未配平", width - 80, y - 60, {
      fontSize: 12,
      bold: true,
      color: balanced ? PALETTE.green : PALETTE.red,
      align: "center",
      baseline: "middle",
    });
  }
  drawIonLine(context, [...reactants, ...products].map((e) => e.formula));
});
