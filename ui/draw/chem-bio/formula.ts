// A chemical equation on one line: coefficients on pale boxes, the reaction
// arrow with its conditions and catalyst, the balance badge, and a line
// listing the ions the formulas contain.
import { asList, asText, drawArrow, drawDoubleArrow, drawLine, drawRect, drawText, field, fontString } from "../engine/core";
import type { DrawingContext, RenderContext } from "../engine/core";
import { BLUE, chemRenderer, drawNotice, GREEN, GREY, INK, measure, PURPLE, RED, withoutMarkup } from "./chemShared";

interface Entry {
  formula: string;
  label: string;
}

const LAYOUT_FONT = "16px sans-serif";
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

function sideWidth(ctx: DrawingContext, entries: Entry[]): number {
  return measure(ctx, withoutMarkup(entries.map((e) => e.formula).join(" + ")), LAYOUT_FONT);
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

function drawSide(ctx: DrawingContext, entries: Entry[], startX: number, y: number): void {
  let x = startX;
  entries.forEach((entry, i) => {
    if (i > 0) x += drawText(ctx, " + ", x, y, { fontSize: 16, color: INK });
    const { coefficient, body } = splitCoefficient(entry.formula);
    if (coefficient !== "") {
      const digits = measure(ctx, coefficient, fontString(16, false, true));
      drawRect(ctx, x - 2, y - 11, digits + 4, 18, { fill: "#fef3c7" });
      x += drawText(ctx, coefficient, x, y, { fontSize: 16, bold: true, color: RED }) + 2;
    }
    x += drawText(ctx, body, x, y, { fontSize: 16, color: INK });
    if (entry.label !== "") x += drawText(ctx, `(${entry.label})`, x, y, { fontSize: 13, color: GREY });
  });
}

function drawIonLine(context: RenderContext, formulas: string[]): void {
  const { ctx, width, height } = context;
  if (!formulas.some((f) => CHARGE.test(f))) return;
  const y2 = height / 2 + 70;
  drawLine(ctx, [40, y2 - 16], [width - 40, y2 - 16], { color: GREEN, width: 1, style: "dashed" });
  drawText(ctx, "离子方程式拆分：", 50, y2, { fontSize: 12, bold: true, color: GREEN });
  const ions = collectIons(formulas);
  if (ions.length === 0) return;
  const joined = ions.join("  ⇌  ");
  drawText(ctx, joined, 160, y2, { fontSize: 13, color: GREEN });
  const d = 160 + 8 * Array.from(joined).length;
  drawDoubleArrow(ctx, [d + 10, y2], [d + 50, y2], { color: GREEN, width: 1.5 });
}

export const renderFormula = chemRenderer((config, context) => {
  const { ctx, width, height } = context;
  const reactants = readEntries(field(config, "reactants"));
  const products = readEntries(field(config, "products"));
  if (reactants.length === 0 && products.length === 0) {
    drawNotice(context, "（未提供反应物或产物）");
    return;
  }
  const y = height / 2;
  const a = sideWidth(ctx, reactants);
  const b = sideWidth(ctx, products);
  const start = Math.max(20, (width - (a + ARROW_GAP + b)) / 2);
  const productStart = start + a + ARROW_GAP;
  drawSide(ctx, reactants, start, y);
  drawSide(ctx, products, productStart, y);
  const arrowFrom = start + a + 20;
  const arrowTo = productStart - 20;
  drawArrow(ctx, [arrowFrom, y], [arrowTo, y], { color: INK, width: 2, headSize: 10 });
  const middle = (arrowFrom + arrowTo) / 2;
  const conditions = asText(field(config, "conditions"));
  const catalyst = asText(field(config, "catalyst"));
  if (conditions !== "") drawText(ctx, conditions, middle, y - 12, { fontSize: 12, color: BLUE, align: "center", baseline: "middle" });
  if (catalyst !== "") drawText(ctx, catalyst, middle, y + 14, { fontSize: 12, color: PURPLE, align: "center", baseline: "middle" });
  const balanced = field(config, "balanced");
  if (typeof balanced === "boolean") {
    drawText(ctx, balanced ? "√ 已配平" : "× 未配平", width - 80, y - 60, {
      fontSize: 12,
      bold: true,
      color: balanced ? GREEN : RED,
      align: "center",
      baseline: "middle",
    });
  }
  drawIonLine(context, [...reactants, ...products].map((e) => e.formula));
});
