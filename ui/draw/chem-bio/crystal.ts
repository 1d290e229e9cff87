// A small piece of one of five crystal lattices, as balls and sticks seen
// from slightly to the side and above: bonds join atoms closer than the
// lattice's bond length, and nearer atoms are drawn over farther ones. The
// view is turned about the vertical so that no two lattice points fall on
// one screen point, and the balls are sized by the nearest two on screen so
// that every atom stays visible.
import { asBoolean, asText, drawCentredNotice, drawCircle, drawLine, drawText, field, NOTICE, PALETTE } from "../engine/core";
import type { Point, Point3D } from "../engine/core";
import { chemRenderer } from "./chemShared";

export interface LatticeAtom {
  position: Point3D;
  colour: string;
  radius: number;
  label: string;
}

/** How a lattice is seen: turned `yaw` about the vertical (z) axis, then tilted `pitch` to look down on it. */
export interface LatticeView {
  yaw: number;
  pitch: number;
}

export interface Lattice {
  atoms: LatticeAtom[];
  bonds: [number, number][];
  title: string;
  view: LatticeView;
}

/** The cubic cells, turned 27° and seen 12° from above: the view in which their points stand farthest apart on screen. */
const CUBIC_VIEW: LatticeView = { yaw: (27 * Math.PI) / 180, pitch: (12 * Math.PI) / 180 };
/** Graphite's flat layers are seen 30° from above, so that their rings stay open, and turned 7° so that no atom hides another. */
const LAYER_VIEW: LatticeView = { yaw: (7 * Math.PI) / 180, pitch: (30 * Math.PI) / 180 };

/** A point on screen (x right, y down, in lattice units) and its depth (larger is nearer the viewer). */
export function viewPoint([x, y, z]: Point3D, { yaw, pitch }: LatticeView): { screen: Point; depth: number } {
  const across = x * Math.cos(yaw) - y * Math.sin(yaw);
  const away = x * Math.sin(yaw) + y * Math.cos(yaw);
  return { screen: [across, -z * Math.cos(pitch) - away * Math.sin(pitch)], depth: z * Math.sin(pitch) - away * Math.cos(pitch) };
}

/** Every lattice point (i, j, k) with 0 ≤ i, j, k ≤ n, shifted so the piece is centred on the origin. */
function cubePoints(n: number): [Point3D, number][] {
  const points: [Point3D, number][] = [];
  for (let i = 0; i <= n; i++) {
    for (let j = 0; j <= n; j++) {
      for (let k = 0; k <= n; k++) points.push([[i - n / 2, j - n / 2, k - n / 2], i + j + k]);
    }
  }
  return points;
}

const atom = (position: Point3D, colour: string, radius: number, label: string): LatticeAtom => ({ position, colour, radius, label });

const DIAMOND_POINTS: Point3D[] = [
  [0, 0, 0], [0.5, 0.5, 0], [0.5, 0, 0.5], [0, 0.5, 0.5], [1, 1, 1], [0.5, 0.5, 1], [0.5, 1, 0.5], [1, 0.5, 0.5],
  [1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 1, 0], [1, 0, 1], [0, 1, 1],
  [0.25, 0.25, 0.25], [0.75, 0.75, 0.25], [0.75, 0.25, 0.75], [0.25, 0.75, 0.75],
];

/**
 * Carbon atoms of a honeycomb layer at height z, bonds 1 long: the ring
 * around the origin, and with `rings` 7 the six rings around it as well.
 * `shift` moves the layer along a bond, as the next layer of graphite lies.
 */
function honeycomb(z: number, rings: 1 | 7, shift: number): Point3D[] {
  const centres: [number, number][] = [[0, 0]];
  if (rings === 7) for (let k = 0; k < 6; k++) centres.push([Math.sqrt(3) * Math.cos((k * Math.PI) / 3), Math.sqrt(3) * Math.sin((k * Math.PI) / 3)]);
  const seen = new Map<string, Point3D>();
  for (const [cx, cy] of centres) {
    for (let k = 0; k < 6; k++) {
      const angle = Math.PI / 6 + (k * Math.PI) / 3;
      const point: Point3D = [cx + Math.cos(angle), cy + Math.sin(angle) + shift, z];
      // Rounded to thousandths (and -0 to 0) so that a corner shared by two rings is one atom.
      seen.set(`${Math.round(point[0] * 1000) + 0},${Math.round(point[1] * 1000) + 0}`, point);
    }
  }
  return [...seen.values()];
}

/** Between graphite's layers, in bond lengths (335 pm against 142 pm). */
const LAYER_GAP = 2.36;

function latticeAtoms(type: string, unitCellOnly: boolean): { atoms: LatticeAtom[]; limit: number; title: string; view: LatticeView } | undefined {
  switch (type) {
    case "nacl":
      // The cubic cell is two ion spacings wide: Cl⁻ at its corners and face centres, Na⁺ on its edges and at its centre.
      return {
        atoms: cubePoints(unitCellOnly ? 2 : 3).map(([p, sum]) => (sum % 2 === 0 ? atom(p, PALETTE.green, 0.45, "Cl⁻") : atom(p, "#92400e", 0.3, "Na⁺"))),
        limit: 1.01,
        title: "NaCl 型离子晶体",
        view: CUBIC_VIEW,
      };
    case "cscl": {
      const n = unitCellOnly ? 1 : 2;
      const centres: LatticeAtom[] = [];
      for (let i = 0; i < n; i++) {
        for (let j = 0; j < n; j++) {
          for (let k = 0; k < n; k++) centres.push(atom([i + 0.5 - n / 2, j + 0.5 - n / 2, k + 0.5 - n / 2], "#ca8a04", 0.45, "Cs⁺"));
        }
      }
      return { atoms: [...cubePoints(n).map(([p]) => atom(p, PALETTE.green, 0.4, "Cl⁻")), ...centres], limit: 0.88, title: "CsCl 型离子晶体", view: CUBIC_VIEW };
    }
    case "diamond":
      return {
        atoms: DIAMOND_POINTS.map(([x, y, z]) => atom([x - 0.5, y - 0.5, z - 0.5], PALETTE.ink, 0.32, "C")),
        limit: 0.45,
        title: "金刚石原子晶体",
        view: CUBIC_VIEW,
      };
    case "graphite": {
      const rings = unitCellOnly ? 1 : 7;
      const layers = [...honeycomb(-LAYER_GAP / 2, rings, 0), ...honeycomb(LAYER_GAP / 2, rings, 1)];
      return { atoms: layers.map((p) => atom(p, PALETTE.ink, 0.3, "C")), limit: 1.05, title: "石墨晶体（层状结构，层内六元环）", view: LAYER_VIEW };
    }
    case "metal":
      return { atoms: cubePoints(unitCellOnly ? 1 : 2).map(([p]) => atom(p, PALETTE.blue, 0.4, "M")), limit: 1.01, title: "金属晶体（简单立方）", view: CUBIC_VIEW };
    default:
      return undefined;
  }
}

/** The lattice of a type, its unit cell or a larger piece; undefined for an unknown type. */
export function buildLattice(type: string, unitCellOnly: boolean): Lattice | undefined {
  const built = latticeAtoms(type, unitCellOnly);
  if (!built) return undefined;
  const bonds: [number, number][] = [];
  const { atoms, limit } = built;
  for (let i = 0; i < atoms.length; i++) {
    for (let j = i + 1; j < atoms.length; j++) {
      const [a, b] = [atoms[i].position, atoms[j].position];
      if (Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) <= limit) bonds.push([i, j]);
    }
  }
  return { atoms, bonds, title: built.title, view: built.view };
}

/** Where the atoms land on an area: the piece centred below the title and scaled to fill about three quarters of the shorter side. */
export function placeAtoms(lattice: Lattice, width: number, height: number): { screen: Point[]; depth: number[]; spacing: number } {
  const viewed = lattice.atoms.map(({ position }) => viewPoint(position, lattice.view));
  const extent = Math.max(1e-9, ...viewed.flatMap(({ screen }) => screen.map(Math.abs)));
  const scale = (0.38 * Math.max(0, Math.min(width, height - 40))) / extent;
  const screen = viewed.map(({ screen: [x, y] }): Point => [width / 2 + x * scale, height / 2 + 20 + y * scale]);
  let spacing = Infinity;
  for (let i = 0; i < screen.length; i++)
    for (let j = i + 1; j < screen.length; j++) spacing = Math.min(spacing, Math.hypot(screen[i][0] - screen[j][0], screen[i][1] - screen[j][1]));
  return { screen, depth: viewed.map((v) => v.depth), spacing: Number.isFinite(spacing) ? spacing : scale };
}

export const renderCrystal = chemRenderer((config, context) => {
  const { ctx, width, height } = context;
  const lattice = buildLattice(asText(field(config, "type"), "nacl"), asBoolean(field(config, "unitCellOnly"), false));
  if (!lattice) {
    drawCentredNotice(context, "（未识别晶体类型）", NOTICE.errorSmall);
    return;
  }
  const { screen, depth, spacing } = placeAtoms(lattice, width, height);
  if (asBoolean(field(config, "showBonds"), true)) {
    for (const [i, j] of lattice.bonds) drawLine(ctx, screen[i], screen[j], { color: PALETTE.muted, width: 1 });
  }
  const showLabels = asBoolean(field(config, "showLabels"), false);
  const order = lattice.atoms.map((_, i) => i).sort((i, j) => depth[i] - depth[j] || i - j);
  // A ball is at most as wide as the nearest two atoms are apart on screen, so no ball hides another's centre.
  const unit = spacing;
  const fontSize = Math.max(7, Math.min(11, 0.3 * spacing));
  for (const i of order) {
    const { radius, colour, label } = lattice.atoms[i];
    drawCircle(ctx, screen[i], Math.min(0.48, radius) * unit, { fill: colour, stroke: PALETTE.ink, width: 1 });
    if (showLabels) drawText(ctx, label, screen[i][0], screen[i][1], { fontSize, bold: true, color: "#ffffff", align: "center", baseline: "middle" });
  }
  drawText(ctx, lattice.title, width / 2, 30, { fontSize: 14, bold: true, color: PALETTE.ink, align: "center", baseline: "middle" });
});
