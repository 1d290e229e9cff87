// Where the graph's nodes stand before the force layout has moved them: a
// node's saved place, or a place in its subject's cluster that no other node
// takes. Cheap enough for thousands of nodes, so the graph is readable from
// its first frame.

export interface PlacedNode {
  id: string;
  subject: string;
  x?: number;
  y?: number;
}

export interface LinkEnds {
  source: string;
  target: string;
}

export type Point = { x: number; y: number };

/** Distance between neighbouring places of a cluster: a node, its label and a margin. */
export const NODE_SPACING = 110;

// The golden angle spreads the places of a sunflower evenly: with a radius
// of SPIRAL_SCALE times the root of the place's number, no two places are
// closer than 1.54 SPIRAL_SCALE.
const GOLDEN_ANGLE = Math.PI * (3 - Math.sqrt(5));
const SPIRAL_SCALE = NODE_SPACING / 1.5;

function sunflower(index: number): Point {
  const radius = SPIRAL_SCALE * Math.sqrt(index + 0.5);
  return { x: radius * Math.cos(index * GOLDEN_ANGLE), y: radius * Math.sin(index * GOLDEN_ANGLE) };
}

function clusterRadius(size: number): number {
  return SPIRAL_SCALE * Math.sqrt(size + 0.5) + NODE_SPACING / 2;
}

/**
 * The nodes of one subject in an order that keeps related nodes together:
 * each connected part breadth first, so a node's neighbours take the places
 * right after it on the spiral.
 */
function relatedOrder(members: readonly string[], neighbours: ReadonlyMap<string, string[]>): string[] {
  const inCluster = new Set(members);
  const seen = new Set<string>();
  const order: string[] = [];
  for (const start of members) {
    if (seen.has(start)) continue;
    seen.add(start);
    const queue = [start];
    for (let head = 0; head < queue.length; head++) {
      const id = queue[head];
      order.push(id);
      for (const next of neighbours.get(id) ?? []) {
        if (inCluster.has(next) && !seen.has(next)) {
          seen.add(next);
          queue.push(next);
        }
      }
    }
  }
  return order;
}

/**
 * A place for every node: its saved one when it has both coordinates; else a
 * place in the cluster of its subject, clusters side by side in rows, to the
 * right of whatever the saved places cover.
 */
export function startPositions(nodes: readonly PlacedNode[], links: readonly LinkEnds[]): Map<string, Point> {
  const places = new Map<string, Point>();
  const bySubject = new Map<string, string[]>();
  let right = -Infinity;
  let top = Infinity;
  for (const node of nodes) {
    if (node.x !== undefined && node.y !== undefined && Number.isFinite(node.x) && Number.isFinite(node.y)) {
      places.set(node.id, { x: node.x, y: node.y });
      right = Math.max(right, node.x);
      top = Math.min(top, node.y);
    } else {
      const members = bySubject.get(node.subject);
      if (members) members.push(node.id);
      else bySubject.set(node.subject, [node.id]);
    }
  }
  if (bySubject.size === 0) return places;

  const neighbours = new Map<string, string[]>();
  for (const { source, target } of links) {
    if (source === target) continue;
    (neighbours.get(source) ?? neighbours.set(source, []).get(source)!).push(target);
    (neighbours.get(target) ?? neighbours.set(target, []).get(target)!).push(source);
  }

  const clusters = [...bySubject.values()];
  const perRow = Math.ceil(Math.sqrt(clusters.length));
  const originX = Number.isFinite(right) ? right + NODE_SPACING * 2 : 0;
  let x = originX;
  let y = Number.isFinite(top) ? top : 0;
  let rowHeight = 0;
  clusters.forEach((members, index) => {
    if (index > 0 && index % perRow === 0) {
      x = originX;
      y += rowHeight;
      rowHeight = 0;
    }
    const radius = clusterRadius(members.length);
    relatedOrder(members, neighbours).forEach((id, place) => {
      const offset = sunflower(place);
      places.set(id, { x: x + radius + offset.x, y: y + radius + offset.y });
    });
    x += radius * 2;
    rowHeight = Math.max(rowHeight, radius * 2);
  });
  return places;
}

/**
 * The place nearest `near`, on a sunflower around it, that is at least
 * NODE_SPACING from every place of `taken`; `near` itself when it is free.
 */
export function freePlace(near: Point, taken: readonly Point[]): Point {
  const clear = (p: Point) => taken.every((t) => (t.x - p.x) ** 2 + (t.y - p.y) ** 2 >= NODE_SPACING * NODE_SPACING);
  for (let index = 0; ; index++) {
    const offset = index === 0 ? { x: 0, y: 0 } : sunflower(index);
    const place = { x: near.x + offset.x, y: near.y + offset.y };
    if (clear(place)) return place;
  }
}
