import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import { arcs, findText, paintsIn, pathPoints, render, texts } from "../engine/testing/readers";

const wave = (config: object, height = 600) => render("physics:wave", config, 800, height);

describe("physics:wave scenes", () => {
  it("samples a travelling wave every 2 px and marks λ and A", () => {
    const ctx = wave({ scene: "traveling", amplitude: 1, wavelength: 2 });
    const [curve] = paintsIn(ctx, "stroke", "#dc2626").filter((p) => p.state.lineWidth === 2);
    const points = pathPoints(curve);
    const xe = 60 + 2 * 160 + 40;
    expect(points[0]).toEqual([60, 300]);
    expect(points[points.length - 1][0]).toBe(xe);
    expect(points[20][1]).toBeCloseTo(300 - 60 * Math.sin((2 * Math.PI * 40) / 160), 6);
    expect(findText(ctx, "λ")?.centreX).toBeCloseTo(60 + 80, 6);
    expect(findText(ctx, "A")).toMatchObject({ x: 60 + 40 - 12, y: 270, fontSize: 13 });
    expect(findText(ctx, "x")).toMatchObject({ x: xe + 4, y: 304 });
    expect(findText(ctx, "传播方向 v")).toMatchObject({ x: 190, y: 300 - 60 - 14 });
    expect(findText(ctx, "行波 y = A sin(2π x / λ)")).toBeDefined();
    expect(texts(wave({ scene: "traveling", amplitude: 1, wavelength: 2, labels: false }))).not.toContain("λ");
  });

  it("puts standing-wave nodes from the origin every half wavelength and antinodes on the snapshot", () => {
    const ctx = wave({ scene: "standing", amplitude: 1, wavelength: 2, periods: 2, showNodes: true, showAntinodes: true });
    expect(texts(ctx)).toContain("驻波 y = 2A sin(kx) cos(ωt)");
    expect(texts(ctx).some((t) => /omega|lambda|2pi/.test(t))).toBe(false);
    const nodes = arcs(ctx).filter((a) => a.paint.state.fillStyle === "#1f2937").map((a) => [a.x, a.y]);
    expect(nodes).toEqual([0, 1, 2, 3, 4].map((j) => [60 + j * 80, 300]));
    const antinodes = arcs(ctx).filter((a) => a.r === 4 && a.paint.state.fillStyle === "#dc2626").map((a) => [a.x, a.y]);
    expect(antinodes).toEqual([[100, 240], [180, 360], [260, 240], [340, 360], [420, 240]]);
    expect(paintsIn(ctx, "stroke", "#9ca3af").every((p) => p.state.lineDash.length > 0)).toBe(true);
    expect(texts(ctx)).toEqual(expect.arrayContaining(["波节", "波腹"]));
  });

  it.each([
    [true, ["波 1", "波 2", "叠加波"]],
    [false, ["波 1", "波 2"]],
  ])("gives the interference legend its rows (showSuperposition %s)", (showSuperposition, rows) => {
    const ctx = wave({ scene: "interference", amplitude: 1, wavelength: 2, showSuperposition });
    const xe = 60 + 2 * 160 + 40;
    rows.forEach((row, i) => expect(findText(ctx, row)).toMatchObject({ x: xe - 150 + 30, y: 50 + 18 * i }));
    expect(texts(ctx).filter((t) => t.startsWith("波 ") || t === "叠加波")).toEqual(rows);
    expect(paintsIn(ctx, "stroke", "#16a34a")).toHaveLength(showSuperposition ? 2 : 0);
  });

  it("keeps the vertical axis crossing the origin on a tall canvas", () => {
    const ctx = wave({ scene: "traveling", amplitude: 1, wavelength: 2 }, 2000);
    const vertical = paintsIn(ctx, "stroke", "#6b7280").map(pathPoints).find(([[x1], [x2]]) => x1 === 60 && x2 === 60);
    expect(vertical?.[0][1]).toBe(1000 + 90);
    expect(findText(ctx, "O")?.y).toBe(1008);
  });
});

describe("physics:wave with untrusted configs", () => {
  it.each([
    ["no amplitude", { wavelength: 2 }],
    ["no wavelength", { amplitude: 1 }],
    ["zero wavelength", { amplitude: 1, wavelength: 0 }],
    ["negative wavelength", { amplitude: 1, wavelength: -3 }],
  ])("draws no curve and says why with %s", (_, fields) => {
    const ctx = wave({ scene: "standing", showNodes: true, showAntinodes: true, ...fields });
    expect(paintsIn(ctx, "stroke", "#dc2626")).toHaveLength(0);
    expect(findText(ctx, "波的振幅或波长无效")?.color).toBe("#dc2626");
  });

  it("ends with a tiny wavelength and survives hostile fields in every scene", () => {
    expect(renderProblem({ kind: "physics:wave", config: { scene: "standing", amplitude: 1, wavelength: 1e-9, showNodes: true, showAntinodes: true } })).toBeUndefined();
    const sample = { amplitude: 1, wavelength: 2, periods: 2, labels: true, showNodes: true, showAntinodes: true, showSuperposition: true };
    for (const scene of ["traveling", "standing", "interference"]) {
      for (const [label, config] of hostileVariants({ ...sample, scene })) {
        expect(renderProblem({ kind: "physics:wave", config }), `${scene}: ${label}`).toBeUndefined();
      }
    }
  });
});

describe("physics:wave label colours", () => {
  it("writes the wavelength's λ in black, the amplitude's A in grey", () => {
    const ctx = render("physics:wave", { scene: "traveling", amplitude: 1, wavelength: 2, labels: true });
    expect(findText(ctx, "λ")).toMatchObject({ color: "#000000", fontSize: 13 });
    expect(findText(ctx, "A")?.color).toBe("#6b7280");
  });
});
