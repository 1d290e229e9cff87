import { describe, expect, it } from "vitest";
import {
  drawArc,
  drawArrow,
  drawCircle,
  drawCurve,
  drawDoubleArrow,
  drawLine,
  drawPolygon,
  drawRect,
  drawRegularPolygon,
  drawSpline,
  withState,
} from "./core";
import type { DrawingContext } from "./core";
import { RecordingContext } from "./testing/recordingContext";

const record = (draw: (ctx: DrawingContext) => void) => {
  const ctx = new RecordingContext();
  draw(ctx as unknown as DrawingContext);
  expect(ctx.depth).toBe(0);
  return ctx;
};

const lineCount = (ctx: RecordingContext) => ctx.paints("stroke")[0].path!.filter((p) => p.op === "lineTo").length;

describe("lines and arrows", () => {
  it.each([
    ["solid", []],
    ["dashed", [8, 4]],
    ["dotted", [2, 4]],
  ] as const)("draws a %s line with butt caps", (style, dash) => {
    const ctx = record((c) => drawLine(c, [0, 0], [10, 0], { style }));
    expect(ctx.paints("stroke")[0].state).toMatchObject({ lineDash: dash, lineCap: "butt", lineWidth: 1.5, strokeStyle: "#000000" });
  });

  it("draws an arrow's shaft to the head's base and the head with its tip at the end", () => {
    const ctx = record((c) => drawArrow(c, [0, 0], [100, 0], { headSize: 10, color: "#123456" }));
    const [shaft] = ctx.paints("stroke");
    const [head] = ctx.paints("fill");
    expect(shaft.path).toEqual([
      { op: "moveTo", args: [0, 0] },
      { op: "lineTo", args: [90, 0] },
    ]);
    expect(shaft.state.lineCap).toBe("round");
    expect(head.path!.slice(0, 3).map((p) => p.args)).toEqual([
      [100, 0],
      [90, 5],
      [90, -5],
    ]);
    expect(head.state.fillStyle).toBe("#123456");
  });

  it("draws a double arrow's shaft between the two head bases", () => {
    const ctx = record((c) => drawDoubleArrow(c, [0, 0], [0, 50]));
    expect(ctx.paints("stroke")[0].path!.map((p) => p.args)).toEqual([
      [0, 10],
      [0, 40],
    ]);
    expect(ctx.paints("fill").map((f) => f.path![0].args)).toEqual([
      [0, 50],
      [0, 0],
    ]);
  });

  it.each([
    ["an arrow", (c: DrawingContext) => drawArrow(c, [5, 5], [5, 5])],
    ["a double arrow", (c: DrawingContext) => drawDoubleArrow(c, [5, 5], [5, 5])],
    ["an arrow to NaN", (c: DrawingContext) => drawArrow(c, [5, 5], [Number.NaN, 5])],
    ["a one-point polygon", (c: DrawingContext) => drawPolygon(c, [[1, 1]])],
    ["a one-point spline", (c: DrawingContext) => drawSpline(c, [[1, 1]])],
  ])("draws nothing for %s of zero length", (_label, draw) => {
    expect(record(draw).calls).toEqual([]);
  });
});

describe("shapes", () => {
  it("fills before it strokes, and shows nothing with neither colour", () => {
    const both = record((c) => drawCircle(c, [10, 10], 5, { fill: "#ff0000", stroke: "#00ff00", dashed: true }));
    expect(both.calls.map((call) => [call.op, call.op === "fill" ? call.state.fillStyle : call.state.strokeStyle])).toEqual([
      ["fill", "#ff0000"],
      ["stroke", "#00ff00"],
    ]);
    expect(both.calls[1].state.lineDash).toEqual([8, 4]);
    expect(both.calls[0].path![0]).toEqual({ op: "arc", args: [10, 10, 5, 0, Math.PI * 2, 0] });
    expect(record((c) => drawRect(c, 0, 0, 10, 10)).calls).toEqual([]);
  });

  it.each([
    ["circle", (c: DrawingContext) => drawCircle(c, [0, 0], -4, { stroke: "#000000" })],
    ["arc", (c: DrawingContext) => drawArc(c, [0, 0], -1, 0, 1, { fill: "#000000" })],
    ["regular polygon", (c: DrawingContext) => drawRegularPolygon(c, [0, 0], -10, 5)],
  ])("clamps a negative radius of a %s to 0 instead of throwing", (_label, draw) => {
    const ctx = record(draw);
    const first = ctx.calls[0].path![0];
    expect(first.op === "arc" ? first.args[2] : Math.hypot(first.args[0], first.args[1])).toBe(0);
  });

  it.each([
    [2, 3],
    [3, 3],
    [6.4, 6],
    [50, 20],
    [Number.NaN, 3],
  ])("draws a regular polygon asked for %s sides with %s", (sides, drawnSides) => {
    const ctx = record((c) => drawRegularPolygon(c, [0, 0], 10, sides));
    expect(lineCount(ctx) + 1).toBe(drawnSides);
  });

  it("puts a regular polygon's first vertex straight up and fills before stroking", () => {
    const ctx = record((c) => drawRegularPolygon(c, [50, 50], 10, 4, { fill: "#eeeeee" }));
    const [x, y] = ctx.calls[0].path![0].args;
    expect(x).toBeCloseTo(50);
    expect(y).toBeCloseTo(40);
    expect(ctx.calls.map((call) => call.op)).toEqual(["fill", "stroke"]);
    expect(ctx.calls[1].state).toMatchObject({ strokeStyle: "#1f2937", lineJoin: "round" });
  });

  it("always fills a polygon, and strokes it only when asked", () => {
    expect(record((c) => drawPolygon(c, [[0, 0], [1, 0], [0, 1]])).calls.map((call) => call.op)).toEqual(["fill"]);
    const stroked = record((c) => drawPolygon(c, [[0, 0], [1, 0]], { stroke: "#000000" }));
    expect(stroked.calls.map((call) => [call.op, call.state.lineJoin])).toEqual([
      ["fill", "miter"],
      ["stroke", "round"],
    ]);
  });
});

describe("curves", () => {
  it("draws an open spline through every point with clamped neighbours", () => {
    const ctx = record((c) => drawSpline(c, [[0, 0], [10, 0], [20, 10]], { tension: 0.5 }));
    const segments = ctx.paints("stroke")[0].path!.filter((p) => p.op === "bezierCurveTo");
    expect(segments).toHaveLength(2);
    const t = 0.5 / 3;
    // Segment 0: P0 + (P1 − P0)·t/3 (P−1 clamps to P0), P1 − (P2 − P0)·t/3.
    expect(segments[0].args).toEqual([10 * t, 0, 10 - 20 * t, -10 * t, 10, 0]);
    expect(segments[1].args.slice(4)).toEqual([20, 10]);
  });

  it("closes a closed spline with one segment per point", () => {
    const ctx = record((c) => drawSpline(c, [[0, 0], [10, 0], [10, 10], [0, 10]], { closed: true }));
    const path = ctx.paints("stroke")[0].path!;
    expect(path.filter((p) => p.op === "bezierCurveTo")).toHaveLength(4);
    expect(path.at(-1)!.op).toBe("closePath");
  });

  it("draws a quadratic curve for one control point and a cubic one for two", () => {
    const quadratic = record((c) => drawCurve(c, [0, 0], [5, 5], [10, 0], { dash: [3, 3] }));
    expect(quadratic.paints("stroke")[0].path![1]).toEqual({ op: "quadraticCurveTo", args: [5, 5, 10, 0] });
    expect(quadratic.paints("stroke")[0].state.lineDash).toEqual([3, 3]);
    const cubic = record((c) => drawCurve(c, [0, 0], [[1, 1], [2, 2]], [3, 0]));
    expect(cubic.paints("stroke")[0].path![1]).toEqual({ op: "bezierCurveTo", args: [1, 1, 2, 2, 3, 0] });
  });
});

it("restores the state even when a drawing step throws", () => {
  const ctx = new RecordingContext();
  expect(() =>
    withState(ctx as unknown as DrawingContext, () => {
      ctx.fillStyle = "#ff0000";
      throw new Error("bad");
    }),
  ).toThrow("bad");
  expect(ctx.depth).toBe(0);
  expect(ctx.fillStyle).toBe("#000000");
});
