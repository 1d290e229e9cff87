// A force-directed layout that runs in small pieces, so the page can draw
// between them: nodes push away those near them, relations pull their ends
// towards a length at which a node's related nodes fit around it, and every
// move is capped by a temperature that falls to nothing over a fixed number of
// rounds. Only nodes in neighbouring cells of a grid push each other, and only
// so many of a cell, so each node's share of a round costs a bounded amount of
// work whatever the size of the graph.
import { NODE_SPACING, type LinkEnds, type Point } from "./startPositions";

export const LAYOUT_ROUNDS = 100;

const CELL = NODE_SPACING * 2;
// A cell holds about four nodes once they have spread; a pile of nodes on one
// spot is pushed apart by its first few, a round at a time.
const CELL_SAMPLE = 16;
const START_TEMPERATURE = NODE_SPACING * 2;
// The largest node is 50 px wide; closer than this its label meets the next node.
const TOUCHING = 64;
const OVERLAP_PUSH = 6;

export interface ForceLayout {
  /**
   * Does the next `work` steps of the layout (a step is one node's or one
   * relation's part of a round) and answers whether the layout has ended.
   */
  advance(work: number): boolean;
  readonly done: boolean;
  /** The places so far: the start places before the first round, the final ones once done. */
  positions(): Map<string, Point>;
}

type Phase = "grid" | "push" | "pull" | "move";

export function createForceLayout(
  ids: readonly string[],
  start: ReadonlyMap<string, Point>,
  links: readonly LinkEnds[],
  rounds = LAYOUT_ROUNDS,
): ForceLayout {
  const count = ids.length;
  const index = new Map(ids.map((id, i) => [id, i]));
  const xs = new Float64Array(count);
  const ys = new Float64Array(count);
  const dxs = new Float64Array(count);
  const dys = new Float64Array(count);
  ids.forEach((id, i) => {
    const place = start.get(id) ?? { x: 0, y: 0 };
    xs[i] = place.x;
    ys[i] = place.y;
  });

  const sources: number[] = [];
  const targets: number[] = [];
  const degree = new Uint32Array(count);
  for (const { source, target } of links) {
    const from = index.get(source);
    const to = index.get(target);
    if (from === undefined || to === undefined || from === to) continue;
    sources.push(from);
    targets.push(to);
    degree[from]++;
    degree[to]++;
  }
  // The ring on which a node's related nodes stand, NODE_SPACING apart.
  const lengths = sources.map((from, e) => Math.max(NODE_SPACING, (Math.max(degree[from], degree[targets[e]]) * NODE_SPACING) / (2 * Math.PI)));

  let grid = new Map<number, number[]>();
  const key = (cx: number, cy: number) => cx * 1_000_003 + cy;

  function push(i: number) {
    const cx = Math.floor(xs[i] / CELL);
    const cy = Math.floor(ys[i] / CELL);
    for (let ox = -1; ox <= 1; ox++) {
      for (let oy = -1; oy <= 1; oy++) {
        const members = grid.get(key(cx + ox, cy + oy));
        if (!members) continue;
        const seen = Math.min(members.length, CELL_SAMPLE);
        for (let m = 0; m < seen; m++) {
          const j = members[m];
          if (j === i) continue;
          let ddx = xs[i] - xs[j];
          let ddy = ys[i] - ys[j];
          const squared = ddx * ddx + ddy * ddy;
          if (squared >= CELL * CELL) continue;
          let distance = Math.sqrt(squared);
          if (distance < 0.01) {
            // Two nodes on one spot part in a direction their numbers fix.
            const angle = (i * 2.399963 + j) % (2 * Math.PI);
            ddx = Math.cos(angle);
            ddy = Math.sin(angle);
            distance = 0.01;
          }
          // Nodes that would touch push much harder, so no pull packs them together.
          const force = ((NODE_SPACING * NODE_SPACING) / distance) * (distance < TOUCHING ? OVERLAP_PUSH : 1);
          dxs[i] += (ddx / distance) * force;
          dys[i] += (ddy / distance) * force;
        }
      }
    }
  }

  function pull(e: number) {
    const from = sources[e];
    const to = targets[e];
    const ddx = xs[to] - xs[from];
    const ddy = ys[to] - ys[from];
    const distance = Math.sqrt(ddx * ddx + ddy * ddy);
    if (distance < 0.01) return;
    const stretch = distance - lengths[e];
    const force = (stretch * Math.abs(stretch)) / NODE_SPACING / 2;
    const fx = (ddx / distance) * force;
    const fy = (ddy / distance) * force;
    dxs[from] += fx;
    dys[from] += fy;
    dxs[to] -= fx;
    dys[to] -= fy;
  }

  function move(i: number, temperature: number) {
    const length = Math.sqrt(dxs[i] * dxs[i] + dys[i] * dys[i]);
    if (length > 0) {
      const step = Math.min(length, temperature);
      xs[i] += (dxs[i] / length) * step;
      ys[i] += (dys[i] / length) * step;
    }
    dxs[i] = 0;
    dys[i] = 0;
  }

  let round = 0;
  let phase: Phase = "grid";
  let cursor = 0;
  let done = count === 0 || rounds <= 0;

  function buildGrid() {
    grid = new Map();
    for (let i = 0; i < count; i++) {
      const k = key(Math.floor(xs[i] / CELL), Math.floor(ys[i] / CELL));
      const members = grid.get(k);
      if (members) members.push(i);
      else grid.set(k, [i]);
    }
  }

  return {
    get done() {
      return done;
    },
    advance(work) {
      let left = work;
      while (!done && left > 0) {
        if (phase === "grid") {
          // One pass over the nodes with a few operations each: one step.
          buildGrid();
          left--;
          phase = "push";
          cursor = 0;
        } else if (phase === "push") {
          for (; cursor < count && left > 0; cursor++, left--) push(cursor);
          if (cursor === count) [phase, cursor] = ["pull", 0];
        } else if (phase === "pull") {
          for (; cursor < sources.length && left > 0; cursor++, left--) pull(cursor);
          if (cursor === sources.length) [phase, cursor] = ["move", 0];
        } else {
          const temperature = START_TEMPERATURE * (1 - round / rounds);
          for (; cursor < count && left > 0; cursor++, left--) move(cursor, temperature);
          if (cursor === count) {
            round++;
            [phase, cursor] = ["grid", 0];
            done = round >= rounds;
          }
        }
      }
      return done;
    },
    positions() {
      return new Map(ids.map((id, i) => [id, { x: xs[i], y: ys[i] }]));
    },
  };
}
