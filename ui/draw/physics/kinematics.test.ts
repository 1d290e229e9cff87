import { describe, expect, it } from "vitest";
import { hostileSweep, noticeDrawn } from "../engine/testing/renderRecorded";
import { projectileNumbers } from "./kinematics";
import { findText, overlappingTexts, paintsIn, pathPoints, render, texts, textsOutside } from "../engine/testing/readers";

const scene = (config: object) => render("physics:kinematics", config);
const ERROR = "运动学渲染出错";

describe("physics:kinematics projectile", () => {
  it("collapses a flat launch from the ground to its launch point", () => {
    const ctx = scene({ angle: 0, height: 0 });
    expect(texts(ctx)).toEqual(expect.arrayContaining(["R = 0.0 m", "平抛运动"]));
    const [trajectory] = paintsIn(ctx, "stroke", "#2563eb");
    expect(new Set(pathPoints(trajectory).map((p) => p.join(",")))).toEqual(new Set(["80,520"]));
  });

  it("keeps the labels of a horizontal throw apart, without the components and angle it does not have", () => {
    const ctx = scene({ initialVelocity: 10, angle: 0, height: 20 });
    // Thrown level from 20 m: t = √(2h/g), R = v₀t.
    const range = 10 * Math.sqrt((2 * 20) / 9.8);
    expect(texts(ctx)).toContain(`R = ${range.toFixed(1)} m`);
    expect(texts(ctx)).not.toContain("x");
    expect(texts(ctx).some((t) => t.startsWith("θ"))).toBe(false);
    expect(texts(ctx)).not.toContain("v (最高点)");
    expect(overlappingTexts(ctx)).toEqual([]);
    expect(textsOutside(ctx, 800, 600)).toEqual([]);
  });

  it("fits a long flight inside the canvas", () => {
    const ctx = scene({ initialVelocity: 60, angle: 40 });
    const points = pathPoints(paintsIn(ctx, "stroke", "#2563eb")[0]);
    for (const [x, y] of points) {
      expect(x).toBeLessThanOrEqual(800);
      expect(y).toBeGreaterThanOrEqual(0);
    }
    expect(overlappingTexts(ctx)).toEqual([]);
  });

  it("computes the default launch and prints it with one decimal", () => {
    const numbers = projectileNumbers(20, 45, 0);
    expect(numbers.range).toBeCloseTo(400 / 9.8, 9);
    expect(numbers.maxHeight).toBeCloseTo(200 / 19.6, 9);
    const ctx = scene({});
    expect(texts(ctx)).toContain("R = 40.8 m");
    expect(texts(ctx)).toContain(" = 10.2 m");
    expect(findText(ctx, "R = 40.8 m")?.centreX).toBeCloseTo(80 + 3 * numbers.range, 6);
  });

  it("lands a launch from a height on the ground line, starting at (80, y_g − 6·h0)", () => {
    const ctx = scene({ initialVelocity: 10, angle: 30, height: 5 });
    const points = pathPoints(paintsIn(ctx, "stroke", "#2563eb")[0]);
    expect(points[0]).toEqual([80, 490]);
    expect(points[points.length - 1][1]).toBeCloseTo(520, 9);
    const v0 = paintsIn(ctx, "stroke", "#dc2626").find((p) => p.state.lineWidth === 2);
    expect(v0 && pathPoints(v0)[0]).toEqual([80, 490]);
  });
});

describe("physics:kinematics circular and harmonic", () => {
  it("caps the velocity and centripetal arrows at 80 and 70 px", () => {
    const ctx = scene({ scene: "circular", radius: 4, angularVelocity: 2 });
    const body = [400 + 88, 300];
    const velocity = paintsIn(ctx, "fill", "#dc2626")[0];
    const inward = paintsIn(ctx, "fill", "#16a34a")[0];
    expect(pathPoints(velocity)[0]).toEqual([body[0], body[1] - 64]);
    expect(pathPoints(inward)[0]).toEqual([body[0] - 70, body[1]]);
    expect(texts(ctx)).toEqual(expect.arrayContaining(["r = 4 m", "匀速圆周运动"]));
  });

  it("draws no curve for an amplitude of 0 but keeps its numbers", () => {
    const still = scene({ scene: "shm", amplitude: 0 });
    expect(paintsIn(still, "stroke", "#2563eb")).toHaveLength(0);
    expect(texts(still)).toContain("A = 0 m, T = 2 s");
    const moving = scene({ scene: "shm", amplitude: 3 });
    const curve = pathPoints(paintsIn(moving, "stroke", "#2563eb")[0]);
    const ys = curve.map((p) => p[1]);
    expect(Math.min(...ys)).toBeCloseTo(425 - 115, 6);
    expect(Math.max(...ys)).toBeCloseTo(425 + 115, 6);
    expect(findText(moving, "1T")?.centreX).toBeCloseTo(80 + 0.5 * 680, 6);
  });

  it.each([0.05, 0.5, 3, 40])("keeps the SHM marks A and −A of an amplitude of %s m apart from the block and from each other", (amplitude) => {
    const ctx = scene({ scene: "shm", amplitude });
    const [plus, minus, block] = [findText(ctx, "A"), findText(ctx, "−A"), findText(ctx, "m")];
    expect(plus && block && plus.x - block.rightX).toBeGreaterThan(8);
    expect(minus && block && block.x - minus.rightX).toBeGreaterThan(8);
    expect(texts(ctx)).toContain(`A = ${amplitude} m, T = 2 s`);
    expect(overlappingTexts(ctx)).toEqual([]);
    expect(textsOutside(ctx, 800, 600)).toEqual([]);
  });

  it("adds its error text over the drawing when drawing fails", () => {
    const failing = { scene: "circular", get radius(): number { throw new Error("broken"); } };
    const ctx = scene(failing);
    expect(findText(ctx, "运动学渲染出错")).toMatchObject({ x: 350, y: 300, fontSize: 16, color: "#dc2626" });
  });

  // The renderer catches its own failures and draws its error text, so the sweep looks for that text: no variant may need it.
  it.each([
    ["projectile", { initialVelocity: 20, angle: 45, height: 3, showTrajectory: true, showVectors: true, labels: true }],
    ["circular", { scene: "circular", radius: 4, angularVelocity: 2, showVectors: true, labels: true }],
    ["shm", { scene: "shm", amplitude: 3, period: 2, labels: true }],
  ])("draws the %s scene and every hostile variant of it without its error text", (_scene, sample) => {
    expect(noticeDrawn(scene(sample), [ERROR])).toBeUndefined();
    expect(hostileSweep("physics:kinematics", sample, [ERROR])).toEqual({ problems: [], notices: {} });
  });
});
