import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import { findText, overlappingTexts, paintsIn, pathPoints, placed, render, texts } from "../engine/testing/readers";
import { processPoints } from "./thermo";

const thermo = (config: object) => render("physics:thermo", config);
// Box of an 800 × 600 canvas: xo 70, yo 540, xe 760, yt 50.
const [XO, YO, XE, YT] = [70, 540, 760, 50];

describe("physics:thermo P-V diagrams", () => {
  it("draws an isothermal process given by two points as P = c / V through the first point", () => {
    const samples = processPoints("isothermal", [[2, 1], [9, 4]]);
    expect(samples).toHaveLength(41);
    samples.forEach(([p, v], j) => {
      expect(v).toBeCloseTo(1 + (3 * j) / 40, 9);
      expect(p).toBeCloseTo(2 / v, 9);
    });
    const adiabatic = processPoints("adiabatic", [[4, 1], [1, 8]]);
    expect(adiabatic[40][0]).toBeCloseTo(4 / 8 ** (5 / 3), 9);
    expect(processPoints("isobaric", [[2, 1], [2, 3], [2, 5]])).toEqual([[2, 1], [2, 3], [2, 5]]);
  });

  it("draws an isotherm on axes from the true origin, so that P·V read off the drawing stays constant", () => {
    const ctx = thermo({
      scene: "pv_diagram",
      processes: [
        { type: "isothermal", points: [[4, 2], [1, 8]], label: "T 不变" },
        { type: "isothermal", points: [[2, 2], [1, 4]], lineStyle: "dashed" },
      ],
    });
    const curves = paintsIn(ctx, "stroke", "#2563eb").filter((p) => pathPoints(p).length === 41);
    expect(curves).toHaveLength(2);
    for (const curve of curves) {
      const products = pathPoints(curve).map(([x, y]) => (x - XO) * (YO - y));
      for (const product of products) expect(product / products[0]).toBeCloseTo(1, 6);
    }
    expect(curves[1].state.lineDash.length).toBeGreaterThan(0);
    expect(texts(ctx)).toContain("T 不变");
    expect(texts(ctx).filter((t) => t === "等温过程")).toHaveLength(1);
    expect(texts(ctx)).not.toContain("isothermal");
    expect(findText(ctx, "P-V 图")).toBeDefined();
    expect(overlappingTexts(ctx)).toEqual([]);
  });

  it("numbers both axes in proportion to the value from O", () => {
    const ctx = thermo({ scene: "pv_diagram", processes: [{ type: "isobaric", points: [[3, 1], [3, 6]] }] });
    const numbers = ctx.texts().filter((t) => /^\d+(\.\d+)?$/.test(t.text)).map((t) => placed(t));
    const vTicks = numbers.filter((t) => t.y > YO);
    const pTicks = numbers.filter((t) => t.x < XO);
    expect(vTicks.length).toBeGreaterThanOrEqual(3);
    expect(pTicks.length).toBeGreaterThanOrEqual(2);
    for (const t of vTicks) expect((t.centreX - XO) / Number(t.text)).toBeCloseTo((vTicks[0].centreX - XO) / Number(vTicks[0].text), 6);
    for (const t of pTicks) expect((YO - t.middleY) / Number(t.text)).toBeCloseTo((YO - pTicks[0].middleY) / Number(pTicks[0].text), 0);
  });

  it("keeps the legend off the curves and a two-point process's label off the axes", () => {
    const ctx = thermo({ scene: "pv_diagram", processes: [{ type: "isobaric", points: [[5, 1], [5, 6]], label: "A→B" }, { type: "isochoric", points: [[5, 6], [1, 6]], label: "B→C" }] });
    expect(overlappingTexts(ctx)).toEqual([]);
    const box = ctx.calls.find((c) => (c.op === "fillRect" || c.op === "fill") && c.state.fillStyle === "rgba(255, 255, 255, 0.9)");
    const [x, y, w, h] = box?.rect ?? (box?.path?.find((c) => c.op === "rect")?.args as [number, number, number, number]);
    const legend = { x, y, w, h };
    expect(legend).toBeDefined();
    const strokes = paintsIn(ctx, "stroke", "#16a34a").concat(paintsIn(ctx, "stroke", "#9333ea")).filter((p) => p.state.lineWidth === 2).map(pathPoints);
    // The curves, not the legend's own 22 px sample lines.
    const curves = strokes.filter((line) => !(line.length === 2 && line[0][1] === line[1][1] && Math.abs(line[1][0] - line[0][0]) === 22));
    expect(curves).toHaveLength(2);
    for (const line of curves) {
      for (const [x, y] of line) expect(legend && x > legend.x && x < legend.x + legend.w && y > legend.y && y < legend.y + legend.h).toBe(false);
    }
  });

  it("draws points of one volume on one vertical line", () => {
    const ctx = thermo({ scene: "pv_diagram", processes: [{ type: "isochoric", points: [[1, 3], [5, 3]] }] });
    const [line] = paintsIn(ctx, "stroke", "#9333ea").filter((p) => p.state.lineWidth === 2 && pathPoints(p)[0][0] === pathPoints(p)[1][0]);
    const [[x1, y1], [x2, y2]] = pathPoints(line);
    expect(x1).toBe(x2);
    expect(x1).toBeGreaterThan(XO);
    // P from 1 to 5 from the origin: the top lies five times as high above the V axis as the bottom.
    expect((YO - y2) / (YO - y1)).toBeCloseTo(5, 6);
  });

  it("says so without processes", () => {
    const ctx = thermo({ scene: "pv_diagram", processes: [{ type: "isothermal", points: "none" }] });
    expect(findText(ctx, "（无过程数据）")).toMatchObject({ x: 340, y: 300 });
  });
});

describe("physics:thermo heating curve and heat transfer", () => {
  it("alternates rising phases with named plateaus", () => {
    const ctx = thermo({ scene: "phase_change", phases: [{ name: "固", tempRange: [-20, 0] }, { name: "液", tempRange: [0, 100] }, { name: "气", tempRange: [100, 120], style: "dashed" }] });
    const g = (XE - XO - 20) / 5;
    const yOf = (t: number) => YO - ((t + 20) / 140) * (YO - YT - 20);
    const [solid] = paintsIn(ctx, "stroke", "#1f2937").filter((p) => p.state.lineWidth === 2).map(pathPoints);
    expect(solid).toEqual([[XO, yOf(-20)], [XO + g, yOf(0)]]);
    expect(findText(ctx, "熔化")?.centreX).toBeCloseTo(XO + 1.5 * g, 6);
    expect(findText(ctx, "沸腾")?.centreX).toBeCloseTo(XO + 3.5 * g, 6);
    expect(paintsIn(ctx, "stroke", "#dc2626")[0].state.lineDash.length).toBeGreaterThan(0);
    expect(findText(ctx, "相变图（加热曲线）")).toBeDefined();
  });

  it("marks water's melting and boiling points, 0 °C and 100 °C, level with its plateaus", () => {
    const ctx = thermo({ scene: "phase_change", phases: [{ name: "固", tempRange: [-20, 0] }, { name: "液", tempRange: [0, 100] }, { name: "气", tempRange: [100, 120] }] });
    const plateaus = paintsIn(ctx, "stroke", "#6b7280").filter((p) => p.state.lineWidth === 2).map(pathPoints).filter((p) => p.length === 2 && p[0][1] === p[1][1]);
    expect(plateaus).toHaveLength(2);
    const [melting, boiling] = [findText(ctx, "0 °C"), findText(ctx, "100 °C")];
    expect(melting?.middleY).toBeCloseTo(plateaus[0][0][1], 0);
    expect(boiling?.middleY).toBeCloseTo(plateaus[1][0][1], 0);
    expect((melting?.rightX ?? 99) <= XO).toBe(true);
    expect(overlappingTexts(ctx)).toEqual([]);
  });

  it("draws one phase over the full width without a plateau", () => {
    const ctx = thermo({ scene: "phase_change", phases: [{ name: "水", tempRange: [10, 10] }] });
    const lines = paintsIn(ctx, "stroke", "#1f2937").filter((p) => p.state.lineWidth === 2).map(pathPoints);
    expect(lines).toEqual([[[XO, YO], [XE - 20, YO]]]);
    expect(texts(ctx)).not.toContain("相变");
    expect(findText(thermo({ scene: "phase_change" }), "（无相变数据）")).toBeDefined();
  });

  it("sends heat from the hot box to the cold one", () => {
    const ctx = thermo({ scene: "heat_transfer", title: "两物体" });
    const [arrow] = paintsIn(ctx, "stroke", "#ea580c").map(pathPoints);
    expect(arrow[0]).toEqual([200 + 130 + 8, 300]);
    expect(findText(ctx, "两物体")).toBeDefined();
    expect(texts(ctx)).toEqual(expect.arrayContaining(["高温物体", "低温物体", "热量 Q", "热量从高温物体流向低温物体"]));
  });
});

describe("physics:thermo with untrusted configs", () => {
  it("survives hostile fields in every scene", () => {
    const sample = {
      processes: [{ type: "adiabatic", points: [[4, 1], [1, 8]], lineStyle: "dotted", label: "Q = 0" }],
      phases: [{ name: "固", tempRange: [-20, 0], style: "dashed" }],
      xLabel: "V",
      yLabel: "P",
      title: "图",
    };
    for (const scene of ["pv_diagram", "phase_change", "heat_transfer"]) {
      for (const [label, config] of hostileVariants({ ...sample, scene })) {
        expect(renderProblem({ kind: "physics:thermo", config }), `${scene}: ${label}`).toBeUndefined();
      }
    }
  });
});
