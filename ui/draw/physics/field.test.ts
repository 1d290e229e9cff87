import { describe, expect, it } from "vitest";
import { hostileSweep, noticeDrawn, renderProblem } from "../engine/testing/renderRecorded";
import { traceFieldLine } from "./field";
import { arcs, findText, paintsIn, pathPoints, render, texts } from "../engine/testing/readers";

const fieldOf = (config: unknown) => render("physics:field", config);
const lines = (ctx: ReturnType<typeof fieldOf>) => paintsIn(ctx, "stroke", "#ea580c").filter((p) => p.state.lineWidth === 1.3);

describe("physics:field electric lines", () => {
  it("traces eight lines from the default +1 that end at the −1 or the margin", () => {
    const ctx = fieldOf({});
    const traced = lines(ctx).map(pathPoints);
    expect(traced).toHaveLength(8);
    expect(traced[0][0][0]).toBeCloseTo(300 + 18, 6);
    for (const line of traced) {
      const [x, y] = line[line.length - 1];
      const atNegative = Math.hypot(x - 500, y - 300) <= 16;
      const atMargin = x < 15 || x > 785 || y < 15 || y > 585;
      expect(atNegative || atMargin, `${x}, ${y}`).toBe(true);
    }
    expect(findText(ctx, "电场线分布")).toBeDefined();
  });

  it("ignores a charge while the line is within 10 px of it", () => {
    const near = { at: [100, 100] as [number, number], magnitude: 1, positive: true, radius: 14 };
    expect(traceFieldLine([105, 100], [near], 800, 600)).toEqual([[105, 100]]);
  });

  it.each([
    [100, 16],
    [1, 4],
  ])("clamps a density of %s to %s lines", (density, count) => {
    expect(lines(fieldOf({ density, charges: [{ position: [0, 0], magnitude: 1, sign: "positive" }] }))).toHaveLength(count);
  });

  it("draws only discs for negative charges and never a negative radius", () => {
    const ctx = fieldOf({ charges: [{ position: [0, 0], magnitude: -20, sign: "negative" }] });
    expect(lines(ctx)).toHaveLength(0);
    expect(new Set(arcs(ctx).map((arc) => arc.r))).toEqual(new Set([0]));
    expect(texts(ctx)).toContain("−");
  });
});

describe("physics:field equipotentials and uniform field", () => {
  it.each([
    [100, 12],
    [1, 3],
  ])("clamps a density of %s to %s rings, every second one dashed", (density, count) => {
    const ctx = fieldOf({ scene: "equipotential", density });
    const rings = paintsIn(ctx, "stroke", "#16a34a");
    expect(rings).toHaveLength(count);
    expect(arcs(ctx).find((arc) => arc.paint === rings[count - 1])?.r).toBeCloseTo(260, 6);
    expect(rings[1].state.lineDash.length).toBeGreaterThan(0);
    expect(rings[0].state.lineDash).toEqual([]);
  });

  it("draws the uniform field as arrows or dots on the grid", () => {
    const arrows = fieldOf({ scene: "magnetic", fieldStrength: 2 });
    const first = pathPoints(paintsIn(arrows, "stroke", "#9333ea")[0]);
    expect(first[0]).toEqual([400 - 210 - 20, 200]);
    expect(findText(arrows, "磁场强度: 2")).toBeDefined();
    expect(findText(arrows, "B (均匀磁场)")?.centreX).toBeCloseTo(400, 6);
    expect(arcs(fieldOf({ scene: "magnetic", showDirection: false })).filter((arc) => arc.r === 3)).toHaveLength(15);
  });
});

describe("physics:field with untrusted configs", () => {
  it("shows its error text over the partial picture when drawing fails", () => {
    const failing = { position: [0, 0], sign: "positive", get magnitude(): number { throw new Error("broken row"); } };
    const ctx = fieldOf({ charges: [{ position: [1, 0], magnitude: 1, sign: "negative" }, failing] });
    expect(findText(ctx, "场分布渲染出错")).toMatchObject({ x: 350, y: 300, color: "#dc2626", fontSize: 16 });
    expect(renderProblem({ kind: "physics:field", config: { charges: [failing] } })).toBeUndefined();
  });

  // The renderer catches its own failures and draws its error text, so the sweep looks for that text: no variant may need it.
  it.each(["electric", "equipotential", "magnetic"])("draws the %s scene and every hostile variant of it without its error text", (scene) => {
    const sample = { scene, charges: [{ position: [-2, 0], magnitude: 1, sign: "positive" }, { position: [2, 0], magnitude: 1 }], density: 8, showDirection: true, labels: true, fieldStrength: 1 };
    expect(noticeDrawn(fieldOf(sample), ["场分布渲染出错"])).toBeUndefined();
    expect(hostileSweep("physics:field", sample, ["场分布渲染出错"])).toEqual({ problems: [], notices: {} });
  });
});
