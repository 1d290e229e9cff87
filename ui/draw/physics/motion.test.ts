import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import { motionRange } from "./motion";
import { findText, paintsIn, pathPoints, render, texts } from "../engine/testing/readers";

const graph = (config: object) => render("physics:motion", { graphType: "vt", ...config });

describe("physics:motion ranges and axes", () => {
  it("spans −5 … 5 with the time axis in the middle when every value is zero", () => {
    const segment = { tRange: [0, 4], vRange: [0, 0] };
    expect(motionRange([{ t: [0, 4], y: [0, 0], lineStyle: "solid" }])).toEqual({ tMax: 4, yMin: -5, yMax: 5 });
    const axis = paintsIn(graph({ segments: [segment] }), "stroke", "#6b7280").find((p) => pathPoints(p)[0][0] === 54);
    expect(axis && pathPoints(axis)[0]).toEqual([54, 300]);
  });

  it("uses 10 s without time and widens a value range by 10 % at each end", () => {
    expect(motionRange([]).tMax).toBe(10);
    const widened = motionRange([{ t: [0, 0], y: [2, 12], lineStyle: "solid" }]);
    expect(widened.tMax).toBe(10);
    expect(widened.yMin).toBeCloseTo(-1.2, 9);
    expect(widened.yMax).toBeCloseTo(13.2, 9);
    const ticks = texts(graph({ segments: [] })).filter((t) => /^\d+$/.test(t));
    expect(ticks).toEqual(["1", "2", "3", "4", "5", "6", "7", "8", "9", "10"]);
  });

  it("does not hang on a huge time range and keeps its ticks few", () => {
    const config = { graphType: "st", segments: [{ tRange: [0, 1e9], sRange: [0, 5] }] };
    expect(renderProblem({ kind: "physics:motion", config })).toBeUndefined();
    const ticks = texts(render("physics:motion", config)).filter((t) => /^\d+$/.test(t));
    expect(ticks.length).toBeGreaterThan(0);
    expect(ticks.length).toBeLessThanOrEqual(100);
  });

  it.each([
    ["vt", "速度—时间图像 (v-t)"],
    ["st", "位移—时间图像 (s-t)"],
    ["at", "加速度—时间图像 (a-t)"],
  ])("titles a %s graph %s at (60, 26)", (graphType, title) => {
    expect(findText(render("physics:motion", { graphType, segments: [] }), title)).toMatchObject({ x: 60, y: 26, fontSize: 16, color: "#1f2937" });
  });
});

describe("physics:motion segments", () => {
  it.each([
    ["vt", "vRange", [0, 10], "匀加速", "#dc2626"],
    ["vt", "vRange", [4, 4], "匀速", "#2563eb"],
    ["st", "sRange", [10, 2], "减速运动", "#16a34a"],
    ["at", "vRange", [-2, -2], "a=0", "#2563eb"],
    ["at", "vRange", [2, -3], "反向加速", "#16a34a"],
  ])("classes a %s segment over %s %j as %s", (graphType, pair, values, text, colour) => {
    const ctx = render("physics:motion", { graphType, segments: [{ tRange: [0, 5], [pair]: values }] });
    expect(findText(ctx, text)).toMatchObject({ color: colour, fontSize: 12 });
    expect(paintsIn(ctx, "stroke", colour).some((p) => p.state.lineWidth === 2.5)).toBe(true);
  });

  it("gives a segment under 50 px no text but keeps its end dots", () => {
    const ctx = graph({ segments: [{ tRange: [0, 0.5], vRange: [0, 3] }, { tRange: [0.5, 10], vRange: [3, 3], label: "巡航" }] });
    expect(texts(ctx)).not.toContain("匀加速");
    expect(texts(ctx)).toContain("巡航");
    expect(paintsIn(ctx, "fill", "#dc2626")).toHaveLength(2);
  });

  it("skips a segment without its plotted pair everywhere, and shades only v-t graphs", () => {
    const segments = [{ tRange: [0, 5], sRange: [0, 5] }, { tRange: [5, 10], vRange: [2, 2] }];
    const vt = graph({ showArea: true, showIntersections: true, segments });
    expect(paintsIn(vt, "fill", "rgba(220, 38, 38, 0.12)")).toHaveLength(1);
    expect(texts(vt).filter((t) => t.startsWith("("))).toEqual(["(5, 2)", "(10, 2)"]);
    const st = render("physics:motion", { graphType: "st", showArea: true, segments });
    expect(paintsIn(st, "fill", "rgba(220, 38, 38, 0.12)")).toHaveLength(0);
    expect(texts(st)).toContain("加速运动");
    expect(texts(st)).not.toContain("匀速运动");
  });

  it("prints marker coordinates whole or with one decimal", () => {
    const ctx = graph({ showIntersections: true, segments: [{ tRange: [0, 2.25], vRange: [1.5, 4] }] });
    expect(texts(ctx).filter((t) => t.startsWith("("))).toEqual(["(0, 1.5)", "(2.3, 4)"]);
  });

  it("says so instead of drawing a graph of unknown type, and survives hostile configs", () => {
    expect(texts(render("physics:motion", { segments: [] }))).toEqual(["运动图像类型无效"]);
    const sample = { graphType: "vt", showArea: true, showIntersections: true, xLabel: "t/s", yLabel: "v", segments: [{ tRange: [0, 4], vRange: [0, 8], sRange: [0, 1], label: "x", lineStyle: "dashed" }] };
    for (const [label, config] of hostileVariants(sample)) {
      expect(renderProblem({ kind: "physics:motion", config }), label).toBeUndefined();
    }
  });
});

describe("physics:motion tick numbers", () => {
  it("writes them in the plain 11px sans-serif font, centred with their top under the axis", () => {
    const ctx = render("physics:motion", { graphType: "vt", segments: [{ tRange: [0, 3], vRange: [0, 6] }] });
    const ticks = ctx.texts().filter((t) => ["1", "2", "3"].includes(t.text));
    expect(ticks).toHaveLength(3);
    for (const tick of ticks) expect(tick).toMatchObject({ font: "11px sans-serif", color: "#6b7280", align: "center", baseline: "top" });
  });
});
