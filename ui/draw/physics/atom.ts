// Atoms: a Bohr model (nucleus with nucleons on a sunflower pattern, electron
// shells filled 2·n² at a time) or a radioactive decay (parent, daughter and
// the emitted particle). Any failure while drawing adds the kind's error text
// over what was drawn.
import { asBoolean, asText, clampCount, drawArrow, drawCircle, drawInsetNotice, drawPolyline, drawText, drawTitle, field, finiteNumber, guardedRenderer, NOTICE, PALETTE } from "../engine/core";
import type { DrawingContext, Point } from "../engine/core";

interface Element {
  z: number;
  /** The mass number of the element's most common isotope. */
  a: number;
  /** The Chinese name used in titles; the symbol stands in for it when absent. */
  name?: string;
}

const ELEMENTS = new Map<string, Element>([
  ["H", { z: 1, a: 1, name: "氢" }],
  ["He", { z: 2, a: 4, name: "氦" }],
  ["Li", { z: 3, a: 7, name: "锂" }],
  ["Be", { z: 4, a: 9 }],
  ["B", { z: 5, a: 11 }],
  ["C", { z: 6, a: 12, name: "碳" }],
  ["N", { z: 7, a: 14, name: "氮" }],
  ["O", { z: 8, a: 16, name: "氧" }],
  ["F", { z: 9, a: 19 }],
  ["Ne", { z: 10, a: 20 }],
  ["Na", { z: 11, a: 23, name: "钠" }],
  ["Mg", { z: 12, a: 24 }],
  ["Al", { z: 13, a: 27 }],
  ["Si", { z: 14, a: 28 }],
  ["P", { z: 15, a: 31 }],
  ["S", { z: 16, a: 32 }],
  ["Cl", { z: 17, a: 35 }],
  ["Ar", { z: 18, a: 40 }],
  ["K", { z: 19, a: 39 }],
  ["Ca", { z: 20, a: 40 }],
  ["Fe", { z: 26, a: 56, name: "铁" }],
  ["Cu", { z: 29, a: 63, name: "铜" }],
  ["Ag", { z: 47, a: 107, name: "银" }],
  ["Au", { z: 79, a: 197, name: "金" }],
  ["Pb", { z: 82, a: 208, name: "铅" }],
  ["U", { z: 92, a: 238, name: "铀" }],
]);

/** The most shells a model draws: past seven they only grow off the canvas, and each holds 2·n² dots. */
const MAX_SHELLS = 20;
const NUCLEON_DOTS = 8;
const GOLDEN_ANGLE = Math.PI * (3 - Math.sqrt(5));

/** Electrons shell n holds. */
export const shellCapacity = (n: number) => 2 * n * n;

/** The fewest shells (1 … 7) whose capacities add up to at least z; 7 when even seven do not, 1 for z ≤ 0. */
export function shellCountFor(z: number): number {
  if (z <= 0) return 1;
  let held = 0;
  for (let n = 1; n <= 7; n++) {
    held += shellCapacity(n);
    if (held >= z) return n;
  }
  return 7;
}

/** The electrons of each of the first `shells` shells when z electrons fill them in order. */
export function shellFilling(z: number, shells: number): number[] {
  let remaining = Math.max(0, Math.floor(z));
  const counts: number[] = [];
  for (let k = 1; k <= shells; k++) {
    const count = Math.min(remaining, shellCapacity(k));
    counts.push(count);
    remaining -= count;
  }
  return counts;
}

interface Atom {
  symbol: string;
  name: string;
  z: number;
  a: number;
}

const elementWith = (z: number): [string, Element] | undefined => [...ELEMENTS].find(([, element]) => element.z === z);

/**
 * The mass number drawn when none is configured: the most common isotope of
 * the element with that atomic number, or the rough 2·Z + massOver2Z for one
 * the table does not hold.
 */
export function defaultMassNumber(z: number, massOver2Z: number): number {
  return elementWith(z)?.[1].a ?? 2 * z + massOver2Z;
}

function readAtom(config: unknown, fallbackSymbol: string, fallbackZ: number, massOver2Z: number): Atom {
  const symbol = asText(field(config, "element")).trim() || fallbackSymbol;
  const known = ELEMENTS.get(symbol);
  const z = finiteNumber(field(config, "atomicNumber"), known?.z ?? fallbackZ);
  const a = finiteNumber(field(config, "massNumber"), defaultMassNumber(z, massOver2Z));
  return { symbol, name: known?.name ?? symbol, z, a };
}

const at = ([cx, cy]: Point, radius: number, angle: number): Point => [cx + radius * Math.cos(angle), cy + radius * Math.sin(angle)];

function drawNucleus(ctx: DrawingContext, centre: Point, radius: number, { z, a }: Atom, labels: boolean): void {
  drawCircle(ctx, centre, radius, { stroke: PALETTE.red, width: 2, fill: `${PALETTE.red}18` });
  const n = a - z;
  const shown = (count: number) => Math.max(0, Math.min(Math.floor(count), NUCLEON_DOTS));
  const colours = [...Array<string>(shown(z)).fill(PALETTE.red), ...Array<string>(shown(n)).fill(PALETTE.blue)];
  colours.forEach((colour, k) => {
    const dot = at(centre, Math.sqrt(k / colours.length) * (radius - 5), k * GOLDEN_ANGLE);
    drawCircle(ctx, dot, 2.5, { fill: colour });
  });
  if (labels) {
    const [cx, cy] = centre;
    drawText(ctx, `${z}p`, cx, cy - 4, { fontSize: 10, bold: true, color: PALETTE.red, align: "center", baseline: "middle" });
    drawText(ctx, `${n}n`, cx, cy + 8, { fontSize: 10, bold: true, color: PALETTE.blue, align: "center", baseline: "middle" });
  }
}

function drawBohr(ctx: DrawingContext, config: unknown, width: number, height: number, labels: boolean): void {
  const atom = readAtom(config, "H", 1, 0);
  const centre: Point = [width / 2, height / 2];
  const nucleus = Math.max(0, 18 + 0.5 * Math.min(atom.z, 20));
  drawNucleus(ctx, centre, nucleus, atom, labels);
  const shells = clampCount(field(config, "orbits"), 0, MAX_SHELLS, shellCountFor(atom.z));
  const radii = Array.from({ length: shells }, (_, i) => nucleus + 26 + 34 * i);
  shellFilling(atom.z, shells).forEach((count, i) => {
    drawCircle(ctx, centre, radii[i], { stroke: PALETTE.muted, width: 1, dashed: true });
    for (let j = 0; j < count; j++) drawCircle(ctx, at(centre, radii[i], (2 * Math.PI * j) / count - Math.PI / 2), 4, { fill: PALETTE.blue });
    if (labels) drawText(ctx, `n=${i + 1}`, centre[0] + radii[i] + 8, centre[1] - 6, { fontSize: 10, color: PALETTE.muted });
  });
  if (shells >= 2) {
    const start = at(centre, radii[0], Math.PI / 4);
    drawArrow(ctx, start, at(centre, radii[1], Math.PI / 4), { color: PALETTE.green, width: 2, headSize: 8, dashed: true });
    if (labels) drawText(ctx, "跃迁", start[0] + 12, start[1] - 8, { fontSize: 11, color: PALETTE.green });
  }
  drawTitle(ctx, `玻尔模型: ${atom.name} (${atom.symbol})`);
  if (labels) {
    drawText(ctx, `Z=${atom.z}, A=${atom.a}`, 24, 48, { fontSize: 12, color: PALETTE.muted });
    drawCircle(ctx, [40, height - 40], 4, { fill: PALETTE.blue });
    drawText(ctx, "电子", 50, height - 44, { fontSize: 11, color: PALETTE.blue });
    drawCircle(ctx, [100, height - 40], 4, { fill: PALETTE.red });
    drawText(ctx, "质子", 110, height - 44, { fontSize: 11, color: PALETTE.red });
  }
}

interface Decay {
  particleShape: "alpha" | "beta" | "gamma";
  name: string;
  particle: string;
  colour: string;
  dz: number;
  da: number;
}

const DECAYS = new Map<string, Decay>([
  ["alpha", { particleShape: "alpha", name: "α衰变", particle: "α (He-4)", colour: PALETTE.red, dz: -2, da: -4 }],
  ["beta", { particleShape: "beta", name: "β衰变", particle: "β (e⁻)", colour: PALETTE.blue, dz: 1, da: 0 }],
  ["gamma", { particleShape: "gamma", name: "γ衰变", particle: "γ", colour: PALETTE.purple, dz: 0, da: 0 }],
]);
const OTHER_DECAY: Decay = { particleShape: "gamma", name: "衰变", particle: "γ", colour: PALETTE.purple, dz: 0, da: 0 };

/** The table's symbol for z, or "Z={z}" when the table has none. */
export function symbolFor(z: number): string {
  return elementWith(z)?.[0] ?? `Z=${z}`;
}

function drawParticle(ctx: DrawingContext, [ex, ey]: Point, decay: Decay): void {
  if (decay.particleShape === "alpha") {
    drawCircle(ctx, [ex, ey], 12, { stroke: PALETTE.red, width: 1.5, fill: `${PALETTE.red}18` });
    drawText(ctx, "α", ex, ey, { fontSize: 11, bold: true, align: "center", baseline: "middle" });
  } else if (decay.particleShape === "beta") {
    drawCircle(ctx, [ex, ey], 6, { fill: PALETTE.blue });
    drawText(ctx, "β", ex + 12, ey, { fontSize: 12, bold: true, baseline: "middle" });
  } else {
    const wave = Array.from({ length: 31 }, (_, i): Point => {
      const b = 2 * i;
      return [ex - 30 + b, ey + 6 * Math.sin(0.5 * b)];
    });
    drawPolyline(ctx, wave, { color: PALETTE.purple, width: 2 });
    drawText(ctx, "γ", ex + 40, ey, { fontSize: 12, bold: true, baseline: "middle" });
  }
}

function drawDecay(ctx: DrawingContext, config: unknown, width: number, height: number, labels: boolean): void {
  const parent = readAtom(config, "U", 92, 6);
  const type = asText(field(config, "decayType"), "alpha");
  const decay = DECAYS.get(type) ?? OTHER_DECAY;
  const [z, a] = [parent.z + decay.dz, parent.a + decay.da];
  const cy = height / 2;
  const [px, dx] = [0.28 * width, 0.72 * width];
  drawCircle(ctx, [px, cy], 28, { stroke: PALETTE.ink, width: 2, fill: `${PALETTE.ink}12` });
  drawText(ctx, parent.symbol, px, cy - 4, { fontSize: 16, bold: true, color: PALETTE.ink, align: "center", baseline: "middle" });
  drawCircle(ctx, [dx, cy], 24, { stroke: PALETTE.green, width: 2, fill: `${PALETTE.green}12` });
  drawText(ctx, symbolFor(z), dx, cy - 4, { fontSize: 16, bold: true, color: PALETTE.green, align: "center", baseline: "middle" });
  if (labels) {
    drawText(ctx, `Z=${parent.z}, A=${parent.a}`, px, cy + 44, { fontSize: 11, color: PALETTE.muted, align: "center" });
    drawText(ctx, `Z=${z}, A=${a}`, dx, cy + 40, { fontSize: 11, color: PALETTE.muted, align: "center" });
  }
  drawArrow(ctx, [px + 28 + 4, cy], [dx - 24 - 4, cy], { color: decay.colour, width: 2.5, headSize: 10 });
  const emitted: Point = [(px + dx) / 2, cy - 50];
  drawParticle(ctx, emitted, decay);
  drawArrow(ctx, [px, cy - 28], [emitted[0], emitted[1] + 14], { color: decay.colour, width: 1.5, headSize: 7, dashed: true });
  if (labels) {
    drawText(ctx, decay.name, emitted[0], cy + 50, { fontSize: 14, bold: true, color: decay.colour, align: "center" });
    drawText(ctx, decay.particle, emitted[0], emitted[1] - 18, { fontSize: 11, align: "center" });
  }
  drawTitle(ctx, `${parent.name}(${parent.symbol}) 衰变`);
}

export const renderAtom = guardedRenderer(
  (settings, { ctx, width, height }) => {
    const labels = asBoolean(field(settings, "showLabels"), true);
    if (asText(field(settings, "scene")) === "decay") drawDecay(ctx, settings, width, height, labels);
    else drawBohr(ctx, settings, width, height, labels);
  },
  { failure: ({ ctx, width, height }) => drawInsetNotice(ctx, width, height, "原子物理渲染出错", 60, NOTICE.error) },
);
