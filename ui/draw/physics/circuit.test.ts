import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import { gridLayout, seriesLayout } from "./circuit";
import { arcs, findText, paintsIn, pathPoints, render, texts } from "../engine/testing/readers";

const series = (types: string[], extra: object = {}) =>
  render("physics:circuit", { topology: "series", components: types.map((type, i) => ({ id: `c${i}`, type, value: `${i}Ω` })), ...extra });

/** The wire strokes (#1f2937, width 1.8) as point lists. */
const wires = (ctx: ReturnType<typeof render>) => paintsIn(ctx, "stroke", "#1f2937").filter((p) => p.state.lineWidth === 1.8).map(pathPoints);

const dotsAt = (ctx: ReturnType<typeof render>, radius: number) => arcs(ctx).filter((a) => a.r === radius).map((a) => [a.x, a.y]);

describe("physics:circuit series loop", () => {
  it("puts a single component in the middle with a U-shaped return 40 px below", () => {
    const ctx = series(["resistor"]);
    const loop = paintsIn(ctx, "stroke", "#1f2937").find((p) => p.path?.some((c) => c.op === "arc"));
    expect(loop?.path?.map((c) => [c.op, ...c.args.map((v) => +v.toFixed(4))])).toEqual([
      ["moveTo", 428, 166],
      ["lineTo", 428, 194],
      ["arc", 416, 194, 12, 0, +(Math.PI / 2).toFixed(4), 0],
      ["lineTo", 384, 206],
      ["arc", 384, 194, 12, +(Math.PI / 2).toFixed(4), +Math.PI.toFixed(4), 0],
      ["lineTo", 372, 166],
    ]);
    expect(findText(ctx, "0Ω")?.centreX).toBeCloseTo(400, 6);
  });

  it("closes a loop of two with plain verticals at the centre ± B", () => {
    const ctx = series(["battery", "lamp"]);
    expect(wires(ctx)).toEqual(expect.arrayContaining([[[428, 166], [428, 454]], [[372, 166], [372, 454]]]));
    expect(dotsAt(ctx, 3)).toEqual(expect.arrayContaining([[428, 166], [428, 454], [372, 166], [372, 454]]));
  });

  it("lays three as two on top at the ends and one below, with side wires turning along the bottom row", () => {
    const ctx = series(["battery", "switch", "resistor"]);
    const found = wires(ctx);
    expect(found).toEqual(expect.arrayContaining([[[78, 166], [722, 166]], [[778, 166], [778, 454], [428, 454]], [[22, 166], [22, 454], [372, 454]]]));
    expect(dotsAt(ctx, 3)).toContainEqual([722, 166]);
    expect(findText(ctx, "2Ω")?.y).toBeCloseTo(454 + 18 + 0.8 * 12, 6);
  });

  it("shrinks the half-length of a crowded loop down to 14 px, and runs the bottom row right to left", () => {
    expect(seriesLayout(40, 800, 600).half).toBe(14);
    const { top, bottom } = seriesLayout(5, 800, 600);
    expect(top.map((p) => p[0])).toEqual([50, 400, 750]);
    expect(bottom.map((p) => p[0])).toEqual([750, 50]);
  });

  it("draws only the title for no components and no direction marks on a loop", () => {
    expect(texts(render("physics:circuit", { topology: "series", components: [] }))).toEqual(["串联电路"]);
    expect(series(["battery", "lamp"], { showDirection: true }).paints()).toEqual(series(["battery", "lamp"]).paints());
  });
});

describe("physics:circuit symbols", () => {
  it.each([
    ["battery", -6, 6],
    ["resistor", -16, 16],
    ["lamp", -13, 13],
    ["switch", -14, 14],
    ["capacitor", -5, 5],
    ["ammeter", -14, 14],
    ["voltmeter", -14, 14],
    ["inductor", -16, 16],
    ["diode", -8, 12],
    ["fuse", -11, 11],
    ["transformer", -28, 28],
    ["rheostat", -14, 14],
    ["sensor", -14, 14],
    ["motor", -14, 14],
  ])("leads a %s from its terminals to its body edges at %d and %d", (type, left, right) => {
    const found = wires(series([type]));
    expect(found).toContainEqual([[372, 166], [400 + left, 166]]);
    expect(found).toContainEqual([[400 + right, 166], [428, 166]]);
  });

  it("marks the battery's poles with + and the minus sign U+2212", () => {
    const ctx = series(["battery"]);
    expect(findText(ctx, "+")).toMatchObject({ color: "#dc2626", fontSize: 12 });
    expect(findText(ctx, "\u2212")?.centreX).toBeCloseTo(414, 6);
  });

  it("draws nothing for an unknown type but still joins its place", () => {
    const ctx = series(["warp"]);
    expect(wires(ctx)).toHaveLength(1);
    expect(texts(ctx)).toEqual(["0Ω", "串联电路"]);
  });
});

describe("physics:circuit grid layout", () => {
  const grid = (components: object[], wiresList: object[], extra: object = {}) =>
    render("physics:circuit", { topology: "parallel", components, wires: wiresList, ...extra });

  it("keeps 130 × 110 cells for a small block, centres it, and never lets B fall below 16", () => {
    const small = gridLayout([{ row: 0, column: 0 }, { row: 0, column: 1 }], 800, 600);
    expect([small.cellWidth, small.cellHeight, small.half]).toEqual([130, 110, 28]);
    expect(small.centreOf({ row: 0, column: 0 })).toEqual([345, 310]);
    const crowded = gridLayout([{ row: 0, column: 19 }], 800, 600);
    expect(crowded.cellWidth).toBe(36);
    expect(crowded.half).toBe(16);
  });

  it("bends a wire along its row to the corner (c.x, a.y) with a dot there", () => {
    const ctx = grid(
      [{ id: "a", type: "resistor", grid: [0, 0] }, { id: "b", type: "lamp", grid: [1, 1] }, { id: "c", type: "lamp", grid: [0, 1] }],
      [{ from: "a", to: "b", path: "bend" }, { from: "a", to: "c", path: "bend" }, { from: "a", to: "ghost" }],
    );
    expect(wires(ctx)).toEqual(expect.arrayContaining([[[373, 255], [447, 255], [447, 365]], [[373, 255], [447, 255], [447, 255]]]));
    expect(dotsAt(ctx, 3)).toContainEqual([447, 255]);
  });

  it("marks the current direction at 55 % of every wire leg, skipping zero-length legs", () => {
    const ctx = grid(
      [{ id: "a", type: "battery", grid: [0, 0] }, { id: "b", type: "resistor", grid: [0, 1] }],
      [{ from: "a", to: "b" }, { from: "a", to: "b", path: "bend" }],
      { showDirection: true },
    );
    const heads = paintsIn(ctx, "fill", "#dc2626").filter((p) => p.path?.[0]?.op === "moveTo").map((p) => pathPoints(p)[0]);
    expect(heads).toHaveLength(2);
    expect(heads[0][0]).toBeCloseTo(373 + 0.55 * 74, 6);
    expect(dotsAt(ctx, 2)).toHaveLength(2);
  });

  it.each([
    ["series", "串联电路"],
    ["parallel", "并联电路"],
    ["mixed", "混联电路"],
  ])("titles a %s circuit %s at (50, 30)", (topology, title) => {
    expect(findText(render("physics:circuit", { topology, components: [], wires: [] }), title)).toMatchObject({ x: 50, y: 30, fontSize: 16 });
  });

  it("says so for an unknown topology and survives hostile configs", () => {
    expect(texts(render("physics:circuit", { components: [] }))).toEqual(["电路拓扑无效"]);
    const samples = [
      { topology: "series", components: [{ id: "a", type: "battery", value: "3V" }, { id: "b", type: "transformer" }, { id: "c", type: "diode" }] },
      { topology: "mixed", showDirection: true, components: [{ id: "a", type: "motor", value: "M", grid: [0, 0] }, { id: "b", type: "sensor", grid: [1, 2] }], wires: [{ from: "a", to: "b", path: "bend" }] },
    ];
    for (const sample of samples) {
      for (const [label, config] of hostileVariants(sample)) {
        expect(renderProblem({ kind: "physics:circuit", config }), `${sample.topology}: ${label}`).toBeUndefined();
      }
    }
  });
});
