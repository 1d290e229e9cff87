import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import { findText, paintsIn, render, texts } from "../engine/testing/readers";
import type { RecordingContext } from "../engine/testing/recordingContext";
import { readGenotype } from "./genetics";

const genetics = (config: unknown, width?: number, height?: number) => render("bio:genetics", config, width, height);
const bodyTexts = (ctx: RecordingContext) => ctx.texts().filter((t) => t.color === "#15803d").map((t) => t.text);
const segment = (call: { path?: { args: number[] }[] }) => (call.path ?? []).map((c) => c.args.map((v) => +v.toFixed(6)));

describe("bio:genetics Punnett square", () => {
  it("crosses Aa × Aa by default, with the gametes in dark header cells and the ratio line", () => {
    const ctx = genetics({});
    expect(bodyTexts(ctx)).toEqual(["AA", "Aa", "Aa", "aa"]);
    const f = Math.min(680, 460) / 3;
    const p = (800 - 3 * f) / 2;
    const header = ctx.texts().filter((t) => t.color === "#fef3c7");
    expect(header.map((t) => t.text)).toEqual(["A", "a", "A", "a"]);
    expect(findText(ctx, "AA")?.centreX).toBeCloseTo(p + 1.5 * f, 6);
    expect(findText(ctx, "AA")?.middleY).toBeCloseTo(60 + 1.5 * f, 6);
    const ratio = findText(ctx, "比例  Aa:2  AA:1  aa:1  (共 4)");
    expect(ratio?.centreX).toBeCloseTo(400, 6);
    expect(ratio?.middleY).toBeCloseTo(570, 6);
    expect(ratio).toMatchObject({ fontSize: 13, color: "#7c3aed" });
    expect(texts(ctx)).toContain("庞氏表 (杂交概率方格)");
  });

  it("stands each parent beside its own gametes: the second above the columns, the first left of the rows", () => {
    const ctx = genetics({ parentGenotypes: ["Aa", "aa"] });
    const f = Math.min(680, 460) / 3;
    const p = (800 - 3 * f) / 2;
    // The first parent's gametes head the rows (A, a); the second's head the columns (a, a).
    const header = ctx.texts().filter((t) => t.color === "#fef3c7").map((t) => t.text);
    expect(header).toEqual(["a", "a", "A", "a"]);
    const second = findText(ctx, "亲本₂: aa")!;
    expect(second.centreX).toBeCloseTo(p + f + f, 6);
    expect(second.y).toBeLessThan(60);
    const first = ctx.calls.find((c) => c.op === "fillText" && c.text === "亲本₁: Aa")!;
    const [a, b, , , e, f2] = first.state.transform;
    // Turned a quarter to read upwards, anchored left of the row headers, halfway down them.
    expect([Math.round(a), Math.round(b)]).toEqual([0, -1]);
    expect(e).toBeLessThan(p);
    expect(f2).toBeCloseTo(60 + f + f, 6);
  });

  it.each([
    ["Aa × Aa", 2, ["Aa", "Aa"], "表型比  A_ : aa = 3 : 1"],
    ["Aa × aa", 2, ["Aa", "aa"], "表型比  A_ : aa = 1 : 1"],
    ["AA × aa", 2, ["AA", "aa"], "表型比  A_ = 1"],
    ["YyRr × YyRr", 4, ["YyRr", "YyRr"], "表型比  Y_R_ : Y_rr : yyR_ : yyrr = 9 : 3 : 3 : 1"],
    ["YyRr × yyrr", 4, ["YyRr", "yyrr"], "表型比  Y_R_ : Y_rr : yyR_ : yyrr = 1 : 1 : 1 : 1"],
    ["YyRR × Yyrr", 4, ["YyRR", "Yyrr"], "表型比  Y_R_ : yyR_ = 3 : 1"],
  ])("%s gives the phenotype ratio a textbook gives", (_label, squareSize, parentGenotypes, line) => {
    expect(texts(genetics({ squareSize, parentGenotypes }))).toContain(line);
  });

  it.each([
    [800, 600],
    [400, 400],
    [300, 300],
  ])("keeps the dihybrid ratio lines whole and inside a %d × %d area", (width, height) => {
    const ctx = genetics({ squareSize: 4 }, width, height);
    const lines = ctx.texts().filter((t) => t.color === "#7c3aed");
    expect(lines.map((t) => t.text).join("  ")).toBe(
      "表型比  A_B_ : A_bb : aaB_ : aabb = 9 : 3 : 3 : 1  比例  AaBb:4  AABb:2  AaBB:2  Aabb:2  aaBb:2  AABB:1  AAbb:1  aaBB:1  aabb:1  (共 16)",
    );
    // Stacked lines do not overlap: each is at least its font size below the one before.
    lines.slice(1).forEach((t, i) => expect(t.y - lines[i].y).toBeGreaterThanOrEqual(t.fontSize));
    for (const line of lines) {
      const at = findText(ctx, line.text)!;
      expect(at.x, line.text).toBeGreaterThanOrEqual(0);
      expect(at.rightX, line.text).toBeLessThanOrEqual(width);
      expect(at.fontSize).toBeGreaterThanOrEqual(10);
    }
  });

  it("crosses two genes in a 4 × 4 table, writing each genotype gene by gene with the dominant allele first", () => {
    const ctx = genetics({ squareSize: 4 });
    const body = bodyTexts(ctx);
    expect(body).toEqual(
      ["AABB", "AABb", "AaBB", "AaBb", "AABb", "AAbb", "AaBb", "Aabb", "AaBB", "AaBb", "aaBB", "aaBb", "AaBb", "Aabb", "aaBb", "aabb"],
    );
    expect(texts(ctx)).toContain("比例  AaBb:4  AABb:2  AaBB:2  Aabb:2  aaBb:2  AABB:1  AAbb:1  aaBB:1  aabb:1  (共 16)");
  });

  it.each([
    ["the genes in the order the parents name them", ["BbAa", "BbAa"], ["BBAA", "BBAa", "BbAA", "BbAa"]],
    ["the first parent's gene order when the second names them otherwise", ["AaBb", "bBaA"], ["AaBb", "AABb", "AaBB", "AABB"]],
  ])("a dihybrid cross keeps %s", (_label, parentGenotypes, firstRow) => {
    expect(bodyTexts(genetics({ squareSize: 4, parentGenotypes })).slice(0, 4)).toEqual(firstRow);
  });

  it.each([
    [2, 4],
    [4, 16],
    [3, 16],
    [8, 16],
    ["4", 4],
    [null, 4],
  ])("a square size of %j gives %i offspring cells", (squareSize, cells) => {
    expect(bodyTexts(genetics({ squareSize }))).toHaveLength(cells);
  });

  it.each([
    ["one genotype serves both parents", { parentGenotypes: ["Bb"] }, ["亲本₁: Bb", "亲本₂: Bb"], ["BB", "Bb", "Bb", "bb"]],
    ["M, a colon and a space are dropped", { parentGenotypes: ["M: Aa", "aa"] }, ["亲本₁: M: Aa", "亲本₂: aa"], ["Aa", "Aa", "aa", "aa"]],
    ["a sex prefix is dropped, however it is spaced", { parentGenotypes: ["  女 Aa", "F :aa "] }, [], ["Aa", "Aa", "aa", "aa"]],
    ["genes written Ff or Mm keep their letters", { parentGenotypes: ["Ff", "Mm"] }, [], ["FM", "Fm", "fM", "fm"]],
    ["a one-letter genotype is used twice", { parentGenotypes: ["a", "A"] }, [], ["Aa", "Aa", "Aa", "Aa"]],
    ["small letters come after capitals", { parentGenotypes: ["aA", "aA"] }, [], ["aa", "Aa", "Aa", "AA"]],
  ])("%s", (_label, config, parents, body) => {
    const ctx = genetics(config);
    for (const text of parents) expect(texts(ctx)).toContain(text);
    expect(bodyTexts(ctx)).toEqual(body);
  });

  it("leaves the parent texts out without labels", () => {
    expect(texts(genetics({ showLabels: false })).some((t) => t.startsWith("亲本"))).toBe(false);
  });
});

describe("bio:genetics pedigree", () => {
  it.each([
    ["aa", { affected: true, carrier: false }],
    ["Aa", { affected: false, carrier: true }],
    ["AA", { affected: false, carrier: false }],
    ["F:aA", { male: false, affected: false, carrier: true }],
    ["女 aa", { male: false, affected: true }],
    ["男 aa", { male: true, affected: true }],
    ["M: aa", { male: true, affected: true }],
    ["aa ", { affected: true, carrier: false }],
    [" F:Aa", { affected: false, carrier: true }],
    ["男患病", { male: true, affected: true }],
    ["XY Affected", { male: true, affected: true }],
    ["f", { male: false, affected: false, carrier: false }],
  ])("reads %s", (genotype, expected) => {
    expect(readGenotype(genotype)).toMatchObject(expected);
  });

  it("draws a family: a couple, their children joined by the sibship line, in two rows", () => {
    const ctx = genetics({
      type: "pedigree",
      generations: [
        { id: "I-1", genotype: "M:Aa" },
        { id: "I-2", genotype: "F:Aa" },
        { id: "II-1", genotype: "M:aa", parents: ["I-1", "I-2"] },
        { id: "II-2", genotype: "F:AA", parents: ["I-2", "I-1"] },
      ],
    });
    const v = 510 / 2;
    const s = 18;
    const [y0, y1] = [40 + v / 2, 40 + 1.5 * v];
    const lines = paintsIn(ctx, "stroke", "#1f2937").filter((p) => p.state.lineWidth === 1.5).map(segment);
    const j = y1 - s - 4;
    const expected = [
      [[220, y0], [580, y0]],
      [[400, y0], [400, j]],
      [[220, j], [580, j]],
      [[220, j], [220, y1 - s]],
      [[580, j], [580, y1 - s]],
    ];
    expect(lines).toEqual(expected.map((line) => line.map((point) => point.map((value) => +value.toFixed(6)))));
    const affected = ctx.paints("fill").filter((p) => p.state.fillStyle === "#dc2626" && p.path?.[0].op === "rect");
    expect(affected.map((p) => p.path?.[0].args.slice(0, 2))).toContainEqual([220 - s, y1 - s]);
    const carrierHalves = ctx.paints("fill").filter((p) => p.state.fillStyle === "#fde68a");
    const [maleHalf, femaleHalf] = carrierHalves.map((p) => p.path?.[0]);
    expect(maleHalf).toEqual({ op: "rect", args: [220, y0 - s, s, 2 * s] });
    expect(femaleHalf?.op).toBe("arc");
    expect(femaleHalf?.args.slice(0, 5)).toEqual([580, y0, s, 0, Math.PI]);
    expect(findText(ctx, "II-2")?.centreX).toBeCloseTo(580, 6);
    expect(texts(ctx)).toEqual(expect.arrayContaining(["遗传系谱图", "男性", "女性", "患病", "携带者"]));
  });

  it("joins a single child set apart from its parents' midpoint, and gives a one-parent member no lines", () => {
    const ctx = genetics({
      type: "pedigree",
      generations: [
        { id: "a", genotype: "M" },
        { id: "b", genotype: "F" },
        { id: "x", genotype: "M", parents: ["a"] },
        { id: "c", genotype: "F", parents: ["a", "b"] },
      ],
    });
    const v = 510 / 2;
    const j = 40 + 1.5 * v - 18 - 4;
    const lines = paintsIn(ctx, "stroke", "#1f2937").filter((p) => p.state.lineWidth === 1.5).map(segment);
    expect(lines).toContainEqual([[400, +j.toFixed(6)], [580, +j.toFixed(6)]]);
    expect(lines.some((line) => line.some(([x, y]) => x === 220 && y > j))).toBe(false);
  });

  it("puts a spouse who married in into the partner's generation, beside the partner", () => {
    const ctx = genetics({
      type: "pedigree",
      generations: [
        { id: "I-1", genotype: "M:Aa" },
        { id: "I-2", genotype: "F:Aa" },
        { id: "II-1", genotype: "M:aa", parents: ["I-1", "I-2"] },
        { id: "II-2", genotype: "F:AA", parents: ["I-1", "I-2"] },
        { id: "II-3", genotype: "F:AA" },
        { id: "III-1", genotype: "M:Aa", parents: ["II-1", "II-3"] },
      ],
    });
    const y = (id: string) => findText(ctx, id)!.y;
    const x = (id: string) => findText(ctx, id)!.centreX;
    expect(y("II-3")).toBeCloseTo(y("II-1"), 6);
    expect(y("I-1")).toBeLessThan(y("II-1"));
    expect(y("III-1")).toBeGreaterThan(y("II-1"));
    // Husband and wife side by side: nobody stands between them.
    const row = ["II-1", "II-2", "II-3"].map(x).sort((a, b) => a - b);
    expect(Math.abs(row.indexOf(x("II-1")) - row.indexOf(x("II-3")))).toBe(1);
    // The marriage line is level.
    const lines = paintsIn(ctx, "stroke", "#1f2937").filter((p) => p.state.lineWidth === 1.5).map(segment);
    const marriage = lines.find(([a, b]) => [a[0], b[0]].sort().join() === [x("II-1"), x("II-3")].map((v) => +v.toFixed(6)).sort().join());
    expect(marriage && marriage[0][1] === marriage[1][1]).toBe(true);
  });

  it.each([
    ["no members", { type: "pedigree" }, "（无系谱数据）"],
    ["a member without a genotype", { type: "pedigree", generations: [{ id: "a" }] }, "⚠ 渲染失败"],
    ["a member that is its own ancestor", { type: "pedigree", generations: [{ id: "a", genotype: "M", parents: ["b"] }, { id: "b", genotype: "F", parents: ["a"] }] }, "⚠ 渲染失败"],
  ])("says so for %s", (_label, config, text) => {
    expect(texts(genetics(config))).toContain(text);
  });

  it("draws every hostile variant of both kinds of chart safely", () => {
    const samples = [
      { type: "punnett", squareSize: 4, parentGenotypes: ["AaBb", "AaBb"], showLabels: true },
      { type: "pedigree", showLabels: true, generations: [{ id: "a", genotype: "M:Aa", parents: [] }, { id: "b", genotype: "aa", parents: ["a", "c"] }] },
    ];
    for (const sample of samples) {
      for (const [label, config] of hostileVariants(sample)) {
        expect(renderProblem({ kind: "bio:genetics", config }), label).toBeUndefined();
      }
    }
    const chain = Array.from({ length: 500 }, (_, i) => ({ id: `m${i}`, genotype: "Aa", parents: i === 0 ? [] : [`m${i - 1}`] }));
    expect(renderProblem({ kind: "bio:genetics", config: { type: "pedigree", generations: chain } })).toBeUndefined();
  });
});
