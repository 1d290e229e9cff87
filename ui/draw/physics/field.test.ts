import { describe, expect, it } from "vitest";
import { hostileSweep, noticeDrawn, renderProblem } from "../engine/testing/renderRecorded";
import { traceFieldLine } from "./field";
import { arcs, findText, paintsIn, pathPoints, render, texts } from "../engine/testing/readers";

const fieldOf = (config: unknown) => render("physics:field", config);
const lines = (ctx: ReturnType<typeof fieldOf>) => paintsIn(ctx, "stroke", "#ea580c").filter((p) => p.state.lineWidth === 1.3);

describe("physics:field electric lines", () => {
  it("traces eight lines from the default +1 that end at the −1 or the margin", () => {
    const ctx = fieldOf({});
    const traced = lines(ctx).map(pathPoints).filter((line) => Math.hypot(line[0][0] - 300, line[0][1] - 300) < 25);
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

  it("draws a lone negative charge with lines arriving from far away, pointing at it", () => {
    const ctx = fieldOf({ charges: [{ position: [0, 0], magnitude: -2, sign: "negative" }] });
    const traced = lines(ctx).map(pathPoints);
    expect(traced).toHaveLength(8);
    for (const line of traced) {
      const [x, y] = line[line.length - 1];
      expect(x < 15 || x > 785 || y < 15 || y > 585, `${x}, ${y}`).toBe(true);
    }
    // Every arrowhead points towards the charge: its tip is nearer the charge than its base.
    const heads = paintsIn(ctx, "fill", "#ea580c").map(pathPoints);
    expect(heads.length).toBe(8);
    for (const [tip, b1, b2] of heads) {
      const base = [(b1[0] + b2[0]) / 2, (b1[1] + b2[1]) / 2];
      expect(Math.hypot(tip[0] - 400, tip[1] - 300)).toBeLessThan(Math.hypot(base[0] - 400, base[1] - 300));
    }
    expect(arcs(ctx).find((arc) => arc.x === 400)?.r).toBe(16);
    expect(texts(ctx)).toContain("−");
  });

  it("gives a dipole's negative charge the lines that reach it from its outer side", () => {
    const ctx = fieldOf({});
    const arriving = lines(ctx).map(pathPoints).filter((line) => Math.hypot(line[0][0] - 500, line[0][1] - 300) < 25);
    expect(arriving.length).toBeGreaterThan(0);
    // They come from the side facing away from the positive charge.
    expect(arriving.some((line) => line[0][0] > 500)).toBe(true);
  });

  it.each([
    ["+", "+"],
    ["positive", "+"],
    ["正", "+"],
    ["-", "−"],
    ["negative", "−"],
  ])("reads the sign %j as a %s charge", (sign, shown) => {
    const ctx = fieldOf({ charges: [{ position: [0, 0], magnitude: 1, sign }] });
    expect(texts(ctx)).toContain(shown);
    expect(texts(ctx).some((t) => t.startsWith("无法识别"))).toBe(false);
  });

  it("says when a sign cannot be read and draws that charge negative", () => {
    const ctx = fieldOf({ charges: [{ position: [0, 0], magnitude: 1, sign: "plus" }] });
    expect(texts(ctx)).toContain("−");
    expect(texts(ctx).some((t) => t.includes("plus"))).toBe(true);
  });
});

describe("physics:field equipotentials and uniform field", () => {
  const charge = (x: number, q: number) => ({ at: [400 + 50 * x, 300] as [number, number], magnitude: Math.abs(q), positive: q > 0, radius: 12 + 2 * Math.abs(q) });
  const contoursOf = (ctx: ReturnType<typeof fieldOf>) => paintsIn(ctx, "stroke", "#16a34a").map(pathPoints);
  const crosses = (a: number[], b: number[], c: number[], d: number[]) => {
    const side = (p: number[], q: number[], r: number[]) => (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
  };

  it.each([
    ["a dipole", [{ position: [-2, 0], magnitude: 1, sign: "positive" }, { position: [2, 0], magnitude: 1, sign: "negative" }], [charge(-2, 1), charge(2, -1)]],
    ["two like charges", [{ position: [-2, 0], magnitude: 1, sign: "+" }, { position: [2, 0], magnitude: 1, sign: "+" }], [charge(-2, 1), charge(2, 1)]],
    ["unequal charges", [{ position: [-1, 0], magnitude: 2, sign: "positive" }, { position: [2, 0], magnitude: 1, sign: "negative" }], [charge(-1, 2), charge(2, -1)]],
  ])("draws the equipotentials of %s as contours of the summed potential that never cross", (_, charges, physical) => {
    const ctx = fieldOf({ scene: "equipotential", charges, density: 6 });
    const contours = contoursOf(ctx);
    expect(contours.length).toBeGreaterThan(6);
    // Along each line the potential Σ ±q/r stays the same.
    const levels = contours.map((line) => {
      const values = line.map((p) => physical.reduce((v, c) => v + (c.positive ? 1 : -1) * c.magnitude / Math.hypot(p[0] - c.at[0], p[1] - c.at[1]), 0));
      const mean = values.reduce((a, b) => a + b, 0) / values.length;
      expect(Math.max(...values.map((v) => Math.abs(v - mean)))).toBeLessThan(0.02 * Math.abs(mean) + 2e-4);
      return mean;
    });
    // Lines of different potential have no point in common.
    const crossings: string[] = [];
    for (let i = 0; i < contours.length; i++) {
      for (let j = i + 1; j < contours.length; j++) {
        if (Math.abs(levels[i] - levels[j]) < 1e-6) continue;
        const [a, b] = [contours[i], contours[j]];
        for (let p = 1; p < a.length; p++) {
          for (let q = 1; q < b.length; q++) {
            if (Math.max(a[p - 1][0], a[p][0]) < Math.min(b[q - 1][0], b[q][0]) || Math.max(b[q - 1][0], b[q][0]) < Math.min(a[p - 1][0], a[p][0])) continue;
            if (crosses(a[p - 1], a[p], b[q - 1], b[q])) crossings.push(`${i}×${j}`);
          }
        }
      }
    }
    expect(crossings).toEqual([]);
  });

  it("draws the dipole's zero-potential line, the perpendicular bisector", () => {
    const contours = contoursOf(fieldOf({ scene: "equipotential", charges: [{ position: [-2, 0], magnitude: 1, sign: "positive" }, { position: [2, 0], magnitude: 1, sign: "negative" }] }));
    expect(contours.some((line) => line.length > 20 && line.every(([x]) => Math.abs(x - 400) < 1))).toBe(true);
  });

  it.each([
    [100, 12],
    [1, 3],
  ])("clamps a density of %s to %s rings around a lone charge, every second one dashed", (density, count) => {
    const ctx = fieldOf({ scene: "equipotential", density });
    const rings = paintsIn(ctx, "stroke", "#16a34a");
    expect(rings).toHaveLength(count);
    const outer = pathPoints(rings[count - 1]);
    for (const [x, y] of outer) expect(Math.hypot(x - 400, y - 300)).toBeCloseTo(260, 0);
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
