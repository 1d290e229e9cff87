// The main-group fragment of the periodic table (periods 1 to 4, groups ⅠA
// to ⅧA), coloured by category, with chosen elements outlined in red.
import { asBoolean, asList, asText, drawRect, drawText, field, PALETTE } from "../engine/core";
import { chemRenderer } from "./chemShared";

type Category = "metal" | "nonmetal" | "metalloid" | "noble";

const CATEGORIES: [Category, string, string][] = [
  ["metal", PALETTE.blue, "金属"],
  // Dark enough that the white texts on them keep a contrast of 4.5 or more.
  ["nonmetal", "#15803d", "非金属"],
  ["metalloid", "#a16207", "类金属"],
  ["noble", PALETTE.violet, "稀有气体"],
];

const CATEGORY_COLOUR = new Map(CATEGORIES.map(([category, colour]) => [category, colour]));

export interface TableElement {
  symbol: string;
  name: string;
  number: number;
  period: number;
  group: number;
  category: Category;
}

const el = (symbol: string, name: string, number: number, period: number, group: number, category: Category): TableElement => ({
  symbol,
  name,
  number,
  period,
  group,
  category,
});

export const MAIN_GROUP_ELEMENTS: TableElement[] = [
  el("H", "氢", 1, 1, 1, "nonmetal"),
  el("He", "氦", 2, 1, 8, "noble"),
  el("Li", "锂", 3, 2, 1, "metal"),
  el("Be", "铍", 4, 2, 2, "metal"),
  el("B", "硼", 5, 2, 3, "metalloid"),
  el("C", "碳", 6, 2, 4, "nonmetal"),
  el("N", "氮", 7, 2, 5, "nonmetal"),
  el("O", "氧", 8, 2, 6, "nonmetal"),
  el("F", "氟", 9, 2, 7, "nonmetal"),
  el("Ne", "氖", 10, 2, 8, "noble"),
  el("Na", "钠", 11, 3, 1, "metal"),
  el("Mg", "镁", 12, 3, 2, "metal"),
  el("Al", "铝", 13, 3, 3, "metal"),
  el("Si", "硅", 14, 3, 4, "metalloid"),
  el("P", "磷", 15, 3, 5, "nonmetal"),
  el("S", "硫", 16, 3, 6, "nonmetal"),
  el("Cl", "氯", 17, 3, 7, "nonmetal"),
  el("Ar", "氩", 18, 3, 8, "noble"),
  el("K", "钾", 19, 4, 1, "metal"),
  el("Ca", "钙", 20, 4, 2, "metal"),
  el("Ga", "镓", 31, 4, 3, "metal"),
  el("Ge", "锗", 32, 4, 4, "metalloid"),
  el("As", "砷", 33, 4, 5, "metalloid"),
  el("Se", "硒", 34, 4, 6, "nonmetal"),
  el("Br", "溴", 35, 4, 7, "nonmetal"),
  el("Kr", "氪", 36, 4, 8, "noble"),
];

const GROUP_HEADERS = ["ⅠA", "ⅡA", "ⅢA", "ⅣA", "ⅤA", "ⅥA", "ⅦA", "ⅧA"];

const centred = { align: "center", baseline: "middle" } as const;

export const renderPeriodic = chemRenderer((config, { ctx, width, height }) => {
  // Only a list of exact symbols highlights: a text is not matched piece by piece.
  const highlight = new Set(asList(field(config, "highlight"), 50).filter((s): s is string => typeof s === "string"));
  const showCategories = asBoolean(field(config, "showCategories"), true);
  const showNumbers = asBoolean(field(config, "showNumbers"), true);
  const w = Math.max(0, (width - 120) / 8);
  const h = Math.max(0, (height - 200) / 4);
  drawText(ctx, asText(field(config, "title"), "元素周期表（主族片段）", 200), width / 2, 76, { fontSize: 16, bold: true, color: PALETTE.ink, ...centred });
  GROUP_HEADERS.forEach((header, i) => drawText(ctx, header, 60 + (i + 0.5) * w, 92, { fontSize: 11, bold: true, color: PALETTE.ink, ...centred }));
  for (let period = 1; period <= 4; period++) {
    drawText(ctx, String(period), 48, 100 + (period - 0.5) * h, { fontSize: 11, bold: true, color: PALETTE.ink, ...centred });
  }
  for (const element of MAIN_GROUP_ELEMENTS) {
    const x = 60 + (element.group - 1) * w + 3;
    const y = 100 + (element.period - 1) * h + 3;
    const cw = Math.max(0, w - 6);
    const ch = Math.max(0, h - 6);
    const marked = highlight.has(element.symbol);
    drawRect(ctx, x, y, cw, ch, {
      fill: showCategories ? CATEGORY_COLOUR.get(element.category) : "#e5e7eb",
      stroke: marked ? PALETTE.red : PALETTE.ink,
      width: marked ? 3 : 1,
    });
    // White reads on the category colours; on the plain grey cells the text is ink.
    const ink = showCategories ? "#ffffff" : PALETTE.ink;
    // Three bands: the atomic number at the top, the name at the foot and the
    // symbol between them, as large as the band between leaves room for.
    if (showNumbers) drawText(ctx, String(element.number), x + 6, y + 9, { fontSize: 9, color: ink, baseline: "middle" });
    drawText(ctx, element.symbol, x + cw / 2, y + ch / 2, { fontSize: Math.max(8, Math.min(20, 0.32 * h, ch - 28)), bold: true, color: ink, ...centred });
    drawText(ctx, element.name, x + cw / 2, y + ch - 8, { fontSize: 10, color: ink, ...centred });
  }
  if (!showCategories) return;
  const legendY = 100 + 4 * h + 12;
  const slot = (width - 120) / 4;
  CATEGORIES.forEach(([, colour, text], i) => {
    const x = 60 + i * slot + 12;
    drawRect(ctx, x, legendY, 16, 16, { fill: colour, stroke: PALETTE.ink, width: 1 });
    drawText(ctx, text, x + 16 + 6, legendY + 8, { fontSize: 11, color: PALETTE.ink, baseline: "middle" });
  });
});
