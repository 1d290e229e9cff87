import { afterEach, describe, expect, it, vi } from "vitest";
import { hostileVariants, renderProblem } from "../testing/renderRecorded";
import type { RecordingContext } from "../testing/recordingContext";
import { arcs, findText, placed, rects, render, texts } from "../testing/readers";
import { chartRange, gridValues } from "./chart";

function expectErrorFrame(ctx: RecordingContext, width = 800, height = 600) {
  const frame = rects(ctx).find((r) => r.op === "stroke" && r.x === 10 && r.y === 10 && r.w === width - 20 && r.h === height - 20);
  expect(frame).toBeDefined();
  expect(findText(ctx, "渲染出错")).toMatchObject({ centreX: width / 2, middleY: height / 2, fontSize: 18, color: "#ef4444" });
}

describe("image kinds share an empty state and an error frame", () => {
  it.each([
    ["image:illustration", "插图配置为空"],
    ["image:diagram", "标注配置为空"],
    ["image:chart", "图表配置为空"],
    ["image:icon", "图标配置为空"],
  ])("%s with config false says %s", (kind, text) => {
    const ctx = render(kind, false);
    expect(ctx.texts()).toEqual([expect.objectContaining({ text, fontSize: 16, color: "#1f2937" })]);
  });

  it.each([
    ["a chart series without values", "image:chart", { categories: ["a"], series: [{ name: "s" }] }],
    ["an illustration whose subject is a number", "image:illustration", { type: "object", subject: 42 }],
  ])("%s shows the error frame", (_label, kind, config) => {
    expectErrorFrame(render(kind, config));
  });
});

describe("image:chart", () => {
  it("starts a bar chart's value axis at 0, so 12, 15, 18 give gridlines 0-20 and bars in proportion to their values", () => {
    const ctx = render("image:chart", { categories: ["a", "b", "c"], series: [{ name: "s", values: [12, 15, 18] }] });
    const gridLabels = ctx.texts().map((t) => placed(t)).filter((t) => t.rightX === 52).map((t) => t.text);
    expect(gridLabels).toEqual(["0", "5", "10", "15", "20"]);
    const bars = rects(ctx).filter((r) => r.op === "fill" && r.fill === "#3b82f6");
    expect(bars.map((b) => b.h)).toEqual([300, 375, 450]);
    // Slots of 710/3 px with a tenth empty at each side.
    expect(bars[0].x).toBeCloseTo(60 + 71 / 3, 6);
    expect(texts(ctx)).toEqual(expect.arrayContaining(["a", "b", "c", "12", "15", "18"]));
  });

  // Heights of students in cm: a 158 bar must look 158/165 of a 165 bar, not a third of it.
  it.each([
    ["bar", { categories: ["甲", "乙"], series: [{ name: "身高", values: [158, 165] }] }, [158, 165]],
    ["bar with two series", { categories: ["一", "二"], series: [{ name: "男", values: [30, 40] }, { name: "女", values: [35, 25] }] }, [30, 35, 40, 25]],
  ])("%s: every bar stands on the 0 line, its height in proportion to its value", (_label, config, values) => {
    const ctx = render("image:chart", config);
    // The bars, not the legend's 10 × 10 swatches.
    const bars = rects(ctx).filter((r) => r.op === "fill" && r.w > 10);
    const zero = ctx.texts().map((t) => placed(t)).find((t) => t.rightX === 52 && t.text === "0");
    expect(zero).toBeDefined();
    for (const bar of bars) expect(bar.y + bar.h).toBeCloseTo(zero!.middleY, 6);
    const perUnit = bars[0].h / values[0];
    bars.forEach((bar, i) => expect(bar.h).toBeCloseTo(values[i] * perUnit, 6));
  });

  it("hangs a negative bar below the 0 line", () => {
    const ctx = render("image:chart", { categories: ["一月", "七月"], series: [{ name: "气温", values: [-5, 25] }] });
    const [cold, warm] = rects(ctx).filter((r) => r.op === "fill" && r.fill === "#3b82f6");
    expect(cold.y).toBeCloseTo(warm.y + warm.h, 6);
    expect(cold.h / warm.h).toBeCloseTo(5 / 25, 6);
  });

  it("keeps the data's own range when the config asks for it, and for a line chart", () => {
    const bar = render("image:chart", { startAtZero: false, categories: ["a", "b", "c"], series: [{ name: "s", values: [12, 15, 18] }] });
    expect(rects(bar).filter((r) => r.op === "fill" && r.fill === "#3b82f6").map((b) => b.h)).toEqual([0, 250, 500]);
    const line = render("image:chart", { type: "line", categories: ["a", "b", "c"], series: [{ name: "s", values: [12, 15, 18] }] });
    const gridLabels = line.texts().map((t) => placed(t)).filter((t) => t.rightX === 52).map((t) => t.text);
    expect(gridLabels).toEqual(["12", "14", "16", "18"]);
  });

  it("joins a line chart's points with straight segments, so the line never rises above its highest point", () => {
    const values = [10, 30, 30, 5, 20];
    const ctx = render("image:chart", { type: "line", categories: ["1", "2", "3", "4", "5"], series: [{ name: "s", values }] });
    const strokes = ctx.paints("stroke").filter((p) => p.state.strokeStyle === "#3b82f6");
    expect(strokes.some((p) => p.path?.some((c) => c.op === "bezierCurveTo" || c.op === "quadraticCurveTo"))).toBe(false);
    const dots = arcs(ctx).filter((a) => a.r === 4);
    const top = Math.min(...dots.map((d) => d.y));
    const ys = strokes.flatMap((p) => (p.path ?? []).map((c) => c.args[1]));
    expect(Math.min(...ys)).toBeCloseTo(top, 6);
    expect(strokes).toHaveLength(values.length - 1);
  });

  it("measures radar values from the centre: a value twice another lies twice as far out", () => {
    const ctx = render("image:chart", { type: "radar", categories: ["x", "y", "z"], series: [{ name: "s", values: [40, 80, 60] }] });
    const [a, b] = arcs(ctx).filter((p) => p.r === 3.5);
    const centre = [400, 310];
    expect(Math.hypot(b.x - centre[0], b.y - centre[1]) / Math.hypot(a.x - centre[0], a.y - centre[1])).toBeCloseTo(2, 6);
  });

  it.each([
    [[5, 5], { min: 4, max: 6, step: 0.5 }],
    [[12, 15, 18], { min: 12, max: 18, step: 2 }],
    [[0, 97], { min: 0, max: 100, step: 20 }],
    [[-3, 4], { min: -4, max: 4, step: 2 }],
    [[], { min: -1, max: 1, step: 0.5 }],
  ])("the range of %j is %j", (values, range) => {
    expect(chartRange(values)).toEqual(range);
  });

  it("keeps the gridline loop bounded for huge and equal values", () => {
    const range = chartRange([1e17, 1e17]);
    expect(range.max).toBeGreaterThan(range.min);
    expect(gridValues(range).length).toBeLessThanOrEqual(51);
    expect(gridValues({ min: 0, max: 1e9, step: 1 }).length).toBe(51);
  });

  it("says a radar chart needs three categories", () => {
    const ctx = render("image:chart", { type: "radar", categories: ["a", "b"], series: [{ name: "s", values: [1, 2] }] });
    expect(texts(ctx)).toEqual(["雷达图至少需要3个类别"]);
  });

  it("draws a radar's rings, spokes and names around the centre", () => {
    const ctx = render("image:chart", { type: "radar", categories: ["x", "y", "z", "w"], series: [{ name: "s", values: [1, 2, 3, 4] }] });
    const R = 0.32 * 600;
    const top = findText(ctx, "x");
    expect(top?.centreX).toBeCloseTo(400, 9);
    expect(top?.middleY).toBeCloseTo(310 - R - 18, 9);
    expect(findText(ctx, "y")?.centreX).toBeCloseTo(400 + R + 18, 9);
    expect(arcs(ctx).filter((a) => a.r === 3.5)).toHaveLength(4);
  });

  it("shows a legend only for two or more series", () => {
    const one = render("image:chart", { categories: ["a"], series: [{ name: "甲", values: [1] }] });
    expect(texts(one)).not.toContain("甲");
    const two = render("image:chart", { categories: ["a"], series: [{ name: "甲", values: [1] }, { name: "乙", values: [2] }] });
    const legend = two.texts().filter((t) => t.text === "甲" || t.text === "乙");
    expect(legend.map((t) => [t.text, t.x, placed(t).middleY])).toEqual([
      ["甲", 800 - 30 - 80 + 14, 50 + 4 + 5],
      ["乙", 800 - 30 - 80 + 14, 50 + 4 + 18 + 5],
    ]);
  });

  it("puts a single category of a line chart at the left edge with no line, and still fills an area", () => {
    const line = render("image:chart", { type: "line", categories: ["a"], series: [{ name: "s", values: [3] }] });
    expect(arcs(line).filter((a) => a.r === 4).map((a) => a.x)).toEqual([60, 60]);
    expect(line.paints("stroke").filter((p) => p.state.strokeStyle === "#3b82f6")).toEqual([]);
    const area = render("image:chart", { type: "area", categories: ["a"], series: [{ name: "s", values: [3] }] });
    expect(area.paints("fill").some((p) => p.state.fillStyle === "#3b82f644")).toBe(true);
  });

  it("says 无数据 without series or categories and draws nothing for an unknown type", () => {
    expect(texts(render("image:chart", { categories: [], series: [{ values: [1] }] }))).toEqual(["无数据"]);
    expect(render("image:chart", { type: "pie", categories: ["a"], series: [{ values: [1] }] }).paints()).toEqual([]);
  });
});

describe("image:illustration", () => {
  const r = 0.35 * 600;
  const carBody = (ctx: RecordingContext) => rects(ctx).find((b) => b.op === "stroke" && Math.abs(b.w - 1.8 * r) < 1e-9);

  it("compares the subject in lower case: CaR draws the car", () => {
    const ctx = render("image:illustration", { type: "object", subject: "CaR" });
    expect(carBody(ctx)).toMatchObject({ x: 400 - 0.9 * r, y: 300 - 0.25 * r });
    expect(arcs(ctx).filter((a) => a.fill === "#1f2937" && Math.abs(a.r - 0.18 * r) < 1e-9)).not.toHaveLength(0);
  });

  it("draws a ball for a subject that names no object", () => {
    const ctx = render("image:illustration", { type: "object", subject: "rocket", labels: true });
    expect(carBody(ctx)).toBeUndefined();
    expect(arcs(ctx).some((a) => a.op === "fill" && Math.abs(a.r - 0.6 * r) < 1e-9 && a.fill === "#3b82f6")).toBe(true);
    expect(findText(ctx, "rocket")).toMatchObject({ centreX: 400, middleY: 0.92 * 600, fontSize: 13 });
  });

  it("keeps an outline car's own cabin colour and drops the given fill", () => {
    const ctx = render("image:illustration", { type: "object", subject: "car", style: "outline" });
    const filled = rects(ctx).filter((b) => b.op === "fill");
    expect(filled.map((b) => b.fill)).toEqual(["#60a5fa"]);
    expect(carBody(ctx)).toBeDefined();
  });

  it("draws an outline person with no face and a line for a body", () => {
    const cartoon = render("image:illustration", { type: "person" });
    const outline = render("image:illustration", { type: "person", style: "outline" });
    const eyes = (ctx: RecordingContext) => arcs(ctx).filter((a) => a.fill === "#1f2937" && a.op === "fill");
    expect(eyes(cartoon)).toHaveLength(2);
    expect(eyes(outline)).toHaveLength(0);
    expect(outline.paints("fill")).toHaveLength(0);
  });

  it.each([
    ["家", "house on the left, tree on the right", true, false],
    ["我的车", "car in front of the left tree", false, true],
  ])("a scene of %s shows a %s", (subject, _what, house, car) => {
    const ctx = render("image:illustration", { type: "scene", subject });
    const roofs = ctx.paints("fill").filter((p) => p.state.fillStyle === "#ef4444");
    expect(roofs.length > 0).toBe(house);
    const carFills = rects(ctx).filter((b) => b.op === "fill" && b.fill === "#f97316");
    expect(carFills.length > 0).toBe(car);
  });
});

describe("image:icon", () => {
  it("centres a row of three 48 px icons at 236, 300 and 364", () => {
    const ctx = render("image:icon", { type: "info", size: 48, count: 3 }, 600, 400);
    const discs = arcs(ctx).filter((a) => a.r === 24 && a.op === "fill");
    expect(discs.map((a) => [a.x, a.y])).toEqual([
      [236, 200],
      [300, 200],
      [364, 200],
    ]);
    expect(texts(ctx)).toEqual(["i", "i", "i"]);
  });

  it("draws a grey circle with ? for an unknown icon", () => {
    const ctx = render("image:icon", { type: "rocket" });
    expect(arcs(ctx).find((a) => a.op === "fill")).toMatchObject({ fill: "#9ca3af", r: 24 });
    expect(ctx.texts()).toEqual([expect.objectContaining({ text: "?", color: "#ffffff" })]);
  });

  it("caps the count so that a huge count still draws quickly", () => {
    expect(renderProblem({ kind: "image:icon", config: { type: "spring", count: 1e9 } })).toBeUndefined();
  });
});

describe("image:diagram", () => {
  afterEach(() => vi.restoreAllMocks());

  it("never loads the background: it only changes the placeholder", () => {
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    const ctx = render("image:diagram", { background: "https://example.invalid/cell.png" });
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(ctx.calls.some((call) => call.op === "drawImage")).toBe(false);
    expect(texts(ctx)).toEqual(["图片"]);
    expect(rects(ctx).find((b) => b.op === "fill")).toMatchObject({ x: 30, y: 30, w: 740, h: 540, fill: "#60a5fa" });
  });

  it("puts an arrow marker's tip on its point and the tag 30 px above it", () => {
    const ctx = render("image:diagram", { title: "细胞", annotations: [{ position: [0.5, 0.5], text: "细胞核" }] });
    const areaCentre = [30 + 740 / 2, 66 + 504 / 2];
    const marker = ctx.paints("fill").find((p) => p.state.fillStyle === "#ef4444" && p.path?.[0].op === "moveTo");
    expect(marker?.path?.[0].args).toEqual(areaCentre);
    expect(findText(ctx, "细胞核")).toMatchObject({ centreX: areaCentre[0], middleY: areaCentre[1] - 30, color: "#ffffff" });
    expect(placed(ctx.texts().at(-1))).toMatchObject({ text: "细胞", centreX: 400, middleY: 44, fontSize: 16 });
  });
});

describe("image kinds survive hostile configs", () => {
  const samples: [string, unknown][] = [
    ["image:illustration", { type: "scene", style: "realistic", subject: "家和车", color: "#3b82f6", labels: true }],
    ["image:diagram", { title: "t", background: "b", annotations: [{ position: [0.2, 0.3], text: "x", color: "#22c55e", marker: "box" }] }],
    ["image:chart", { type: "bar", title: "t", xLabel: "x", yLabel: "y", categories: ["a", "b", "c"], series: [{ name: "s", values: [1, 2, 3], color: "#ef4444" }] }],
    ["image:chart", { type: "radar", categories: ["a", "b", "c"], series: [{ name: "s", values: [1, 2, 3] }, { name: "t", values: [3, 2, 1] }] }],
    ["image:icon", { type: "magnet", size: 48, color: "#ef4444", count: 3 }],
  ];
  it.each(samples)("%s", (kind, sample) => {
    for (const [label, config] of hostileVariants(sample)) {
      expect(renderProblem({ kind, config }), label).toBeUndefined();
    }
  });
});
