// The energy profile of an exothermic or endothermic reaction: the two
// energy levels, the path over the activation peak (and a lower catalysed
// one), and arrows for the activation energy and the enthalpy change.
import { asBoolean, asList, asRecord, asText, drawArrow, drawCurve, drawDoubleArrow, drawLine, drawText, field, PALETTE } from "../engine/core";
import type { DrawingContext, Point } from "../engine/core";
import { chemRenderer } from "./chemShared";

export interface Energies {
  reactant: number;
  product: number;
  activation: number;
  peak: number;
  lowest: number;
  span: number;
}

const DEFAULTS = { exothermic: { reactant: 60, product: 20, activation: 40 }, endothermic: { reactant: 20, product: 60, activation: 50 } };

/** Energies given as text: a number with an optional kJ, kJ/mol or kJ·mol⁻¹ unit. */
const ENERGY_TEXT = /^\s*([+\-−]?\d+(?:\.\d+)?)\s*(?:kJ(?:\s*[/·]\s*mol(?:⁻¹|\^\{-1\}|-1)?)?)?\s*$/i;

/** An energy read from a number or from a text such as "80 kJ" or "-92.4 kJ/mol"; undefined for anything else. */
export function readEnergy(value: unknown): number | undefined {
  if (typeof value === "number") return Number.isFinite(value) ? value : undefined;
  if (typeof value !== "string") return undefined;
  const match = ENERGY_TEXT.exec(value);
  return match ? Number(match[1].replace("−", "-")) : undefined;
}

/**
 * The energies of the profile; without `energyValues` the type's defaults.
 * Energies may be numbers or texts with a kJ unit. Undefined when a given
 * reactant or product energy cannot be read, or the span is not positive, so
 * that no curve is drawn through invalid points.
 */
export function readEnergies(value: unknown, endothermic: boolean): Energies | undefined {
  const given = asRecord(value);
  const source = given ?? DEFAULTS[endothermic ? "endothermic" : "exothermic"];
  const reactant = readEnergy(field(source, "reactant"));
  const product = readEnergy(field(source, "product"));
  if (reactant === undefined || product === undefined) return undefined;
  const activationValue = readEnergy(field(source, "activation"));
  const activation = activationValue ?? Math.max(Math.abs(reactant - product) + 30, 50);
  const peak = Math.max(reactant, product) + activation;
  const lowest = Math.min(reactant, product) - 10;
  const span = peak + 10 - lowest;
  if (!(span > 0) || !Number.isFinite(span)) return undefined;
  return { reactant, product, activation, peak, lowest, span };
}

/** The path from S over the peak M down to E, as two cubic pieces. */
function drawPath(ctx: DrawingContext, s: Point, m: Point, e: Point, color: string): void {
  drawCurve(ctx, s, [[s[0] + 0.5 * (m[0] - s[0]), s[1]], [m[0] - 0.4 * (m[0] - s[0]), m[1]]], m, { color, width: 2.5 });
  drawCurve(ctx, m, [[m[0] + 0.4 * (e[0] - m[0]), m[1]], [e[0] - 0.5 * (e[0] - m[0]), e[1]]], e, { color, width: 2.5 });
}

/** The texts of a list, or the fallback when the field is no list. */
const texts = (value: unknown, fallback: string[]): string[] =>
  Array.isArray(value) ? asList(value, 20).map((item) => asText(item, "", 100)).filter((t) => t !== "") : fallback;

export const renderReaction = chemRenderer((config, { ctx, width, height }) => {
  const endothermic = field(config, "type") === "endothermic";
  const plotWidth = width - 150;
  const plotHeight = height - 120;
  const bottom = 50 + plotHeight;
  const x = (t: number) => 90 + t * plotWidth;
  drawText(ctx, endothermic ? "吸热反应能量曲线" : "放热反应能量曲线", width / 2, 26, { fontSize: 16, bold: true, color: PALETTE.ink, align: "center", baseline: "middle" });
  drawArrow(ctx, [90, bottom], [x(1) + 10, bottom], { color: PALETTE.ink, width: 1.5, headSize: 10 });
  drawArrow(ctx, [90, bottom], [90, 40], { color: PALETTE.ink, width: 1.5, headSize: 10 });
  drawText(ctx, "反应进程 →", x(1), bottom + 36, { fontSize: 12, color: PALETTE.ink, align: "center", baseline: "middle" });
  drawText(ctx, "能量 ↑", 40, 50 + plotHeight / 2, { fontSize: 12, color: PALETTE.ink, align: "center", baseline: "middle" });
  const energies = readEnergies(field(config, "energyValues"), endothermic);
  if (!energies) {
    // Empty axes alone would look like a drawing; say what is missing instead.
    drawText(ctx, "（energyValues 的 reactant 与 product 须为数值，如 80 或 \"80 kJ\"）", width / 2, 50 + plotHeight / 2, {
      fontSize: 13,
      color: PALETTE.alert,
      align: "center",
      baseline: "middle",
    });
    return;
  }
  const { reactant, product, activation, peak, lowest, span } = energies;
  const y = (energy: number) => 50 + (1 - (energy - lowest) / span) * plotHeight;
  drawLine(ctx, [x(0.05), y(reactant)], [x(0.25), y(reactant)], { color: PALETTE.muted, width: 1.5, style: "dashed" });
  drawLine(ctx, [x(0.75), y(product)], [x(0.95), y(product)], { color: PALETTE.muted, width: 1.5, style: "dashed" });
  const start: Point = [x(0.15), y(reactant)];
  const end: Point = [x(0.85), y(product)];
  drawPath(ctx, start, [x(0.5), y(peak)], end, PALETTE.red);
  const showCatalyst = asBoolean(field(config, "showCatalyst"), false);
  if (showCatalyst) {
    const catalysedPeak: Point = [x(0.5), y(Math.max(reactant, product) + 0.55 * activation)];
    drawPath(ctx, start, catalysedPeak, end, PALETTE.violet);
    const catalyst = asText(field(config, "catalyst"), "催化剂", 100);
    drawText(ctx, `（${catalyst}路径）`, catalysedPeak[0], catalysedPeak[1] - 16, { fontSize: 11, italic: true, color: PALETTE.violet, align: "center", baseline: "middle" });
  }
  const label = { fontSize: 12, bold: true, color: PALETTE.ink, align: "center", baseline: "middle" } as const;
  drawText(ctx, texts(field(config, "reactants"), ["反应物"]).join(" + "), start[0], y(reactant) + 18, label);
  drawText(ctx, texts(field(config, "products"), ["产物"]).join(" + "), end[0], y(product) + 18, label);
  const eaX = Math.min(x(0.18), x(0.5) - 60);
  drawDoubleArrow(ctx, [eaX, y(reactant)], [eaX, y(peak)], { color: PALETTE.blue, width: 1.5, headLength: 8 });
  drawText(ctx, showCatalyst ? "Ea（无催化剂）" : "Ea（活化能）", eaX - 8, (y(reactant) + y(peak)) / 2, {
    fontSize: 12,
    bold: true,
    color: PALETTE.blue,
    align: "right",
    baseline: "middle",
  });
  const dhX = x(0.92);
  drawDoubleArrow(ctx, [dhX, y(reactant)], [dhX, y(product)], { color: PALETTE.green, width: 1.5, headLength: 8 });
  drawText(ctx, endothermic ? "ΔH +" : "ΔH \u2212", dhX + 8, (y(reactant) + y(product)) / 2, { fontSize: 12, bold: true, color: PALETTE.green, baseline: "middle" });
});
