import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import { findText, render, texts } from "../engine/testing/readers";
import type { RecordingContext } from "../engine/testing/recordingContext";

const experiment = (config: unknown, width?: number, height?: number) => render("bio:experiment", config, width, height);
/** The specimen cells as [x, y, rx, ry]. */
const fieldCells = (ctx: RecordingContext) =>
  ctx
    .paints("stroke")
    .filter((p) => p.state.strokeStyle === "#16a34a")
    .map((p) => p.path!.find((c) => c.op === "ellipse")!.args.slice(0, 4));

describe("bio:experiment microscope field", () => {
  it("draws the field, a centred grid of round cells with nuclei, the magnification and the specimen", () => {
    const ctx = experiment({ specimen: "口腔上皮细胞" });
    const [cx, cy, R, r] = [400, 310, 192, 28];
    const rim = ctx.paints("stroke").find((p) => p.state.lineWidth === 3);
    expect(rim?.path?.[0].args.slice(0, 3)).toEqual([cx, cy, R]);
    expect(rim?.state.strokeStyle).toBe("#1f2937");
    const cells = fieldCells(ctx);
    // k = floor(1.6R / 2.4r) = 4: the whole 4 × 4 grid at pitch 67.2 fits inside the rim.
    expect(cells).toHaveLength(16);
    expect(cells.every(([, , rx, ry]) => rx === r && Math.abs(ry - 0.85 * r) < 1e-9)).toBe(true);
    const mean = (values: number[]) => values.reduce((a, b) => a + b, 0) / values.length;
    expect(mean(cells.map((c) => c[0]))).toBeCloseTo(cx, 6);
    expect(mean(cells.map((c) => c[1]))).toBeCloseTo(cy, 6);
    const nuclei = ctx.paints("fill").filter((p) => p.state.fillStyle === "#dc2626");
    expect(nuclei).toHaveLength(16);
    expect(nuclei[0].path?.[0].args.slice(0, 3).map((v) => +v.toFixed(6))).toEqual([cells[0][0] + 0.2 * r, +(cells[0][1] - 0.1 * r).toFixed(6), +(0.3 * r).toFixed(6)]);
    expect(texts(ctx)).toEqual(["100x", "标本: 口腔上皮细胞", "显微镜观察"]);
    const magnification = findText(ctx, "100x");
    expect(magnification?.rightX).toBeCloseTo(cx + R - 30, 6);
    expect(ctx.texts()[0].y).toBeCloseTo(cy + R - 10 - 0.2 * 16, 6);
    expect(magnification).toMatchObject({ fontSize: 16, color: "#7c3aed" });
    expect(findText(ctx, "标本: 口腔上皮细胞")?.middleY).toBeCloseTo(cy - R + 20, 6);
  });

  it.each([
    ["the default specimen", {}],
    ["洋葱鳞片叶表皮", { specimen: "洋葱鳞片叶内表皮细胞" }],
    ["a leaf's epidermis", { specimen: "菠菜叶下表皮" }],
  ])("draws %s as long walled cells laid like bricks, each with one nucleus, inside the field", (_label, config) => {
    const ctx = experiment(config);
    const [cx, cy, R] = [400, 310, 192];
    // No round cells: every green outline is a rectangle.
    expect(ctx.paints("stroke").filter((p) => p.state.strokeStyle === "#16a34a" && p.path?.some((c) => c.op === "ellipse"))).toEqual([]);
    const cells = ctx.paints("stroke").filter((p) => p.state.strokeStyle === "#16a34a").map((p) => p.path![0].args);
    expect(cells.length).toBeGreaterThan(10);
    for (const [x, y, w, h] of cells) {
      // Onion epidermis cells are about three times as long as they are high.
      expect(w / h).toBeGreaterThan(2.5);
      for (const [px, py] of [[x, y], [x + w, y], [x, y + h], [x + w, y + h]]) expect(Math.hypot(px - cx, py - cy)).toBeLessThanOrEqual(R);
    }
    const rows = [...new Set(cells.map((c) => c[1].toFixed(3)))];
    const starts = (row: string) => cells.filter((c) => c[1].toFixed(3) === row).map((c) => c[0]);
    // Neighbouring rows are shifted half a cell against each other.
    const [a, b] = [starts(rows[0])[0], starts(rows[1])[0]];
    const w = cells[0][2];
    expect(Math.abs((((b - a) % w) + w) % w - w / 2)).toBeLessThan(1e-6);
    expect(ctx.paints("fill").filter((p) => p.state.fillStyle === "#dc2626")).toHaveLength(cells.length);
  });

  it.each([
    [800, 600, false],
    [300, 200, false],
    [1200, 400, false],
    [2000, 2000, true],
    [90, 60, false],
  ])("keeps every cell inside the field's rim at %i × %i", (width, height, cornersLeftOut) => {
    const ctx = experiment({ magnification: 400, specimen: "口腔上皮细胞" }, width, height);
    const [cx, cy, R] = [width / 2, height / 2 + 10, 0.32 * Math.min(width, height)];
    const cells = fieldCells(ctx);
    expect(cells.length).toBeGreaterThan(0);
    for (const [x, y, rx] of cells) expect(Math.hypot(x - cx, y - cy) + rx).toBeLessThanOrEqual(R + 1e-9);
    const r = Math.min(28, 0.16 * R);
    const k = Math.floor((1.6 * R) / (2.4 * r));
    expect(cells.length < k * k).toBe(cornersLeftOut);
    expect(texts(ctx)).toContain("400x");
  });

  it("leaves the specimen out without labels and shows the specimen given", () => {
    expect(texts(experiment({ labels: false }))).toEqual(["100x", "显微镜观察"]);
    expect(texts(experiment({ specimen: "口腔上皮细胞", magnification: 40 }))).toEqual(["40x", "标本: 口腔上皮细胞", "显微镜观察"]);
  });
});

describe("bio:experiment reagent tubes", () => {
  it("draws the tubes centred in a row with their liquids, names and the reaction arrow", () => {
    const ctx = experiment({ type: "tubes" });
    const x0 = 295;
    const outlines = ctx.paints("stroke").filter((p) => p.state.strokeStyle === "#1f2937" && p.state.lineWidth === 2);
    expect(outlines.map((p) => p.path?.[0].args)).toEqual([[x0, 70], [x0 + 80, 70], [x0 + 160, 70]]);
    expect(outlines[0].path?.find((c) => c.op === "arc")?.args).toEqual([x0 + 25, 165, 25, Math.PI, 0, 1]);
    const liquids = ctx.calls.filter((c) => c.op === "fillRect" && c.rect?.[1] === 124);
    // Reagents the kind does not know hold a neutral liquid.
    expect(liquids.map((c) => [c.rect?.[0], c.state.fillStyle])).toEqual([
      [x0, "#e5e7eb"],
      [x0 + 80, "#e5e7eb"],
      [x0 + 160, "#e5e7eb"],
    ]);
    expect(ctx.log.filter((l) => l.method === "clip")).toHaveLength(3);
    expect(texts(ctx)).toEqual(["试剂A", "试剂B", "试剂C", "反应", "生化实验"]);
    expect(findText(ctx, "试剂B")?.centreX).toBeCloseTo(x0 + 105, 6);
    const arrow = ctx.paints("stroke").find((p) => p.state.strokeStyle === "#ea580c");
    expect(arrow?.state.lineWidth).toBe(2.5);
    expect(arrow?.path?.[0].args).toEqual([x0 + 55, 130]);
    expect(findText(ctx, "反应")?.centreX).toBeCloseTo(400, 6);
  });

  it.each([
    ["one tube draws no reaction arrow", ["碘液"], ["碘液", "生化实验"]],
    ["no tubes draw only the title", [], ["生化实验"]],
    ["seven tubes", ["1", "2", "3", "4", "5", "6", "7"], ["1", "2", "3", "4", "5", "6", "7", "反应", "生化实验"]],
  ])("%s", (_label, reagents, expected) => {
    const ctx = experiment({ type: "tubes", reagents });
    expect(texts(ctx)).toEqual(expected);
    const colours = ctx.calls.filter((c) => c.op === "fillRect" && c.rect?.[1] === 124).map((c) => c.state.fillStyle);
    expect(colours).toHaveLength(reagents.length);
  });

  // The colour a reagent has as it is poured, wherever it stands in the row.
  const BROWN_YELLOW = "#b45309";
  const PALE_BLUE = "#60a5fa";
  const BLUE = "#2563eb";
  const RED = "#dc2626";
  it.each([
    [["碘液", "双缩脲试剂", "斐林试剂", "苏丹Ⅲ染液"], [BROWN_YELLOW, PALE_BLUE, BLUE, RED]],
    [["苏丹Ⅲ染液", "斐林试剂", "双缩脲试剂", "碘液"], [RED, BLUE, PALE_BLUE, BROWN_YELLOW]],
    [["蒸馏水", "澄清石灰水"], ["#e0f2fe", "#e0f2fe"]],
  ])("fills the tubes of %j by reagent", (reagents, colours) => {
    const ctx = experiment({ type: "tubes", reagents });
    expect(ctx.calls.filter((c) => c.op === "fillRect" && c.rect?.[1] === 124).map((c) => c.state.fillStyle)).toEqual(colours);
  });

  it("leaves the reagent names out without labels", () => {
    expect(texts(experiment({ type: "tubes", labels: false }))).toEqual(["反应", "生化实验"]);
  });
});

describe("bio:experiment observations and invalid configs", () => {
  it("draws the observation box at the bottom, 24 + 20 px per row", () => {
    const ctx = experiment({ type: "tubes", observations: ["溶液变蓝", "出现沉淀"] });
    const box = ctx.paints("stroke").find((p) => p.state.strokeStyle === "#1f2937" && p.state.lineWidth === 1.5);
    expect(box?.path?.[0].args).toEqual([24, 526, 752, 64]);
    expect(ctx.texts().find((t) => t.text === "观察记录:")).toMatchObject({ x: 34, y: 544 });
    expect(findText(ctx, "1. 溶液变蓝")?.middleY).toBeCloseTo(564, 6);
    expect(findText(ctx, "2. 出现沉淀")?.middleY).toBeCloseTo(584, 6);
  });

  it("keeps the box 120 px high for six observations, the last rows running below it", () => {
    const observations = ["a", "b", "c", "d", "e", "f"];
    const ctx = experiment({ observations });
    const box = ctx.paints("stroke").find((p) => p.state.strokeStyle === "#1f2937" && p.state.lineWidth === 1.5);
    expect(box?.path?.[0].args).toEqual([24, 470, 752, 120]);
    expect(findText(ctx, "6. f")?.middleY).toBeCloseTo(608, 6);
  });

  it.each([
    ["a specimen that is not text", { specimen: 5 }],
    ["reagents that are no list", { type: "tubes", reagents: "试剂A" }],
    ["a reagent that is not text", { type: "tubes", reagents: ["试剂A", { name: "B" }] }],
  ])("reports %s instead of drawing", (_label, config) => {
    const ctx = experiment(config);
    expect(texts(ctx)[0]).toBe("⚠ 渲染失败");
    expect(texts(ctx)).not.toContain("生化实验");
    expect(texts(ctx)).not.toContain("显微镜观察");
  });

  it("takes the default for a null specimen or reagent list", () => {
    expect(texts(experiment({ specimen: null }))).toContain("标本: 洋葱表皮细胞");
    expect(texts(experiment({ type: "tubes", reagents: null }))).toContain("试剂C");
  });

  it.each(["microscopy", "tubes"])("draws every hostile variant of a %s config safely", (type) => {
    const sample = { type, specimen: "洋葱", magnification: 100, reagents: ["a", "b"], observations: ["x", "y"], labels: true };
    for (const [label, config] of hostileVariants(sample)) {
      expect(renderProblem({ kind: "bio:experiment", config }), label).toBeUndefined();
    }
    for (const [width, height] of [[10, 10], [0, 0], [1, 5000], [5000, 1]]) {
      expect(renderProblem({ kind: "bio:experiment", config: { type } }, { width, height }), `${width}x${height}`).toBeUndefined();
    }
  });
});
