import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../testing/renderRecorded";
import type { RecordingContext } from "../testing/recordingContext";
import { findText, rects, render, texts } from "../testing/readers";
import { readRange, tickCount } from "./numberLine";
import { regionMembers } from "./venn";


describe("empty states", () => {
  it.each([
    ["diagram:table", {}, "表格为空"],
    ["diagram:timeline", { events: [] }, "时间轴为空"],
    ["diagram:compare", { left: [], right: [] }, "对比图为空"],
    ["diagram:venn", { sets: [{ label: "A" }] }, "韦恩图至少需要 2 个集合"],
    ["diagram:numberline", { range: [5, 5] }, "数轴范围无效"],
    ["diagram:numberline", { range: [3, Number.NaN] }, "数轴范围无效"],
    ["diagram:numberline", { range: [2, 1] }, "数轴范围无效"],
  ])("%s %j says %s", (kind, config, text) => {
    const ctx = render(kind, config);
    expect(texts(ctx)).toEqual([text]);
    expect(ctx.paints()).toEqual([]);
  });
});

describe("diagram:table", () => {
  it("takes as many columns as the longest row, leaving a missing header cell empty", () => {
    const ctx = render("diagram:table", { header: ["a", "b"], rows: [{ cells: ["1", 2, "3"] }] });
    const header = rects(ctx, "fill").filter((r) => r.fill === "#1d4ed8");
    const body = rects(ctx, "fill").filter((r) => r.fill === "#0e7490");
    expect(header).toHaveLength(3);
    expect(body).toHaveLength(3);
    expect(texts(ctx)).toEqual(["a", "b", "1", "2", "3"]);
    expect(header.map((r) => r.w)).toEqual([80, 80, 80]);
    expect(header[0]).toMatchObject({ x: (800 - 240) / 2, y: (600 - 76) / 2, h: 40 });
  });

  it("draws no outline at all without borders", () => {
    const ctx = render("diagram:table", { showBorders: false, header: ["a"], rows: [{ cells: ["1"] }, { cells: ["2"] }] });
    expect(ctx.paints("stroke")).toEqual([]);
    expect(rects(ctx, "fill").map((r) => r.fill)).toEqual(["#1d4ed8", "#0e7490", "#15803d"]);
  });
});

describe("diagram:timeline", () => {
  it("puts a single event in the middle, above the axis; a second one goes below", () => {
    const one = render("diagram:timeline", { events: [{ date: "1949", label: "成立" }] });
    const axisY = 70 + (600 - 70) / 2;
    expect(findText(one, "1949")?.centreX).toBe(400);
    expect(one.texts().find((t) => t.text === "1949")?.y).toBeLessThan(axisY);
    const two = render("diagram:timeline", { events: [{ date: "a", label: "A" }, { date: "b", label: "B" }] });
    const [a, b] = [two.texts().find((t) => t.text === "a"), two.texts().find((t) => t.text === "b")];
    expect(a?.y).toBeLessThan(axisY);
    expect(b?.y).toBeGreaterThan(axisY);
    expect(findText(two, "a")?.centreX).toBe(70);
    expect(findText(two, "b")?.centreX).toBe(730);
  });
});

describe("diagram:compare", () => {
  it("has as many rows as the longer side and links only rows with items on both sides", () => {
    const ctx = render("diagram:compare", { left: ["x", "y", "z"], right: ["p"] });
    expect(texts(ctx)).toEqual(["左", "右", "x", "p", "y", "z"]);
    const dashed = ctx.paints("stroke").filter((p) => p.state.lineDash.length > 0);
    expect(dashed).toHaveLength(1);
    expect(rects(ctx, "fill").filter((r) => r.fill === "#1e3a8a")).toHaveLength(3);
    const divider = rects(ctx, "fill").find((r) => r.fill === "#dc2626");
    expect(divider).toMatchObject({ x: 396, w: 8, h: 42 + 3 * 38 });
  });
});

describe("diagram:venn", () => {
  it("lists each region's own members: {1,2,3} and {3,4} give 1、2, 4 and 3", () => {
    const ctx = render("diagram:venn", { sets: [{ label: "A", values: ["1", "2", "3"] }, { label: "B", values: ["3", "4"] }] });
    expect(texts(ctx)).toEqual(["A", "B", "A", "1、2", "B", "4", "A∩B", "3"]);
    const R = 600 / 2 - 70;
    expect(findText(ctx, "1、2")).toMatchObject({ centreX: 400 - 0.6 * R - 0.5 * R });
  });

  it("shows no member list for five values of one region", () => {
    const ctx = render("diagram:venn", { sets: [{ label: "A", values: ["1", "2", "3", "4", "5"] }, { label: "B", values: ["9"] }] });
    expect(texts(ctx)).not.toContain("1、2、3、4、5");
    expect(texts(ctx)).toContain("9");
  });

  it("puts the 1∩2 label above the centre and set 3's own label below it", () => {
    const ctx = render("diagram:venn", { sets: [{ label: "A" }, { label: "B" }, { label: "C" }, { label: "D" }] });
    expect(texts(ctx)).not.toContain("D");
    const cy = 300;
    expect(findText(ctx, "A∩B")?.middleY).toBeLessThan(cy);
    const own = ctx.texts().filter((t) => t.text === "C").map((t) => t.y);
    expect(own.every((y) => y > cy)).toBe(true);
  });

  it.each([
    [[0], ["1", "2"]],
    [[1], ["4"]],
    [[0, 1], ["3"]],
  ])("members of region %j", (region, members) => {
    expect(regionMembers([{ values: ["1", "2", "3", "3"] }, { values: ["3", "4"] }], region)).toEqual(members);
  });
});

describe("diagram:numberline", () => {
  const tickTexts = (ctx: RecordingContext) => ctx.texts().filter((t) => t.fontSize === 12).map((t) => t.text);

  it("puts a tick label on its tick and gives an off-tick label a tick of its own", () => {
    const ctx = render("diagram:numberline", { range: [0, 1], ticks: 10, tickLabels: [{ value: 0.3, label: "a" }, { value: 0.35, label: "b" }] });
    expect(tickTexts(ctx)).toEqual(["0", "0.1", "0.2", "a", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1", "b"]);
    expect(findText(ctx, "b")?.centreX).toBeCloseTo(60 + 0.35 * 680, 9);
  });

  it.each([
    [[-10, 10], undefined, 20],
    [[0, 1], undefined, 2],
    [[0, 100], undefined, 20],
    [[0, 1], 1e9, 200],
    [[0, 1], -3, 2],
  ])("over %j with ticks %s draws %d intervals", (range, ticks, n) => {
    expect(tickCount(ticks, readRange(range) ?? { min: 0, max: 0 })).toBe(n);
  });

  it("draws closed ends filled and open ends hollow", () => {
    const ctx = render("diagram:numberline", { range: [0, 10], intervals: [{ start: 7, end: 2, inclusive: [true, false], label: "解集" }] });
    const endsPainted = (op: "fill" | "stroke") =>
      ctx.paints(op).filter((p) => p.path?.some((c) => c.op === "arc" && c.args[2] === 7)).map((p) => [p.path?.[0].args[0], op === "fill" ? p.state.fillStyle : p.state.strokeStyle]);
    // The open end is a ring only: nothing fills it, so the bar and the paper behind show through.
    expect(endsPainted("fill")).toEqual([[60 + 2 * 68, "#2563eb"]]);
    expect(endsPainted("stroke")).toEqual([
      [60 + 2 * 68, "#1f2937"],
      [60 + 7 * 68, "#2563eb"],
    ]);
    expect(texts(ctx)).toContain("解集");
  });

  it.each([
    // A ray of x > 1 runs from a hollow circle at 1 to an arrow at the right end of the axis; x ≤ -2 from a filled one to the left end.
    ["x > 1", { start: 1, end: null, inclusive: [false, false] }, 60 + 6 * 68, "right", false],
    ["x ≥ 1 (end left out)", { start: 1, inclusive: [true, true] }, 60 + 6 * 68, "right", true],
    ["x ≤ -2", { start: null, end: -2 }, 60 + 3 * 68, "left", true],
  ])("draws the ray %s with its end circle and an arrow at the axis's end", (_label, interval, circleX, side, filled) => {
    const ctx = render("diagram:numberline", { range: [-5, 5], intervals: [interval] });
    const rings = ctx.paints("stroke").filter((p) => p.path?.some((c) => c.op === "arc" && c.args[2] === 7));
    expect(rings.map((p) => p.path?.[0].args[0])).toEqual([circleX]);
    expect(ctx.paints("fill").some((p) => p.path?.some((c) => c.op === "arc" && c.args[2] === 7))).toBe(filled);
    // The arrow head is a filled triangle in the interval's colour whose tip is the axis end.
    const heads = ctx.paints("fill").filter((p) => p.state.fillStyle === "#2563eb" && p.path?.some((c) => c.op === "lineTo"));
    const tips = heads.flatMap((p) => (p.path ?? []).map((c) => c.args[0]));
    expect(tips).toContain(side === "right" ? 740 : 60);
    const bar = rects(ctx, "fill").find((r) => r.fill === "#2563eb")!;
    expect(side === "right" ? bar.x : bar.x + bar.w).toBeCloseTo(circleX, 6);
  });

  it("still drops an interval with neither end", () => {
    const ctx = render("diagram:numberline", { range: [-5, 5], intervals: [{ start: null, end: null, label: "全体" }] });
    expect(texts(ctx)).not.toContain("全体");
  });

  it("does not hang on a huge tick count", () => {
    expect(renderProblem({ kind: "diagram:numberline", config: { range: [0, 1], ticks: 1e9 } })).toBeUndefined();
  });
});

describe("layout kinds survive hostile configs", () => {
  const samples: [string, unknown][] = [
    ["diagram:table", { title: "t", showBorders: true, header: ["a", "b"], rows: [{ cells: ["1", 2] }] }],
    ["diagram:timeline", { title: "t", orientation: "vertical", events: [{ date: "d", label: "l", description: "x" }, { date: "e", label: "m" }] }],
    ["diagram:compare", { title: "t", leftHeader: "L", rightHeader: "R", left: ["a"], right: ["b"] }],
    ["diagram:venn", { title: "t", showIntersection: true, sets: [{ label: "A", values: ["1"], color: "#dc2626" }, { label: "B", values: ["1"] }, { label: "C" }] }],
    ["diagram:numberline", { range: [-2, 3], ticks: 5, tickLabels: [{ value: 1, label: "1" }], intervals: [{ start: 0, end: 1, inclusive: [true, false], color: "#2563eb", label: "i" }], points: [{ value: 2, label: "p", color: "#dc2626" }] }],
  ];
  it.each(samples)("%s", (kind, sample) => {
    for (const [label, config] of hostileVariants(sample)) {
      expect(renderProblem({ kind, config }), label).toBeUndefined();
    }
  });
});
