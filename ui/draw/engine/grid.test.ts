import { describe, expect, it } from "vitest";
import { drawAxes, drawGrid, formatTick, niceStep } from "./core";
import type { AxesOptions, DrawingContext, GridOptions } from "./core";
import { RecordingContext } from "./testing/recordingContext";

describe("niceStep", () => {
  it.each([
    [40, 80],
    [25, 125],
    [29, 29],
    [60, 60],
    [7, 70],
    [0.5, 100],
    [1000, 1000],
    [0, 0],
    [-40, -40],
    [Number.NaN, Number.NaN],
    [Number.POSITIVE_INFINITY, Number.POSITIVE_INFINITY],
    [Number.MIN_VALUE, Number.MIN_VALUE],
  ])("of %s is %s", (step, spacing) => {
    expect(niceStep(step)).toBe(spacing);
  });
});

describe("formatTick", () => {
  it.each([
    [0.30000000001, "0.3"],
    [2, "2"],
    [1.23456, "1.2346"],
    [-0.5, "-0.5"],
    [-0, "0"],
    [1e-11, "0"],
    [12.1, "12.1"],
  ])("prints %s as %s", (value, text) => {
    expect(formatTick(value)).toBe(text);
  });
});

const gridLines = (width: number, height: number, options: GridOptions) => {
  const ctx = new RecordingContext();
  drawGrid(ctx as unknown as DrawingContext, width, height, options);
  expect(ctx.depth).toBe(0);
  const families = ctx.paints("stroke").map((call) => ({
    width: call.state.lineWidth,
    color: call.state.strokeStyle,
    vertical: call.path!.filter((p) => p.op === "moveTo" && p.args[1] === 0 && p.args[0] !== 0).map((p) => p.args[0]),
    horizontal: call.path!.filter((p) => p.op === "moveTo" && p.args[0] === 0).map((p) => p.args[1]),
  }));
  return { ctx, families };
};

describe("drawGrid", () => {
  it("draws minor lines between the majors, half a pixel off, and majors at every nice step", () => {
    const { families } = gridLines(200, 100, { origin: [100, 50] });
    const [minorV, majorV, minorH, majorH] = families;
    expect(majorV).toMatchObject({ width: 1.25, color: "#9ca3af", vertical: [20.5, 100.5, 180.5] });
    expect(minorV).toMatchObject({ width: 1, color: "#e5e7eb" });
    // 80 px majors, four minor divisions of 20 px, without the majors.
    expect(minorV.vertical).toEqual([0.5, 40.5, 60.5, 80.5, 120.5, 140.5, 160.5, 200.5]);
    expect(majorH.horizontal).toEqual([50.5]);
    expect([...minorH.horizontal].sort((a, b) => a - b)).toEqual([10.5, 30.5, 70.5, 90.5]);
  });

  it("leaves out minor lines closer than 8 px", () => {
    const { families } = gridLines(200, 100, { step: 40, minorEvery: 20 });
    expect(families.map((f) => f.width)).toEqual([1.25, 1.25]);
  });

  it.each([
    ["zero", { step: 0 }],
    ["negative", { step: -40 }],
    ["NaN", { step: Number.NaN }],
    ["infinite", { step: Number.POSITIVE_INFINITY }],
    ["far too small", { step: 0.00029 }],
  ])("draws no lines for a %s step", (_label, options) => {
    const { ctx } = gridLines(800, 600, options);
    const lines = ctx.paints("stroke").flatMap((call) => call.path!);
    expect(lines).toEqual([]);
  });

  it.each([0, -2, Number.NaN])("draws only major lines when minorEvery is %s", (minorEvery) => {
    const { families } = gridLines(200, 100, { minorEvery });
    expect(families.map((f) => f.width)).toEqual([1.25, 1.25]);
  });
});

const axes = (options: AxesOptions) => {
  const ctx = new RecordingContext();
  drawAxes(ctx as unknown as DrawingContext, options);
  expect(ctx.depth).toBe(0);
  return ctx;
};

describe("drawAxes", () => {
  it("draws both arrows, ticks at nice steps without 0, the origin mark and the labels", () => {
    const ctx = axes({ origin: [200, 150], canvasWidth: 400, canvasHeight: 300, step: 40, xLabel: "t/s", yLabel: "v" });
    const texts = ctx.texts();
    const xTicks = texts.filter((t) => t.baseline === "top" && t.align === "center");
    expect(xTicks.map((t) => [t.text, t.x, t.y])).toEqual([
      ["-4", 40, 155],
      ["-2", 120, 155],
      ["2", 280, 155],
      ["4", 360, 155],
    ]);
    const yTicks = texts.filter((t) => t.baseline === "middle");
    expect(yTicks.map((t) => [t.text, t.x, t.y])).toEqual([
      ["-2", 195, 230],
      ["2", 195, 70],
    ]);
    expect(texts.find((t) => t.text === "O")).toMatchObject({ x: 195, y: 155, align: "right", baseline: "top" });
    expect(texts.find((t) => t.text === "t/s")).toMatchObject({ x: 396, y: 146, align: "right", baseline: "bottom" });
    expect(texts.find((t) => t.text === "v")).toMatchObject({ x: 206, y: 4, align: "left", baseline: "top" });
    expect(texts.every((t) => t.fontSize === 12)).toBe(true);
    // The two arrow heads, 8 px long, at the right and top ends.
    expect(ctx.paints("fill").map((f) => f.path![0].args)).toEqual([
      [400, 150],
      [200, 0],
    ]);
  });

  it("leaves out the origin mark near an edge and ticks within 2 px of an edge", () => {
    const texts = axes({ origin: [5, 100], canvasWidth: 165, canvasHeight: 200, step: 80 }).texts();
    expect(texts.some((t) => t.text === "O")).toBe(false);
    expect(texts.filter((t) => t.align === "center").map((t) => t.x)).toEqual([85]);
  });

  it.each([
    ["a zero step", { origin: [100, 100], step: 0 }],
    ["a NaN step", { origin: [100, 100], step: Number.NaN }],
  ] as const)("draws the arrows but no ticks for %s", (_label, options) => {
    const ctx = axes(options as AxesOptions);
    expect(ctx.texts().map((t) => t.text)).toEqual(["O"]);
    expect(ctx.paints("fill")).toHaveLength(2);
  });

  it("draws nothing without a usable origin", () => {
    expect(axes({ origin: [Number.NaN, 3] }).calls).toEqual([]);
    expect(axes({} as AxesOptions).calls).toEqual([]);
  });
});
