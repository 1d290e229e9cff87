import { describe, expect, it } from "vitest";
import { createForceLayout, LAYOUT_ROUNDS } from "./forceLayout";
import { freePlace, NODE_SPACING, startPositions, type LinkEnds, type PlacedNode, type Point } from "./startPositions";

const SUBJECTS = ["数学", "英语", "物理", "化学", "生物", "语文"];

// Points in six subjects, each subject a tree with three children a point,
// and one relation in ten to another subject's point, as a student's graph
// grows.
function studentGraph(count: number): { nodes: PlacedNode[]; links: LinkEnds[] } {
  const nodes = Array.from({ length: count }, (_, n) => ({ id: `k${n}`, subject: SUBJECTS[n % 6] }));
  const links: LinkEnds[] = [];
  for (let n = 6; n < count; n++) links.push({ source: `k${Math.floor((Math.floor(n / 6) - 1) / 3) * 6 + (n % 6)}`, target: `k${n}` });
  for (let n = 0; n < count; n += 10) links.push({ source: `k${n}`, target: `k${(n * 7 + 1) % count}` });
  return { nodes, links };
}

function star(spokes: number): { nodes: PlacedNode[]; links: LinkEnds[] } {
  const nodes = Array.from({ length: spokes + 1 }, (_, n) => ({ id: `s${n}`, subject: "数学" }));
  return { nodes, links: nodes.slice(1).map((node) => ({ source: "s0", target: node.id })) };
}

// Every node stored on one spot, as a careless import could leave them.
function pile(count: number): { nodes: PlacedNode[]; links: LinkEnds[] } {
  return { nodes: Array.from({ length: count }, (_, n) => ({ id: `p${n}`, subject: "物理", x: 5, y: 5 })), links: [] };
}

const distance = (a: Point, b: Point) => Math.hypot(a.x - b.x, a.y - b.y);

function closestPair(places: Map<string, Point>): number {
  const all = [...places.values()];
  let closest = Infinity;
  for (let i = 0; i < all.length; i++) for (let j = i + 1; j < all.length; j++) closest = Math.min(closest, distance(all[i], all[j]));
  return closest;
}

function laidOut({ nodes, links }: { nodes: PlacedNode[]; links: LinkEnds[] }) {
  const layout = createForceLayout(nodes.map((node) => node.id), startPositions(nodes, links), links);
  let slices = 1;
  while (!layout.advance(256)) slices++;
  return { places: layout.positions(), slices };
}

describe("the graph's start places", () => {
  it("keeps saved places and gives every other node its own place, apart from all others", () => {
    const { nodes, links } = studentGraph(600);
    nodes[0] = { ...nodes[0], x: 10, y: 20 };
    nodes[1] = { ...nodes[1], x: 400, y: -30 };
    const places = startPositions(nodes, links);
    expect(places.size).toBe(600);
    expect(places.get("k0")).toEqual({ x: 10, y: 20 });
    expect(places.get("k1")).toEqual({ x: 400, y: -30 });
    expect(closestPair(places)).toBeGreaterThanOrEqual(NODE_SPACING);
  });

  it("puts each subject in a cluster of its own, and related points of a subject side by side", () => {
    const { nodes, links } = studentGraph(300);
    const places = startPositions(nodes, links);
    const centre = (subject: string) => {
      const own = nodes.filter((node) => node.subject === subject).map((node) => places.get(node.id)!);
      return { x: own.reduce((sum, p) => sum + p.x, 0) / own.length, y: own.reduce((sum, p) => sum + p.y, 0) / own.length };
    };
    const centres = new Map(SUBJECTS.map((subject) => [subject, centre(subject)]));
    const nearestCentre = (point: Point) => SUBJECTS.reduce((best, s) => (distance(point, centres.get(s)!) < distance(point, centres.get(best)!) ? s : best));
    expect(nodes.filter((node) => nearestCentre(places.get(node.id)!) !== node.subject)).toEqual([]);
    // A point's first child stands nearer to it than the average point of its subject.
    const average = (id: string) => {
      const own = nodes.filter((node) => node.subject === "数学" && node.id !== id);
      return own.reduce((sum, node) => sum + distance(places.get(id)!, places.get(node.id)!), 0) / own.length;
    };
    expect(distance(places.get("k6")!, places.get("k24")!)).toBeLessThan(average("k6"));
  });

  it("finds a free place for an added node: the spot asked for when free, else the nearest free one", () => {
    expect(freePlace({ x: 0, y: 0 }, [{ x: 500, y: 500 }])).toEqual({ x: 0, y: 0 });
    const taken = Array.from({ length: 40 }, (_, i) => ({ x: (i % 8) * 50, y: Math.floor(i / 8) * 50 }));
    const place = freePlace({ x: 100, y: 100 }, taken);
    expect(Math.min(...taken.map((t) => distance(t, place)))).toBeGreaterThanOrEqual(NODE_SPACING);
    expect(distance(place, { x: 100, y: 100 })).toBeLessThan(NODE_SPACING * 6);
  });
});

describe("the force layout", () => {
  it.each([
    ["a student's graph of 1,500 points", studentGraph(1500)],
    ["a point with 80 related points", star(80)],
    ["200 points stored on one spot", pile(200)],
  ])("leaves no two nodes touching: %s", (_, graph) => {
    const { places } = laidOut(graph);
    expect(places.size).toBe(graph.nodes.length);
    // The largest node is 50 px wide.
    expect(closestPair(places)).toBeGreaterThan(50);
    expect([...places.values()].every((p) => Number.isFinite(p.x) && Number.isFinite(p.y))).toBe(true);
  });

  it("brings related nodes closer than unrelated ones", () => {
    const graph = studentGraph(600);
    const { places } = laidOut(graph);
    const related = graph.links.reduce((sum, { source, target }) => sum + distance(places.get(source)!, places.get(target)!), 0) / graph.links.length;
    let unrelated = 0;
    for (let n = 0; n < 600; n++) unrelated += distance(places.get(`k${n}`)!, places.get(`k${(n * 13 + 300) % 600}`)!);
    expect(related).toBeLessThan(unrelated / 600 / 2);
  });

  it("runs in slices of a fixed size, more of them for a larger graph, and ends", () => {
    const small = laidOut(studentGraph(100));
    const large = laidOut(studentGraph(1500));
    expect(small.slices).toBeGreaterThan(LAYOUT_ROUNDS / 2);
    expect(large.slices).toBeGreaterThan(small.slices * 10);
    const layout = createForceLayout(["a", "b"], new Map([["a", { x: 0, y: 0 }], ["b", { x: 1, y: 0 }]]), []);
    expect(layout.advance(1)).toBe(false);
    expect(layout.positions()).toEqual(new Map([["a", { x: 0, y: 0 }], ["b", { x: 1, y: 0 }]]));
    while (!layout.advance(1000));
    expect(layout.done).toBe(true);
    expect(layout.advance(1000)).toBe(true);
  });

  it("ignores relations to nodes it does not lay out, and a relation of a node to itself", () => {
    const layout = createForceLayout(["a"], new Map([["a", { x: 3, y: 4 }]]), [{ source: "a", target: "gone" }, { source: "a", target: "a" }]);
    while (!layout.advance(256));
    expect(layout.positions()).toEqual(new Map([["a", { x: 3, y: 4 }]]));
  });
});
