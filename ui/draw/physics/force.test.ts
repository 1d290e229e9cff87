import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem, renderWith } from "../engine/testing/renderRecorded";
import { renderForce } from "./force";
import { arcs, findText, overlappingTexts, paintsIn, pathPoints, render, textBoxes, textsOutside } from "../engine/testing/readers";
import { zigzagPoints } from "./physicsDrawing";

const deg = (angle: number) => (angle * Math.PI) / 180;

describe("physics:force scenes", () => {
  it("builds an incline without objects from (200, 200)", () => {
    const ctx = render("physics:force", { scene: "inclined_plane", angle: 30, objects: [], forces: [] });
    const b = [200 + 90 * Math.cos(deg(30)), 200 + 90 * Math.sin(deg(30))];
    const a = [b[0] - 260, b[1]];
    const c = [a[0], a[1] - 260 * Math.tan(deg(30))];
    const [triangle] = paintsIn(ctx, "fill", "#e5e7eb");
    const points = pathPoints(triangle);
    [a, b, c].forEach((corner, i) => {
      expect(points[i][0]).toBeCloseTo(corner[0], 6);
      expect(points[i][1]).toBeCloseTo(corner[1], 6);
    });
    const label = findText(ctx, "30°");
    expect(label?.centreX).toBeCloseTo(b[0] + 38 * Math.cos(Math.PI + deg(15)), 6);
    expect(label?.middleY).toBeCloseTo(b[1] + 38 * Math.sin(Math.PI + deg(15)), 6);
    expect(label).toMatchObject({ fontSize: 12, color: "#9ca3af" });
  });

  it("rests a block on the slope, rotated about its moved centre, and anchors its forces there", () => {
    const ctx = render("physics:force", {
      scene: "inclined_plane",
      angle: 30,
      objects: [{ id: "m", type: "block", position: [100, 100] }],
      forces: [{ type: "normal", magnitude: 4, direction: [0, 1], targetId: "m" }],
    });
    const centre = [180 + 16 * Math.sin(deg(30)), 180 - 16 * Math.cos(deg(30))];
    const block = paintsIn(ctx, "fill", "#f9fafb")[0];
    const [a, b, , , e, f] = block.state.transform;
    expect([e, f, a, b].map((v) => +v.toFixed(6))).toEqual([centre[0], centre[1], Math.cos(deg(30)), Math.sin(deg(30))].map((v) => +v.toFixed(6)));
    const arrow = paintsIn(ctx, "stroke", "#2563eb")[0];
    expect(pathPoints(arrow)[0][0]).toBeCloseTo(centre[0], 6);
    expect(pathPoints(arrow)[0][1]).toBeCloseTo(centre[1], 6);
  });

  it("lays the ground 16 px under the lowest object, 60 px beyond the outer ones", () => {
    const ctx = render("physics:force", {
      scene: "horizontal",
      objects: [{ id: "a", type: "cart", position: [0, 20] }, { id: "b", type: "ball", position: [100, 0] }],
      forces: [],
    });
    const ground = paintsIn(ctx, "stroke", "#1f2937").find((p) => p.state.lineWidth === 1.5 && pathPoints(p)[0][1] === 116);
    expect(ground && pathPoints(ground)).toEqual([[20, 116], [240, 116]]);
    const hatching = paintsIn(ctx, "stroke", "#9ca3af");
    expect(hatching).toHaveLength(23);
    expect(pathPoints(hatching[0])).toEqual([[20, 116], [12, 126]]);
  });

  it("hangs a pendulum 140 px under its pivot and draws a spring from its wall", () => {
    const pendulum = render("physics:force", { scene: "pendulum", objects: [{ id: "b", type: "ball", position: [100, 100] }], forces: [] });
    expect(paintsIn(pendulum, "stroke", "#1f2937").some((p) => p.state.lineWidth === 1.2 && JSON.stringify(pathPoints(p)) === "[[180,40],[180,180]]")).toBe(true);
    const spring = render("physics:force", { scene: "spring", objects: [{ id: "b", type: "block", position: [100, 100] }], forces: [] });
    const coil = paintsIn(spring, "stroke", "#1f2937").find((p) => pathPoints(p).length === 13);
    expect(coil && pathPoints(coil)[0]).toEqual([40, 180]);
    expect(coil && pathPoints(coil)[12]).toEqual([164, 180]);
  });

  it("maps positions through the viewport when the render carries one", () => {
    const viewport = { xRange: [0, 10] as [number, number], yRange: [0, 10] as [number, number] };
    const ctx = renderWith(renderForce, { objects: [{ id: "b", type: "ball", position: [5, 2] }], forces: [] }, { width: 800, height: 600, viewport });
    const ball = arcs(ctx).find((arc) => arc.r === 16);
    expect(ball && [ball.x, ball.y]).toEqual([400, 480]);
  });
});

describe("physics:force forces", () => {
  it("starts a force on a missing target at (0, 0) and keeps its label inside the canvas", () => {
    const ctx = render("physics:force", { objects: [], forces: [{ type: "applied", magnitude: 5, direction: [3, 4], targetId: "nobody" }] });
    const arrow = paintsIn(ctx, "stroke", "#16a34a")[0];
    expect(pathPoints(arrow)[0]).toEqual([0, 0]);
    expect(textsOutside(ctx, 800, 600)).toEqual([]);
    expect(findText(ctx, "F")).toMatchObject({ fontSize: 13, color: "#16a34a" });
  });

  it("puts a force's label 12 px beyond its tip when nothing is there", () => {
    const ctx = render("physics:force", { scene: "horizontal", objects: [{ id: "m", position: [300, 300] }], forces: [{ type: "applied", magnitude: 5, direction: [1, 0], targetId: "m" }] });
    const label = findText(ctx, "F");
    expect(label?.centreX).toBeCloseTo(380 + 50 + 12, 6);
    expect(label?.middleY).toBeCloseTo(380, 0);
  });

  it.each([
    ["a spring's force along the coil", { scene: "spring", objects: [{ id: "m", position: [300, 200] }], forces: [{ type: "spring", magnitude: 6, direction: [-1, 0], targetId: "m" }, { type: "gravity", magnitude: 4, direction: [0, -1], targetId: "m" }] }, { x: 380 - 140 - 10, y: 280 - 30, w: 140 - 16 + 10, h: 60 }],
    ["a pendulum's tension along the string", { scene: "pendulum", objects: [{ id: "b", type: "ball", position: [300, 250] }], forces: [{ type: "tension", magnitude: 8, direction: [0, 1], targetId: "b" }, { type: "gravity", magnitude: 5, direction: [0, -1], targetId: "b" }] }, { x: 378, y: 330 - 140, w: 4, h: 140 }],
  ])("keeps the label of %s off it", (_, config, keepOff) => {
    const ctx = render("physics:force", config);
    for (const box of textBoxes(ctx)) {
      const overlaps = box.x < keepOff.x + keepOff.w && keepOff.x < box.x + box.w && box.y < keepOff.y + keepOff.h && keepOff.y < box.y + box.h;
      expect(overlaps, box.text).toBe(false);
    }
    expect(overlappingTexts(ctx)).toEqual([]);
  });
});

describe("physics:force pulley", () => {
  const ropesOf = (ctx: ReturnType<typeof render>) => paintsIn(ctx, "stroke", "#1f2937").filter((p) => p.state.lineWidth === 1.2 && !p.path?.some((c) => c.op === "arc")).map(pathPoints);
  const wheelOf = (ctx: ReturnType<typeof render>) => arcs(ctx, "stroke").find((a) => a.fill === "#f9fafb" && a.width === 1.5 && a.r >= 14);

  it.each([
    ["an Atwood machine", [[260, 300], [340, 320]]],
    ["two masses far apart", [[150, 300], [600, 300]]],
    ["a lone mass", [[300, 300]]],
  ])("runs the ropes of %s off the wheel along tangents", (_, positions) => {
    const objects = positions.map((position, i) => ({ id: `m${i}`, position }));
    const ctx = render("physics:force", { scene: "pulley", objects, forces: [] });
    const wheel = wheelOf(ctx);
    const ropes = ropesOf(ctx);
    expect(wheel).toBeDefined();
    expect(ropes.length).toBeGreaterThanOrEqual(positions.length);
    for (const [from, to] of ropes) {
      // Where a rope meets the wheel it touches the rim, square to the radius there.
      const end = [from, to].find((p) => Math.abs(Math.hypot(p[0] - (wheel?.x ?? 0), p[1] - (wheel?.y ?? 0)) - (wheel?.r ?? 0)) < 1e-6);
      expect(end, JSON.stringify([from, to])).toBeDefined();
      const other = end === from ? to : from;
      const radial = [(end?.[0] ?? 0) - (wheel?.x ?? 0), (end?.[1] ?? 0) - (wheel?.y ?? 0)];
      const along = [other[0] - (end?.[0] ?? 0), other[1] - (end?.[1] ?? 0)];
      expect(Math.abs(radial[0] * along[0] + radial[1] * along[1]) / (Math.hypot(...radial) * Math.hypot(...along))).toBeLessThan(1e-6);
    }
  });

  it("hangs an Atwood machine's ropes straight down, as its tension arrows point", () => {
    const ctx = render("physics:force", { scene: "pulley", objects: [{ id: "a", position: [260, 300] }, { id: "b", position: [340, 320] }], forces: [{ type: "tension", magnitude: 4, direction: [0, 1], targetId: "a" }, { type: "tension", magnitude: 4, direction: [0, 1], targetId: "b" }] });
    for (const [from, to] of ropesOf(ctx)) expect(from[0]).toBeCloseTo(to[0], 6);
    expect(overlappingTexts(ctx)).toEqual([]);
  });

  it("shows only the label at the anchor for a zero direction", () => {
    const ctx = render("physics:force", { objects: [{ id: "m", position: [20, 20] }], forces: [{ type: "tension", magnitude: 5, direction: [0, 0], targetId: "m" }] });
    expect(paintsIn(ctx, "stroke", "#dc2626")).toHaveLength(0);
    expect(findText(ctx, "T")?.centreX).toBeCloseTo(100, 6);
    expect(findText(ctx, "T")?.middleY).toBeCloseTo(100, 6);
  });

  it.each([
    ["gravity on a body with mass", { type: "gravity" }, { mass: 2 }, "mg"],
    ["gravity on a body without mass", { type: "gravity" }, {}, "G"],
    ["an own label", { type: "gravity", label: "W" }, { mass: 2 }, "W"],
    ["a normal force", { type: "normal" }, {}, "FN"],
    ["a spring force", { type: "spring" }, {}, "F弹"],
    ["an unknown type", { type: "magic" }, {}, "F"],
  ])("labels %s (script runs joined)", (_, force, object, label) => {
    const ctx = render("physics:force", { objects: [{ id: "m", position: [0, 0], ...object }], forces: [{ magnitude: 3, direction: [0, -1], targetId: "m", ...force }] });
    expect(ctx.texts().map((t) => t.text).join("")).toBe(label);
  });

  it("draws the components of a force as two dashed lines through (tip.x, anchor.y)", () => {
    const ctx = render("physics:force", { showComponents: true, objects: [{ id: "m", position: [0, 0] }], forces: [{ type: "friction", magnitude: 5, direction: [3, 4], targetId: "m" }] });
    const dashed = paintsIn(ctx, "stroke", "#92400e").filter((p) => p.state.lineDash.length > 0);
    expect(dashed.map(pathPoints)).toEqual([[[80, 80], [110, 80]], [[110, 80], [110, 40]]]);
  });
});

describe("physics:force with untrusted configs", () => {
  it("draws a zigzag only for a segment of some length", () => {
    expect(zigzagPoints([5, 5], [5, 5], 6, 8)).toEqual([]);
    const points = zigzagPoints([0, 0], [40, 0], 2, 8);
    expect(points.map(([x, y]) => [x, Math.round(y)])).toEqual([[0, 0], [10, 8], [20, -8], [30, 8], [40, 0]]);
  });

  it("survives missing lists, huge spreads and hostile fields", () => {
    expect(renderProblem({ kind: "physics:force", config: { scene: "horizontal" } })).toBeUndefined();
    expect(render("physics:force", { scene: "inclined_plane" }).paints().length).toBeGreaterThan(0);
    const spread = { scene: "connected", objects: [{ id: "a", position: [0, 0] }, { id: "b", position: [1e12, 0] }], forces: [] };
    expect(renderProblem({ kind: "physics:force", config: spread })).toBeUndefined();
    const sample = {
      scene: "pulley",
      angle: 30,
      showComponents: true,
      objects: [{ id: "a", type: "cart", position: [10, 10], mass: 1 }],
      forces: [{ type: "gravity", magnitude: 3, direction: [0, -1], targetId: "a", label: "G" }],
    };
    for (const scene of ["inclined_plane", "horizontal", "pulley", "connected", "spring", "pendulum"]) {
      for (const [label, config] of hostileVariants({ ...sample, scene })) {
        expect(renderProblem({ kind: "physics:force", config }), `${scene}: ${label}`).toBeUndefined();
      }
    }
  });
});

describe("physics:force types named like object members", () => {
  it.each(["toString", "constructor", "__proto__"])("draws a force of type %s in the colour of a custom force", (type) => {
    const ctx = render("physics:force", {
      scene: "horizontal",
      objects: [{ id: "a", type: "block", position: [400, 300] }],
      forces: [{ type, magnitude: 3, direction: [1, 0], targetId: "a" }],
    });
    expect(paintsIn(ctx, "stroke", "#6b7280").length).toBeGreaterThan(0);
    expect(findText(ctx, "F")?.color).toBe("#6b7280");
  });
});
