// A small piece of one of five crystal lattices, as balls and sticks in an
// isometric view: bonds join atoms closer than the lattice's bond length,
// and nearer atoms are drawn over farther ones.
import { asBoolean, asText, drawCentredNotice, drawCircle, drawLine, drawText, field, NOTICE, PALETTE, project3D } from "../engine/core";
import type { Point, Point3D } from "../engine/core";
import { chemRenderer } from "./chemShared";

export interface LatticeAtom {
  position: Point3D;
  colour: string;
  radius: number;
  label: string;
}

export interface Lattice {
  atoms: LatticeAtom[];
  bonds: [number, number][];
  title: string;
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

function latticeAtoms(type: string, n: number): { atoms: LatticeAtom[]; limit: number; title: string } | undefined {
  switch (type) {
    case "nacl":
      return {
        atoms: cubePoints(n).map(([p, sum]) => (sum % 2 === 0 ? atom(p, PALETTE.green, 0.45, "Cl") : atom(p, "#92400e", 0.32, "Na"))),
        limit: 1.01,
        title: "NaCl 型离子晶体",
      };
    case "cscl": {
      const centres: LatticeAtom[] = [];
      for (let i = 0; i < n; i++) {
        for (let j = 0; j < n; j++) {
          for (let k = 0; k < n; k++) centres.push(atom([i + 0.5 - n / 2, j + 0.5 - n / 2, k + 0.5 - n / 2], "#ca8a04", 0.5, "Cs"));
        }
      }
      return { atoms: [...cubePoints(n).map(([p]) => atom(p, PALETTE.green, 0.4, "Cl")), ...centres], limit: 0.88, title: "CsCl 型离子晶体" };
    }
    case "diamond":
      return {
        atoms: DIAMOND_POINTS.map(([x, y, z]) => atom([x - 0.5, y - 0.5, z - 0.5], PALETTE.ink, 0.32, "C")),
        limit: 0.45,
        title: "金刚石原子晶体",
      };
    case "graphite": {
      const layer = ([cx, cy, cz]: Point3D) => [
        atom([cx, cy, cz], PALETTE.ink, 0.3, "C"),
        ...Array.from({ length: 6 }, (_, k) => atom([cx + 0.7 * Math.cos((k * Math.PI) / 3), cy + 0.7 * Math.sin((k * Math.PI) / 3), cz], PALETTE.ink, 0.3, "C")),
      ];
      return { atoms: [...layer([-0.5, -0.5, -0.3]), ...layer([0, 0, 0.3])], limit: 0.75, title: "石墨原子晶体" };
    }
    case "metal":
      return { atoms: cubePoints(n).map(([p]) => atom(p, PALETTE.blue, 0.4, "M")), limit: 1.01, title: "金属晶体（简单立方）" };
    default:
      return undefined;
  }
}

/** The lattice of a type, with one cell (n = 1) or a 2 × 2 × 2 block; undefined for an unknown type. */
export function buildLattice(type: string, unitCellOnly: boolean): Lattice | undefined {
  const built = latticeAtoms(type, unitCellOnly ? 1 : 2);
  if (!built) return undefined;
  const bonds: [number, number][] = [];
  const { atoms, limit } = built;
  for (let i = 0; i < atoms.length; i++) {
    for (let j = i + 1; j < atoms.length; j++) {
      const [a, b] = [atoms[i].position, atoms[j].position];
      if (Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) <= limit) bonds.push([i, j]);
    }
  }
  return { atoms, bonds, title: built.title };
}

export const renderCrystal = chemRenderer((config, context) => {
  const { ctx, width, height } = context;
  const lattice = buildLattice(asText(field(config, "type"), "nacl"), asBoolean(field(config, "unitCellOnly"), false));
  if (!lattice) {
    drawCentredNotice(context, "（未识别晶体类型）", NOTICE.errorSmall);
    return;
  }
  const scale = 0.12 * Math.min(width, height);
  const screen = lattice.atoms.map(({ position }): Point => {
    const [x, y] = project3D(position, { mode: "isometric" });
    return [x * scale + width / 2, y * scale + height / 2];
  });
  if (asBoolean(field(config, "showBonds"), true)) {
    for (const [i, j] of lattice.bonds) drawLine(ctx, screen[i], screen[j], { color: PALETTE.muted, width: 1 });
  }
  const showLabels = asBoolean(field(config, "showLabels"), false);
  const order = lattice.atoms.map((_, i) => i).sort((i, j) => lattice.atoms[i].position[2] - lattice.atoms[j].position[2] || i - j);
  for (const i of order) {
    const { radius, colour, label, position } = lattice.atoms[i];
    drawCircle(ctx, screen[i], radius * scale * (1 + 0.08 * position[2]), { fill: colour, stroke: PALETTE.ink, width: 1 });
    if (showLabels) drawText(ctx, label, screen[i][0], screen[i][1], { fontSize: 9, bold: true, color: "#ffffff", align: "center", baseline: "middle" });
  }
  drawText(ctx, lattice.title, width / 2, 30, { fontSize: 14, bold: true, color: PALETTE.ink, align: "center", baseline: "middle" });
});
