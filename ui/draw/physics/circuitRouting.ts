// Orthogonal wire routing for grid circuits. Wires run on a lattice of lines
// through the terminals, the row centres and the gaps between cells; a wire
// never enters a component's box, never shares a stretch of lattice with a
// wire of another electrical node, and meets such a wire only where both
// cross straight over each other.
import type { Point } from "../engine/core";
import { segmentCrossesBox } from "./labelLayout";
import type { Box } from "./labelLayout";

export interface WireRequest {
  from: Point;
  to: Point;
  /** The electrical node the wire belongs to. */
  net: number;
}

export interface Lattice {
  xs: number[];
  ys: number[];
}

/** The lattice step directions: right, left, down, up. */
const STEPS: readonly Point[] = [[1, 0], [-1, 0], [0, 1], [0, -1]];
const BEND_COST = 24;
/** Passing over another node's wire is allowed but read poorly, so a detour of this much is preferred. */
const CROSSING_COST = 120;
/** A stretch already wired by the same node costs less, so that branches share their bus. */
const SHARED_FACTOR = 0.3;

interface Owner {
  net: number;
  /** "h" or "v" while the owner only passes straight through; "x" for ends, turns, junctions and crossings. */
  pass: "h" | "v" | "x";
}

class MinHeap {
  private readonly items: [number, number][] = [];
  get size(): number {
    return this.items.length;
  }
  push(cost: number, state: number): void {
    const items = this.items;
    items.push([cost, state]);
    let i = items.length - 1;
    while (i > 0) {
      const parent = (i - 1) >> 1;
      if (items[parent][0] <= items[i][0]) break;
      [items[parent], items[i]] = [items[i], items[parent]];
      i = parent;
    }
  }
  pop(): [number, number] {
    const items = this.items;
    const top = items[0];
    const last = items.pop() as [number, number];
    if (items.length > 0) {
      items[0] = last;
      let i = 0;
      for (;;) {
        const [l, r] = [2 * i + 1, 2 * i + 2];
        let least = i;
        if (l < items.length && items[l][0] < items[least][0]) least = l;
        if (r < items.length && items[r][0] < items[least][0]) least = r;
        if (least === i) break;
        [items[least], items[i]] = [items[i], items[least]];
        i = least;
      }
    }
    return top;
  }
}

const indexOf = (values: readonly number[], value: number): number => values.findIndex((v) => Math.abs(v - value) < 1e-6);

/** Drops the points where a polyline goes straight on. */
export function simplifyPath(points: readonly Point[]): Point[] {
  const kept: Point[] = [];
  for (const p of points) {
    if (kept.length > 0 && kept[kept.length - 1][0] === p[0] && kept[kept.length - 1][1] === p[1]) continue;
    if (kept.length >= 2) {
      const [a, b] = [kept[kept.length - 2], kept[kept.length - 1]];
      if ((a[0] === b[0] && b[0] === p[0]) || (a[1] === b[1] && b[1] === p[1])) kept.pop();
    }
    kept.push(p);
  }
  return kept;
}

/**
 * Routes the wires in order; a wire that finds no way is answered as
 * undefined. `terminals` are the component terminals, each owned by its node,
 * and `obstacles` the component boxes.
 */
export function routeWires(lattice: Lattice, obstacles: readonly Box[], terminals: readonly { at: Point; net: number }[], requests: readonly WireRequest[]): (Point[] | undefined)[] {
  const { xs, ys } = lattice;
  const [nx, ny] = [xs.length, ys.length];
  const vertex = (i: number, j: number) => j * nx + i;
  const owners = new Map<number, Owner>();
  const crossed = new Set<number>();
  const edges = new Map<string, number>();
  const edgeKey = (a: number, b: number) => (a < b ? `${a}-${b}` : `${b}-${a}`);
  const blocked = new Set<string>();
  for (let j = 0; j < ny; j++) {
    for (let i = 0; i < nx; i++) {
      for (const [di, dj] of [[1, 0], [0, 1]] as const) {
        if (i + di >= nx || j + dj >= ny) continue;
        const [p, q]: [Point, Point] = [[xs[i], ys[j]], [xs[i + di], ys[j + dj]]];
        if (obstacles.some((box) => segmentCrossesBox(p, q, box))) blocked.add(edgeKey(vertex(i, j), vertex(i + di, j + dj)));
      }
    }
  }
  for (const { at, net } of terminals) {
    const [i, j] = [indexOf(xs, at[0]), indexOf(ys, at[1])];
    if (i >= 0 && j >= 0) owners.set(vertex(i, j), { net, pass: "x" });
  }

  const route = ({ from, to, net }: WireRequest): Point[] | undefined => {
    const [si, sj, ti, tj] = [indexOf(xs, from[0]), indexOf(ys, from[1]), indexOf(xs, to[0]), indexOf(ys, to[1])];
    if (si < 0 || sj < 0 || ti < 0 || tj < 0) return undefined;
    const [start, goal] = [vertex(si, sj), vertex(ti, tj)];
    // A state is a vertex with the step that reached it (4: none yet).
    const best = new Map<number, number>();
    const previous = new Map<number, number>();
    const heap = new MinHeap();
    const startState = start * 5 + 4;
    best.set(startState, 0);
    heap.push(0, startState);
    while (heap.size > 0) {
      const [cost, state] = heap.pop();
      if (cost > (best.get(state) ?? Infinity)) continue;
      const [v, came] = [Math.floor(state / 5), state % 5];
      if (v === goal) {
        const path: Point[] = [];
        for (let s: number | undefined = state; s !== undefined; s = previous.get(s)) {
          const u = Math.floor(s / 5);
          path.push([xs[u % nx], ys[Math.floor(u / nx)]]);
        }
        return path.reverse();
      }
      const owner = owners.get(v);
      const passingOver = v !== start && owner !== undefined && owner.net !== net;
      for (let d = 0; d < 4; d++) {
        if (passingOver && d !== came) continue;
        const [i, j] = [(v % nx) + STEPS[d][0], Math.floor(v / nx) + STEPS[d][1]];
        if (i < 0 || j < 0 || i >= nx || j >= ny) continue;
        const u = vertex(i, j);
        const key = edgeKey(v, u);
        if (blocked.has(key)) continue;
        const edgeNet = edges.get(key);
        if (edgeNet !== undefined && edgeNet !== net) continue;
        const next = owners.get(u);
        if (next !== undefined && next.net !== net) {
          // Another node's vertex: only its goal-free straight crossing may be passed over.
          if (u === goal || crossed.has(u) || next.pass === "x" || next.pass === (d < 2 ? "h" : "v")) continue;
        }
        const length = Math.abs(xs[i] - xs[v % nx]) + Math.abs(ys[j] - ys[Math.floor(v / nx)]);
        const crossing = next !== undefined && next.net !== net ? CROSSING_COST : 0;
        const step = (edgeNet === net ? SHARED_FACTOR : 1) * length + (came !== 4 && came !== d ? BEND_COST : 0) + crossing;
        const nextState = u * 5 + d;
        if (cost + step < (best.get(nextState) ?? Infinity)) {
          best.set(nextState, cost + step);
          previous.set(nextState, state);
          heap.push(cost + step, nextState);
        }
      }
    }
    return undefined;
  };

  const claim = (path: readonly Point[], net: number) => {
    const ids = path.map(([x, y]) => vertex(indexOf(xs, x), indexOf(ys, y)));
    ids.forEach((v, k) => {
      if (k > 0) edges.set(edgeKey(ids[k - 1], v), net);
      const [before, after] = [path[k - 1], path[k + 1]];
      const straight = before !== undefined && after !== undefined && (before[0] === after[0] || before[1] === after[1]);
      const pass = straight ? (before[1] === after[1] ? "h" : "v") : "x";
      const owner = owners.get(v);
      if (owner === undefined) owners.set(v, { net, pass });
      else if (owner.net !== net) crossed.add(v);
      else if (owner.pass !== pass) owner.pass = "x";
    });
  };

  return requests.map((request) => {
    const path = route(request);
    if (path) claim(path, request.net);
    return path;
  });
}
