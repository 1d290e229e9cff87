// Atoms: a Bohr model (nucleus with nucleons on a sunflower pattern, electron
// shells holding the ground-state configuration) or a radioactive decay (parent, daughter and
// the emitted particle). Any failure while drawing adds the kind's error text
// over what was drawn.
import { asBoolean, asText, clampCount, drawArrow, drawCircle, drawInsetNotice, drawPolyline, drawText, drawTitle, field, guardedRenderer, NOTICE, PALETTE } from "../engine/core";
import type { DrawingContext, Point } from "../engine/core";
import { LabelLayout } from "./labelLayout";

/** The element symbols by atomic number, from 1 (H) to 118 (Og). */
const SYMBOLS = "H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn Ga Ge As Se Br Kr Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I Xe Cs Ba La Ce Pr Nd Pm Sm Eu Gd Tb Dy Ho Er Tm Yb Lu Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn Fr Ra Ac Th Pa U Np Pu Am Cm Bk Cf Es Fm Md No Lr Rf Db Sg Bh Hs Mt Ds Rg Cn Nh Fl Mc Lv Ts Og".split(" ");

/** Chinese names, by atomic number, of the elements a school course meets. */
const NAMES: Readonly<Record<number, string>> = {
  ...Object.fromEntries("氢 氦 锂 铍 硼 碳 氮 氧 氟 氖 钠 镁 铝 硅 磷 硫 氯 氩 钾 钙 钪 钛 钒 铬 锰 铁 钴 镍 铜 锌 镓 锗 砷 硒 溴 氪".split(" ").map((name, i) => [i + 1, name])),
  37: "铷", 38: "锶", 47: "银", 50: "锡", 53: "碘", 54: "氙", 55: "铯", 56: "钡", 78: "铂", 79: "金", 80: "汞", 81: "铊", 82: "铅", 83: "铋",
  84: "钋", 85: "砹", 86: "氡", 87: "钫", 88: "镭", 89: "锕", 90: "钍", 91: "镤", 92: "铀", 93: "镎", 94: "钚", 95: "镅",
};

/** The mass number of the most common isotope, for the elements whose default A the drawing needs. */
const MASS_NUMBERS: Readonly<Record<number, number>> = {
  ...Object.fromEntries([1, 4, 7, 9, 11, 12, 14, 16, 19, 20, 23, 24, 27, 28, 31, 32, 35, 40, 39, 40, 45, 48, 51, 52, 55, 56, 59, 58, 63, 64, 69, 74, 75, 80, 79, 84].map((a, i) => [i + 1, a])),
  47: 107, 53: 127, 55: 133, 79: 197, 82: 208, 86: 222, 88: 226, 90: 232, 92: 238,
};

const zOfSymbol = (symbol: string): number | undefined => {
  const exact = SYMBOLS.indexOf(symbol);
  if (exact >= 0) return exact + 1;
  const folded = SYMBOLS.findIndex((s) => s.toLowerCase() === symbol.toLowerCase());
  if (folded >= 0) return folded + 1;
  const named = Object.entries(NAMES).find(([, name]) => name === symbol);
  return named ? Number(named[0]) : undefined;
};

/** The most shells a model draws: past seven they only grow off the canvas. */
const MAX_SHELLS = 20;
const NUCLEON_DOTS = 8;
const GOLDEN_ANGLE = Math.PI * (3 - Math.sqrt(5));
const NEUTRON = PALETTE.muted;

/** Electrons shell n holds at most. */
export const shellCapacity = (n: number) => 2 * n * n;

/** The subshells in the order electrons fill them (the Madelung rule), as [n, capacity]. */
const FILLING_ORDER: readonly [number, number][] = [
  [1, 2], [2, 2], [2, 6], [3, 2], [3, 6], [4, 2], [3, 10], [4, 6], [5, 2], [4, 10], [5, 6], [6, 2], [4, 14], [5, 10], [6, 6], [7, 2], [5, 14], [6, 10], [7, 6],
];

/** Ground states that break the filling order (a d or f subshell takes an s electron), per shell. */
const EXCEPTIONS: Readonly<Record<number, readonly number[]>> = {
  24: [2, 8, 13, 1],
  29: [2, 8, 18, 1],
  41: [2, 8, 18, 12, 1],
  42: [2, 8, 18, 13, 1],
  44: [2, 8, 18, 15, 1],
  45: [2, 8, 18, 16, 1],
  46: [2, 8, 18, 18],
  47: [2, 8, 18, 18, 1],
  78: [2, 8, 18, 32, 17, 1],
  79: [2, 8, 18, 32, 18, 1],
  92: [2, 8, 18, 32, 21, 9, 2],
};

/**
 * The electrons of each shell in the atom's ground state: the subshells fill
 * in the order 1s 2s 2p 3s 3p 4s 3d 4p …, so potassium is 2-8-8-1, with the
 * known exceptions (chromium 2-8-13-1, copper 2-8-18-1, …).
 */
export function groundStateShells(z: number): number[] {
  const electrons = Math.max(0, Math.floor(z));
  const exception = EXCEPTIONS[electrons];
  if (exception) return [...exception];
  const shells: number[] = [];
  let remaining = Math.min(electrons, 118);
  for (const [n, capacity] of FILLING_ORDER) {
    if (remaining <= 0) break;
    const taken = Math.min(remaining, capacity);
    while (shells.length < n) shells.push(0);
    shells[n - 1] += taken;
    remaining -= taken;
  }
  return shells;
}

/** How many shells hold electrons in the ground state; 1 for z ≤ 0. */
export function shellCountFor(z: number): number {
  return Math.max(1, groundStateShells(z).length);
}

interface Atom {
  symbol: string;
  name: string;
  z: number;
  a: number;
  /** Set when the element is unknown and no atomic number says what it is. */
  unknown?: string;
}

/** The table's symbol for z, or "Z={z}" beyond it. */
export function symbolFor(z: number): string {
  return Number.isInteger(z) && z >= 1 && z <= SYMBOLS.length ? SYMBOLS[z - 1] : `Z=${z}`;
}

/** The mass number drawn when none is configured: the most common isotope, or the rough 2·Z + massOver2Z. */
export function defaultMassNumber(z: number, massOver2Z: number): number {
  return MASS_NUMBERS[z] ?? 2 * z + massOver2Z;
}

/** A number, or numeric text such as "11" as a tutor may write it. */
function numberOrText(value: unknown): number | undefined {
  if (typeof value === "number" && Number.isFinite(value)) return value;
  if (typeof value === "string" && value.trim() !== "" && Number.isFinite(Number(value))) return Number(value);
  return undefined;
}

function readAtom(config: unknown, fallbackSymbol: string, fallbackZ: number, massOver2Z: number): Atom {
  const given = asText(field(config, "element")).trim();
  const configuredZ = numberOrText(field(config, "atomicNumber"));
  const tableZ = given === "" ? undefined : zOfSymbol(given);
  const z = configuredZ ?? tableZ ?? (given === "" ? (zOfSymbol(fallbackSymbol) ?? fallbackZ) : fallbackZ);
  const symbol = tableZ !== undefined ? symbolFor(tableZ) : given !== "" ? given : symbolFor(z);
  const a = numberOrText(field(config, "massNumber")) ?? defaultMassNumber(z, massOver2Z);
  const name = tableZ !== undefined ? (NAMES[tableZ] ?? symbol) : given === "" ? (NAMES[z] ?? symbol) : given;
  return { symbol, name, z, a, unknown: given !== "" && tableZ === undefined && configuredZ === undefined ? given : undefined };
}

const at = ([cx, cy]: Point, radius: number, angle: number): Point => [cx + radius * Math.cos(angle), cy + radius * Math.sin(angle)];

function drawNucleus(ctx: DrawingContext, centre: Point, radius: number, { z, a }: Atom): void {
  drawCircle(ctx, centre, radius, { stroke: PALETTE.red, width: 2, fill: `${PALETTE.red}18` });
  const n = a - z;
  const shown = (count: number) => Math.max(0, Math.min(Math.floor(count), NUCLEON_DOTS));
  const colours = [...Array<string>(shown(z)).fill(PALETTE.red), ...Array<string>(shown(n)).fill(NEUTRON)];
  colours.forEach((colour, k) => {
    const dot = at(centre, Math.sqrt(k / colours.length) * (radius - 5), k * GOLDEN_ANGLE);
    drawCircle(ctx, dot, 2.5, { fill: colour });
  });
}

/** The legend at the foot: what each dot is, with the counts of this atom. */
function drawLegend(ctx: DrawingContext, height: number, { z, a }: Atom): void {
  const entries: [string, string][] = [
    [PALETTE.blue, `电子 ${Math.max(0, Math.floor(z))}`],
    [PALETTE.red, `质子 ${z}`],
    [NEUTRON, `中子 ${a - z}`],
  ];
  let x = 40;
  for (const [colour, text] of entries) {
    drawCircle(ctx, [x, height - 40], 4, { fill: colour });
    x += 10 + drawText(ctx, text, x + 10, height - 36, { fontSize: 11, color: colour }) + 24;
  }
}

function drawBohr(ctx: DrawingContext, config: unknown, width: number, height: number, labels: boolean): void {
  const atom = readAtom(config, "H", 1, 0);
  const centre: Point = [width / 2, height / 2];
  const nucleus = Math.max(0, 18 + 0.5 * Math.min(atom.z, 20));
  drawNucleus(ctx, centre, nucleus, atom);
  const filling = groundStateShells(atom.z);
  const shells = clampCount(field(config, "orbits"), 0, MAX_SHELLS, Math.max(1, filling.length));
  // 34 px between shells, closer when they would leave the canvas.
  const room = Math.min(width, height) / 2 - 24 - nucleus - 26;
  const spacing = shells > 1 ? Math.max(8, Math.min(34, room / (shells - 1))) : 34;
  const radii = Array.from({ length: shells }, (_, i) => nucleus + 26 + spacing * i);
  const layout = new LabelLayout(ctx, width, height);
  layout.block({ x: 0, y: 0, w: width, h: 56 });
  layout.block({ x: 0, y: height - 52, w: width, h: 52 });
  layout.block({ x: centre[0] - nucleus, y: centre[1] - nucleus, w: 2 * nucleus, h: 2 * nucleus });
  const electrons: Point[][] = radii.map((r, i) => {
    const count = filling[i] ?? 0;
    return Array.from({ length: count }, (_, j) => at(centre, r, (2 * Math.PI * j) / count - Math.PI / 2));
  });
  radii.forEach((r, i) => {
    drawCircle(ctx, centre, r, { stroke: PALETTE.muted, width: 1, dashed: true });
    for (const e of electrons[i]) {
      drawCircle(ctx, e, 4, { fill: PALETTE.blue });
      layout.block({ x: e[0] - 5, y: e[1] - 5, w: 10, h: 10 });
    }
  });
  if (shells >= 2) {
    const start = at(centre, radii[0], Math.PI / 4);
    const end = at(centre, radii[1], Math.PI / 4);
    drawArrow(ctx, start, end, { color: PALETTE.green, width: 2, headSize: 8, dashed: true });
    layout.blockLine(start, end);
  }
  if (labels) {
    radii.forEach((r, i) => {
      const anchors = [-0.12, 0.12, -0.3, 0.3, -0.5].map((a): Point => at(centre, r + 8, a));
      layout.place(`n=${i + 1}`, anchors, { fontSize: 10, color: PALETTE.muted, baseline: "middle" });
    });
    if (shells >= 2) {
      const start = at(centre, radii[0], Math.PI / 4);
      layout.place("跃迁", [[start[0] + 12, start[1] - 8], [start[0] - 30, start[1] + 10], [start[0] + 20, start[1] + 20]], { fontSize: 11, color: PALETTE.green });
    }
  }
  drawTitle(ctx, `玻尔模型: ${atom.name} (${atom.symbol})`);
  if (labels) {
    const numbers = drawText(ctx, `Z=${atom.z}, A=${atom.a}`, 24, 48, { fontSize: 12, color: PALETTE.muted });
    if (filling.length > 0) drawText(ctx, `电子排布 ${filling.join("-")}`, 24 + numbers + 16, 48, { fontSize: 12, color: PALETTE.muted });
    drawLegend(ctx, height, atom);
  }
  if (atom.unknown !== undefined) drawText(ctx, `未知元素 "${atom.unknown}"，按 Z=${atom.z} 绘制；请给出 atomicNumber`, 24, 68, { fontSize: 12, color: PALETTE.alert });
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
    drawText(ctx, `${parent.name}-${parent.a}`, px, cy + 62, { fontSize: 11, color: PALETTE.ink, align: "center" });
    drawText(ctx, `Z=${z}, A=${a}`, dx, cy + 40, { fontSize: 11, color: PALETTE.muted, align: "center" });
    drawText(ctx, `${NAMES[z] ?? symbolFor(z)}-${a}`, dx, cy + 58, { fontSize: 11, color: PALETTE.green, align: "center" });
    drawText(ctx, `${parent.symbol}-${parent.a} → ${symbolFor(z)}-${a} + ${decay.particle}`, 24, 48, { fontSize: 12, color: PALETTE.muted });
  }
  if (z < 0 || a < Math.max(1, z)) drawText(ctx, `${parent.symbol}-${parent.a} 不能发生这种衰变：子核的 Z 或 A 不成立`, 24, 68, { fontSize: 12, color: PALETTE.alert });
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
