import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import { arcs, findText, overlappingTexts, paintsIn, pathPoints, render, texts } from "../engine/testing/readers";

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

  it.each(["left_to_right", "right_to_left"])("shows on the front of the winding a current that makes N where it is drawn (%s)", (currentDirection) => {
    const ctx = em({ scene: "solenoid", solenoid: { position: [100, 300], length: 300, radius: 40, turns: 6, currentDirection } });
    // Arrowheads on the turns (within the solenoid, near its axis): the current on the front half.
    const heads = paintsIn(ctx, "fill", "#dc2626").map(pathPoints).filter((h) => h[0][0] > 100 && h[0][0] < 400 && Math.abs(h[0][1] - 300) < 20);
    expect(heads.length).toBeGreaterThan(0);
    const down = heads.map(([tip, b1, b2]) => tip[1] > (b1[1] + b2[1]) / 2);
    expect(new Set(down).size).toBe(1);
    // Right-hand grip: front current running down (−y) circulates about +x, so the field inside points right and N is the right end.
    const northX = findText(ctx, "N")?.centreX ?? NaN;
    expect(northX > 250).toBe(down[0]);
  });

  it.each([
    ["no record", {}],
    ["no turns", { solenoid: { position: [0, 0], length: 100, radius: 20 } }],
  ])("says there is no solenoid with %s", (_, fields) => {
    expect(findText(em({ scene: "solenoid", ...fields }), "（无螺线管数据）")).toBeDefined();
  });
});

describe("physics:em conductor in a field", () => {
  type Vec = [number, number, number];
  /** Screen directions (y down) as physical vectors (y up, z out of the page), and back. */
  const SCREEN: Record<string, Vec> = { right: [1, 0, 0], left: [-1, 0, 0], up: [0, 1, 0], down: [0, -1, 0] };
  const FIELD: Record<string, Vec> = { into_page: [0, 0, -1], out_of_page: [0, 0, 1] };
  const cross = (a: Vec, b: Vec): Vec => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
  const toScreen = (v: Vec): [number, number] => [Math.sign(v[0]) + 0, -Math.sign(v[1]) + 0];
  /** The direction of the widest arrow shaft of a colour (width 2.5), as a unit screen direction. */
  const arrowDirection = (ctx: ReturnType<typeof em>, colour: string): [number, number] | undefined => {
    const shaft = paintsIn(ctx, "stroke", colour).find((p) => p.state.lineWidth === 2.5);
    if (!shaft) return undefined;
    const [[x1, y1], [x2, y2]] = pathPoints(shaft);
    return [Math.sign(Math.round(x2 - x1)) + 0, Math.sign(Math.round(y2 - y1)) + 0];
  };
  const rodDirection = (ctx: ReturnType<typeof em>) => {
    const rod = paintsIn(ctx, "stroke", "#1f2937").find((p) => p.state.lineWidth === 6);
    const [[x1, y1], [x2, y2]] = rod ? pathPoints(rod) : [[0, 0], [0, 0]];
    return x1 === x2 ? "vertical" : y1 === y2 ? "horizontal" : "slanted";
  };

  it.each([
    ["right", "into_page"],
    ["right", "out_of_page"],
    ["up", "into_page"],
    ["down", "out_of_page"],
    ["left", "into_page"],
  ])("pushes a current %s in a field %s by the left-hand rule, F = IL × B", (current, fieldDirection) => {
    const ctx = em({ scene: "right_hand_rule", conductor: { type: "wire", currentDirection: current }, magneticField: { direction: fieldDirection } });
    expect(arrowDirection(ctx, "#16a34a")).toEqual(toScreen(cross(SCREEN[current], FIELD[fieldDirection])));
    expect(arrowDirection(ctx, "#dc2626")).toEqual(toScreen(SCREEN[current]));
    expect(rodDirection(ctx)).toBe(current === "up" || current === "down" ? "vertical" : "horizontal");
    expect(overlappingTexts(ctx)).toEqual([]);
  });

  it.each([
    ["right", "into_page"],
    ["right", "out_of_page"],
    ["left", "into_page"],
    ["left", "out_of_page"],
  ])("induces in an upright rod moving %s through a field %s the current along v × B, and a force against the motion", (velocity, fieldDirection) => {
    const ctx = em({ scene: "electromagnetic_induction", conductor: { type: "rod", velocity }, magneticField: { direction: fieldDirection } });
    expect(rodDirection(ctx)).toBe("vertical");
    expect(arrowDirection(ctx, "#9333ea")).toEqual(toScreen(SCREEN[velocity]));
    const induced = toScreen(cross(SCREEN[velocity], FIELD[fieldDirection]));
    expect(arrowDirection(ctx, "#dc2626")).toEqual(induced);
    expect(texts(ctx)).toContain("感应电流 I");
    const force = arrowDirection(ctx, "#16a34a");
    const v = toScreen(SCREEN[velocity]);
    expect(force && force[0] * v[0] + force[1] * v[1]).toBeLessThan(0);
    expect(overlappingTexts(ctx)).toEqual([]);
  });

  it.each([
    ["a rod moving along itself", { type: "rod", currentDirection: "right", velocity: "left" }, { direction: "into_page" }],
    ["a field in the page", { type: "rod", velocity: "right" }, { direction: [1, 0] }],
  ])("induces no current in %s", (_, conductor, magneticField) => {
    const ctx = em({ scene: "electromagnetic_induction", conductor, magneticField });
    expect(texts(ctx)).not.toContain("感应电流 I");
    expect(texts(ctx).some((t) => t.includes("无感应电动势"))).toBe(true);
  });

  it("moves a level rod across itself when no velocity is given", () => {
    const ctx = em({ scene: "electromagnetic_induction", conductor: { type: "rod", currentDirection: "right" }, magneticField: { direction: "into_page" } });
    expect(rodDirection(ctx)).toBe("horizontal");
    expect(arrowDirection(ctx, "#9333ea")).toEqual([0, 1]);
    expect(texts(ctx)).toContain("感应电流 I");
  });

  it("titles the force on a current by the left-hand rule, and draws only the conductor and the current without a field", () => {
    const ctx = em({ scene: "right_hand_rule", conductor: { type: "frame", currentDirection: "up" } });
    expect(texts(ctx)).toEqual(["I", "左手定则 (安培力 F = BIL)"]);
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
