import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import { motionRange } from "./motion";
import { findText, overlappingTexts, paintsIn, pathPoints, render, texts, textsOutside } from "../engine/testing/readers";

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
    const ticks = graph({ segments: [] }).texts().filter((t) => /^\d+$/.test(t.text) && t.font === "11px sans-serif").map((t) => t.text);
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
  // What a textbook calls each straight piece: on s-t the slope is the velocity; on v-t the
  // motion speeds up when |v| grows; on a-t the value is the acceleration itself.
  it.each([
    ["st", "sRange", [0, 10], "匀速直线运动"],
    ["st", "sRange", [5, 5], "静止"],
    ["st", "sRange", [10, 2], "反向匀速直线运动"],
    ["vt", "vRange", [0, 10], "匀加速直线运动"],
    ["vt", "vRange", [4, 4], "匀速直线运动"],
    ["vt", "vRange", [0, 0], "静止"],
    ["vt", "vRange", [8, 2], "匀减速直线运动"],
    ["vt", "vRange", [0, -4], "反向匀加速"],
    ["vt", "vRange", [-6, -1], "反向匀减速"],
    ["vt", "vRange", [-3, -3], "反向匀速直线运动"],
    ["vt", "vRange", [4, -4], "匀变速 (速度反向)"],
    ["at", "vRange", [2, 2], "匀变速 (a>0)"],
    ["at", "vRange", [-4, -4], "匀变速 (a<0)"],
    ["at", "vRange", [0, 0], "a=0 (匀速或静止)"],
    ["at", "vRange", [2, -3], "变加速 (a 减小)"],
  ])("names a %s segment over %s %j %s", (graphType, pair, values, text) => {
    const ctx = render("physics:motion", { graphType, segments: [{ tRange: [0, 5], [pair]: values }] });
    expect(texts(ctx)).toContain(text);
  });

  it("colours a segment and its text alike", () => {
    const ctx = graph({ segments: [{ tRange: [0, 5], vRange: [0, 10] }] });
    const label = findText(ctx, "匀加速直线运动");
    expect(paintsIn(ctx, "stroke", label?.color as string).some((p) => p.state.lineWidth === 2.5)).toBe(true);
  });

  it("numbers the value axis at round steps that cover the plotted values", () => {
    const ctx = graph({ segments: [{ tRange: [0, 4], vRange: [0, 8] }, { tRange: [4, 8], vRange: [8, -4] }] });
    const valueTicks = ctx.texts().filter((t) => /^-?\d+(\.\d+)?$/.test(t.text) && t.x < 60);
    const values = valueTicks.map((t) => Number(t.text));
    expect(values.length).toBeGreaterThanOrEqual(3);
    expect(Math.max(...values)).toBeGreaterThanOrEqual(6);
    expect(Math.min(...values)).toBeLessThan(0);
    const withZero = [...values, 0].sort((a, b) => a - b);
    const steps = withZero.slice(1).map((v, i) => v - withZero[i]);
    expect(new Set(steps).size).toBe(1);
    // A tick's number stands level with its value: 8 lies higher than 4, and 4 higher than −4.
    const yOf = (v: number) => valueTicks.find((t) => Number(t.text) === v)?.y ?? NaN;
    const [low, high] = [values[0], values[values.length - 1]];
    expect(yOf(high)).toBeLessThan(yOf(low));
  });

  it("keeps the labels of neighbouring segments and markers apart and inside the canvas", () => {
    const config = { graphType: "vt", showIntersections: true, segments: [{ tRange: [0, 2], vRange: [0, 6] }, { tRange: [2, 4], vRange: [6, 6] }, { tRange: [4, 6], vRange: [6, 0] }, { tRange: [6, 8], vRange: [0, -4] }] };
    const ctx = render("physics:motion", config, 520, 360);
    expect(overlappingTexts(ctx)).toEqual([]);
    expect(textsOutside(ctx, 520, 360)).toEqual([]);
  });

  it("gives a segment under 50 px no text but keeps its end dots", () => {
    const ctx = graph({ segments: [{ tRange: [0, 0.5], vRange: [0, 3] }, { tRange: [0.5, 10], vRange: [3, 3], label: "巡航" }] });
    expect(texts(ctx)).not.toContain("匀加速直线运动");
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
    expect(texts(st)).toContain("匀速直线运动");
    expect(texts(st)).toHaveLength(texts(render("physics:motion", { graphType: "st", segments: segments.slice(0, 1) })).length);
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
    const ticks = ctx.texts().filter((t) => ["1", "2", "3"].includes(t.text) && t.font === "11px sans-serif");
    expect(ticks).toHaveLength(3);
    for (const tick of ticks) expect(tick).toMatchObject({ font: "11px sans-serif", color: "#6b7280", align: "center", baseline: "top" });
  });
});
