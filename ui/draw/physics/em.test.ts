import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import { arcs, findText, paintsIn, pathPoints, render, texts } from "../engine/testing/readers";

const em = (config: object) => render("physics:em", config);
const [CX, CY] = [400, 300];
const arrowStart = (points: [number, number][]) => points[0];

describe("physics:em field lines and solenoid", () => {
  it.each([
    ["counterclockwise", [-1, 0]],
    ["clockwise", [1, 0]],
  ])("points the arrows of a %s circle along it", (direction, [dx]) => {
    const ctx = em({ scene: "magnetic_field", fieldLines: [{ center: [200, 200], radius: 60, density: 4, direction, shape: "circle" }] });
    const arrows = paintsIn(ctx, "stroke", "#2563eb").filter((p) => (p.path ?? []).every((c) => c.op !== "arc")).map(pathPoints);
    expect(arrows).toHaveLength(4);
    // The first arrow ends at 45° above the centre's right; its shaft runs 12 px back against its direction.
    const a = Math.PI / 4;
    const start = arrowStart(arrows[0]);
    const dir = dx < 0 ? [-Math.sin(a), -Math.cos(a)] : [Math.sin(a), Math.cos(a)];
    expect(start[0]).toBeCloseTo(200 + 60 * Math.cos(a) - 12 * dir[0], 6);
    expect(start[1]).toBeCloseTo(200 - 60 * Math.sin(a) - 12 * dir[1], 6);
  });

  it("caps a huge density and says so without lines", () => {
    expect(renderProblem({ kind: "physics:em", config: { scene: "magnetic_field", fieldLines: [{ center: [0, 0], density: 1e9 }] } })).toBeUndefined();
    const empty = em({ scene: "magnetic_field" });
    expect(texts(empty)).toEqual(expect.arrayContaining(["（无磁感线数据）", "⊗ 垂直纸面向里   ⊙ 垂直纸面向外", "磁感线"]));
  });

  it("winds a solenoid with its turns and puts N where the current makes it", () => {
    const ctx = em({ scene: "solenoid", solenoid: { position: [100, 300], length: 300, radius: 40, turns: 6, currentDirection: "left_to_right" } });
    const ends = arcs(ctx).filter((arc) => arc.r === 40).map((arc) => [arc.x, arc.y]);
    expect(ends).toEqual([[100, 300], [400, 300]]);
    const turns = paintsIn(ctx, "stroke", "#1f2937").filter((p) => p.state.lineWidth === 1.25);
    expect(turns).toHaveLength(6);
    expect(findText(ctx, "N")?.centreX).toBeCloseTo(400 + 40 + 16, 6);
    expect(findText(ctx, "S")?.centreX).toBeCloseTo(100 - 40 - 16, 6);
    const reversed = em({ scene: "solenoid", solenoid: { position: [100, 300], length: 300, radius: 40, turns: 6 } });
    expect(findText(reversed, "N")?.centreX).toBeCloseTo(100 - 40 - 16, 6);
  });

  it.each([
    ["no record", {}],
    ["no turns", { solenoid: { position: [0, 0], length: 100, radius: 20 } }],
  ])("says there is no solenoid with %s", (_, fields) => {
    expect(findText(em({ scene: "solenoid", ...fields }), "（无螺线管数据）")).toBeDefined();
  });
});

describe("physics:em conductor in a field", () => {
  it.each([
    ["into_page", [CX, CY - 50]],
    ["out_of_page", [CX, CY + 30]],
  ])("induces a current towards the right end with a field %s, and keeps the force", (direction, tip) => {
    const ctx = em({ scene: "electromagnetic_induction", conductor: { type: "rod", currentDirection: "right" }, magneticField: { direction } });
    const currents = paintsIn(ctx, "fill", "#dc2626").map(pathPoints);
    expect(currents.some((head) => head[0][0] === tip[0] && head[0][1] === tip[1])).toBe(true);
    expect(paintsIn(ctx, "stroke", "#16a34a").length).toBeGreaterThan(0);
    const [force, emf] = [findText(ctx, "F = IL × B"), findText(ctx, "ε = BLv   (楞次定律)")];
    expect(force?.y).toBe(70);
    expect((emf?.y ?? 0) - (force?.y ?? 0)).toBeGreaterThanOrEqual(12);
  });

  it("turns the force of I × B with the field", () => {
    const into = em({ scene: "right_hand_rule", conductor: { type: "wire", currentDirection: "right" }, magneticField: { direction: "into_page", strength: 2 } });
    expect(findText(into, "F")).toMatchObject({ x: CX, y: CY - 80 });
    expect(findText(into, "B 强度: 2")).toBeDefined();
    expect(arcs(into).filter((arc) => arc.r === 7)).toHaveLength(15);
    const out = em({ scene: "lorentz_force", conductor: { type: "wire", currentDirection: "right" }, magneticField: { direction: "out_of_page" } });
    expect(findText(out, "F")).toMatchObject({ x: CX, y: CY + 80 });
  });

  it("draws only the conductor, the current and the title without a field", () => {
    const ctx = em({ scene: "right_hand_rule", conductor: { type: "frame", currentDirection: "up" } });
    expect(texts(ctx)).toEqual(["I", "右手定则 (安培力)"]);
    const [frame] = paintsIn(ctx, "stroke", "#1f2937");
    expect(frame.path?.[0]).toMatchObject({ op: "rect", args: [CX - 70, CY - 35, 140, 70] });
    expect(frame.state.lineWidth).toBe(3);
  });
});

describe("physics:em with untrusted configs", () => {
  it("survives hostile fields in every scene", () => {
    const sample = {
      fieldLines: [{ center: [100, 100], radius: 60, density: 4, direction: "counterclockwise", shape: "arc" }],
      solenoid: { position: [100, 300], length: 300, radius: 40, turns: 6, currentDirection: "left_to_right", showPoles: true },
      conductor: { type: "rod", length: 140, currentDirection: "up" },
      magneticField: { direction: [1, 0], strength: 1 },
      labels: true,
    };
    for (const scene of ["magnetic_field", "solenoid", "right_hand_rule", "lorentz_force", "electromagnetic_induction"]) {
      for (const [label, config] of hostileVariants({ ...sample, scene })) {
        expect(renderProblem({ kind: "physics:em", config }), `${scene}: ${label}`).toBeUndefined();
      }
    }
  });
});

describe("physics:em label colours", () => {
  it("writes the in-plane field's label in the default black 14 px", () => {
    const ctx = render("physics:em", { scene: "lorentz_force", magneticField: { direction: [1, 0] }, labels: true });
    expect(findText(ctx, "B 方向 (in plane)")).toMatchObject({ color: "#000000", fontSize: 14, x: 24, y: 600 - 30 });
  });
});
