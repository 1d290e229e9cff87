import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import { gridLayout, seriesLayout } from "./circuit";
import { arcs, findText, overlappingTexts, paintsIn, pathPoints, render, texts } from "../engine/testing/readers";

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
    expect(findText(ctx, "\u2212")?.centreX).toBeCloseTo(386, 6);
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

  // Textbook circuits as a tutor writes them: wires in the direction of the current, from a
  // component's right end to the next one's left end, the battery's right end its + pole.
  const PARALLEL = {
    components: [
      { id: "E", type: "battery", value: "3V", grid: [1, 0] },
      { id: "S", type: "switch", grid: [1, 1] },
      { id: "L1", type: "lamp", value: "L₁", grid: [0, 2] },
      { id: "L2", type: "lamp", value: "L₂", grid: [2, 2] },
    ],
    wires: [{ from: "E", to: "S" }, { from: "S", to: "L1" }, { from: "S", to: "L2" }, { from: "L1", to: "E" }, { from: "L2", to: "E" }],
  };
  const MIXED = {
    components: [
      { id: "E", type: "battery", grid: [1, 0] },
      { id: "R1", type: "resistor", value: "R₁", grid: [1, 1] },
      { id: "R2", type: "resistor", value: "R₂", grid: [0, 2] },
      { id: "A", type: "ammeter", grid: [0, 3] },
      { id: "R3", type: "resistor", value: "R₃", grid: [2, 2] },
    ],
    wires: [{ from: "E", to: "R1" }, { from: "R1", to: "R2" }, { from: "R2", to: "A" }, { from: "R1", to: "R3" }, { from: "A", to: "E" }, { from: "R3", to: "E" }],
  };
  const LOOP_BACK = {
    components: [{ id: "E", type: "battery", grid: [0, 0] }, { id: "L", type: "lamp", grid: [0, 1] }],
    wires: [{ from: "E", to: "L" }, { from: "L", to: "E" }],
  };
  const CIRCUITS: [string, string, { components: { id: string; type: string; grid: number[] }[]; wires: { from: string; to: string }[] }][] = [
    ["parallel", "parallel", PARALLEL],
    ["mixed", "mixed", MIXED],
    ["a lamp wired back to its battery", "parallel", LOOP_BACK],
  ];

  /** The terminals and boxes of the components, where the grid layout puts them. */
  const symbolsOf = (components: { id: string; grid: number[] }[]) => {
    const layout = gridLayout(components.map((c) => ({ row: c.grid[0], column: c.grid[1] })), 800, 600);
    return components.map((c) => {
      const [x, y] = layout.centreOf({ row: c.grid[0], column: c.grid[1] });
      return { id: c.id, left: [x - layout.half, y] as [number, number], right: [x + layout.half, y] as [number, number], box: { x: x - layout.half + 1, y: y - 12, w: 2 * layout.half - 2, h: 24 } };
    });
  };
  /** Wire polylines: ink strokes of width 1.8 not lying wholly on a symbol's own lead. */
  const wirePaths = (ctx: ReturnType<typeof render>, boxes: { x: number; y: number; w: number; h: number }[]) =>
    wires(ctx).filter((points) => !boxes.some((b) => points.every(([x, y]) => x >= b.x - 2 && x <= b.x + b.w + 2 && Math.abs(y - (b.y + b.h / 2)) <= 18)));
  const onSegment = (p: number[], a: number[], b: number[]) =>
    Math.abs((b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])) < 1e-6 && p[0] >= Math.min(a[0], b[0]) - 1e-6 && p[0] <= Math.max(a[0], b[0]) + 1e-6 && p[1] >= Math.min(a[1], b[1]) - 1e-6 && p[1] <= Math.max(a[1], b[1]) + 1e-6;
  /** Whether the drawn wires join two points: wires connect where a vertex of one lies on another, not where two merely cross. */
  const joined = (paths: number[][][], p: number[], q: number[]) => {
    const touches = (path: number[][], point: number[]) => path.some((v, k) => k > 0 && onSegment(point, path[k - 1], v));
    const reached = new Set<number>();
    const queue = paths.map((_, i) => i).filter((i) => touches(paths[i], p));
    queue.forEach((i) => reached.add(i));
    while (queue.length > 0) {
      const i = queue.pop() as number;
      paths.forEach((other, j) => {
        if (!reached.has(j) && (other.some((v) => touches(paths[i], v)) || paths[i].some((v) => touches(other, v)))) {
          reached.add(j);
          queue.push(j);
        }
      });
    }
    return [...reached].some((i) => touches(paths[i], q));
  };

  it.each(CIRCUITS)("runs every wire of a %s circuit around the symbols and shorts no component", (_, topology, circuit) => {
    const ctx = grid(circuit.components, circuit.wires, { topology });
    const symbols = symbolsOf(circuit.components);
    const paths = wirePaths(ctx, symbols.map((s) => s.box));
    expect(paths.length).toBeGreaterThanOrEqual(circuit.wires.length);
    for (const path of paths) {
      for (let k = 1; k < path.length; k++) {
        const [a, b] = [path[k - 1], path[k]];
        expect(a[0] === b[0] || a[1] === b[1], `segment ${a} → ${b} is not horizontal or vertical`).toBe(true);
        for (const s of symbols) {
          const box = s.box;
          const crosses = Math.max(a[0], b[0]) > box.x && Math.min(a[0], b[0]) < box.x + box.w && Math.max(a[1], b[1]) > box.y && Math.min(a[1], b[1]) < box.y + box.h;
          expect(crosses, `wire ${a} → ${b} crosses ${s.id}`).toBe(false);
        }
      }
    }
    for (const s of symbols) expect(joined(paths, s.left, s.right), `${s.id} is shorted`).toBe(false);
    for (const w of circuit.wires) {
      const [from, to] = [symbols.find((s) => s.id === w.from), symbols.find((s) => s.id === w.to)];
      expect(joined(paths, from?.right ?? [], to?.left ?? []), `${w.from} → ${w.to} is not connected`).toBe(true);
    }
  });

  it("joins the two lamps of a parallel circuit at dotted junctions, and keeps the values off the wires", () => {
    const ctx = grid(PARALLEL.components, PARALLEL.wires);
    expect(dotsAt(ctx, 3).length).toBeGreaterThanOrEqual(2);
    expect(overlappingTexts(ctx)).toEqual([]);
  });

  it("lets the conventional current leave the battery's long + plate", () => {
    const ctx = grid(LOOP_BACK.components, LOOP_BACK.wires, { showDirection: true });
    const [battery] = symbolsOf(LOOP_BACK.components);
    const centre = (battery.left[0] + battery.right[0]) / 2;
    const longPlate = paintsIn(ctx, "stroke", "#dc2626").map(pathPoints).find((p) => p.length === 2 && p[0][0] === p[1][0] && Math.abs(p[1][1] - p[0][1]) === 28);
    expect(findText(ctx, "+")?.centreX).toBeGreaterThan(centre);
    expect(longPlate?.[0][0]).toBeGreaterThan(centre);
    // The arrow on the wire leaving the + terminal points away from the battery.
    const heads = paintsIn(ctx, "fill", "#dc2626").filter((p) => p.path?.[0]?.op === "moveTo").map((p) => pathPoints(p));
    const nearest = heads.sort((p, q) => Math.hypot(p[0][0] - battery.right[0], p[0][1] - battery.right[1]) - Math.hypot(q[0][0] - battery.right[0], q[0][1] - battery.right[1]))[0];
    const tip = nearest[0];
    const base = [(nearest[1][0] + nearest[2][0]) / 2, (nearest[1][1] + nearest[2][1]) / 2];
    expect(Math.hypot(tip[0] - battery.right[0], tip[1] - battery.right[1])).toBeGreaterThan(Math.hypot(base[0] - battery.right[0], base[1] - battery.right[1]));
  });

  it("faces a battery in the bottom row of a series loop the way the loop's current runs", () => {
    const ctx = series(["lamp", "battery"]);
    // Clockwise: the bottom row carries the current right to left, so the + plate is on the left.
    expect(findText(ctx, "+")?.centreX).toBeLessThan(400);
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
