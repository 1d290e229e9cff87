import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import { findText, paintsIn, pathPoints, render, texts } from "../engine/testing/readers";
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

  it("maps the samples into the box, labels the 21st and keeps one legend row per type", () => {
    const ctx = thermo({
      scene: "pv_diagram",
      processes: [
        { type: "isothermal", points: [[2, 1], [9, 4]], label: "T 不变" },
        { type: "isothermal", points: [[1, 1], [1, 4]], lineStyle: "dashed" },
      ],
    });
    const curves = paintsIn(ctx, "stroke", "#2563eb").filter((p) => pathPoints(p).length === 41);
    expect(curves).toHaveLength(2);
    const first = pathPoints(curves[0]);
    expect(first[0]).toEqual([XO, YT + 20]);
    expect(first[40][0]).toBeCloseTo(XE - 30, 9);
    expect(first[40][1]).toBeCloseTo(YO - ((0.5 - 0.25) / 1.75) * (YO - YT - 20), 9);
    expect(curves[1].state.lineDash.length).toBeGreaterThan(0);
    expect(findText(ctx, "T 不变")).toMatchObject({ x: first[20][0] + 6, y: first[20][1] - 6 });
    expect(texts(ctx).filter((t) => t === "isothermal")).toHaveLength(1);
    expect(findText(ctx, "P-V 图")).toBeDefined();
  });

  it("spreads points of one volume over Vmin … Vmin + 1", () => {
    const ctx = thermo({ scene: "pv_diagram", processes: [{ type: "isochoric", points: [[1, 3], [5, 3]] }] });
    const [line] = paintsIn(ctx, "stroke", "#9333ea").filter((p) => p.state.lineWidth === 2 && pathPoints(p)[0][0] === pathPoints(p)[1][0]);
    expect(pathPoints(line)).toEqual([[XO, YO], [XO, YT + 20]]);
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
