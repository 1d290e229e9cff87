// Every registered kind under the configs that AI output, old rows and
// imports can carry: configs that are no object at all, and valid samples
// with every field broken at once (null, lists of nulls, wrong types, huge
// counts). Each kind's own tests break one field at a time; this sweep takes
// its kinds from the registry, so a kind registered without a sample fails.
import { describe, expect, it, vi } from "vitest";

// Installed before the engine module loads, so that registration is watched.
const warnings = vi.hoisted(() => {
  const seen: unknown[][] = [];
  const original = console.warn;
  console.warn = (...args: unknown[]) => {
    seen.push(args);
    original(...args);
  };
  return seen;
});

import {
  registerBioRenderers,
  registerChemRenderers,
  registerDiagramRenderers,
  registerImageRenderers,
  registerPhysicsRenderers,
  registeredKinds,
} from "./index";
import { HOSTILE_CONFIGS, renderProblem } from "./testing/renderRecorded";

const HYDROGEN_CHLORIDE = {
  atoms: [{ element: "H", position: [360, 300] }, { element: "Cl", position: [440, 300] }],
  bonds: [{ from: 0, to: 1, order: 1 }],
};

/** Valid configs for every kind, one per branch the kind draws. */
const SAMPLES: Record<string, unknown[]> = {
  "physics:force": ["inclined_plane", "horizontal", "pulley", "connected", "spring", "pendulum"].map((scene) => ({
    scene,
    angle: 30,
    showComponents: true,
    objects: [{ id: "a", type: "cart", position: [10, 10], mass: 1 }],
    forces: [{ type: "gravity", magnitude: 3, direction: [0, -1], targetId: "a", label: "G" }],
  })),
  "physics:motion": ["vt", "st", "at"].map((graphType) => ({
    graphType,
    showArea: true,
    showIntersections: true,
    xLabel: "t/s",
    yLabel: "v",
    segments: [{ tRange: [0, 4], vRange: [0, 8], sRange: [0, 1], label: "x", lineStyle: "dashed" }],
  })),
  "physics:circuit": [
    { topology: "series", components: [{ id: "a", type: "battery", value: "3V" }, { id: "b", type: "resistor" }, { id: "c", type: "diode" }] },
    {
      topology: "mixed",
      showDirection: true,
      components: [{ id: "a", type: "motor", value: "M", grid: [0, 0] }, { id: "b", type: "sensor", grid: [1, 2] }],
      wires: [{ from: "a", to: "b", path: "bend" }],
    },
  ],
  "physics:optics": ["reflection", "refraction", "convex_lens", "concave_lens", "convex_mirror", "concave_mirror"].map((scene) => ({
    scene,
    lensFocalLength: 6,
    objectPosition: 10,
    objectHeight: 4,
    showImage: true,
    showRays: 3,
  })),
  "physics:wave": ["traveling", "standing", "interference"].map((scene) => ({
    scene,
    amplitude: 1,
    wavelength: 2,
    periods: 2,
    labels: true,
    showNodes: true,
    showAntinodes: true,
    showSuperposition: true,
  })),
  "physics:thermo": ["pv_diagram", "phase_change", "heat_transfer"].map((scene) => ({
    scene,
    processes: [{ type: "adiabatic", points: [[4, 1], [1, 8]], lineStyle: "dotted", label: "Q = 0" }],
    phases: [{ name: "固", tempRange: [-20, 0], style: "dashed" }],
    xLabel: "V",
    yLabel: "P",
    title: "图",
  })),
  "physics:em": ["magnetic_field", "solenoid", "right_hand_rule", "lorentz_force", "electromagnetic_induction"].map((scene) => ({
    scene,
    fieldLines: [{ center: [100, 100], radius: 60, density: 4, direction: "counterclockwise", shape: "arc" }],
    solenoid: { position: [100, 300], length: 300, radius: 40, turns: 6, currentDirection: "left_to_right", showPoles: true },
    conductor: { type: "rod", length: 140, currentDirection: "up" },
    magneticField: { direction: [1, 0], strength: 1 },
    labels: true,
  })),
  "physics:kinematics": [
    { initialVelocity: 20, angle: 45, height: 3, showTrajectory: true, showVectors: true, labels: true },
    { scene: "circular", radius: 4, angularVelocity: 2, showVectors: true, labels: true },
    { scene: "shm", amplitude: 3, period: 2, labels: true },
  ],
  "physics:field": ["electric", "equipotential", "magnetic"].map((scene) => ({
    scene,
    charges: [{ position: [-2, 0], magnitude: 1, sign: "positive" }, { position: [2, 0], magnitude: 1 }],
    density: 8,
    showDirection: true,
    labels: true,
    fieldStrength: 1,
  })),
  "physics:atom": ["bohr", "decay"].map((scene) => ({ scene, element: "Na", atomicNumber: 11, massNumber: 23, orbits: 3, decayType: "beta", showLabels: true })),
  "physics:experiment": ["timer", "newton", "gravity"].map((scene) => ({ scene, labels: true, measurements: [{ name: "t", value: 1, unit: "s" }] })),
  "chem:molecule": ["lewis", "ballstick", "spacefill"].map((style) => ({ style, ...HYDROGEN_CHLORIDE, showLonePairs: true })),
  "chem:formula": [
    { reactants: [{ formula: "2Na^{+}", label: "aq" }], products: [{ formula: "Cl^{-}" }], conditions: "点燃", catalyst: "Pt", balanced: true },
  ],
  "chem:structure": [
    { type: "skeleton", carbonChain: 5, branches: [{ position: 2, group: "CH_3" }], showHydrogens: true, formula: "C_6H_{14}" },
    { type: "isomer", carbonChain: 5 },
  ],
  "chem:crystal": ["nacl", "cscl", "diamond"].map((type) => ({ type, unitCellOnly: false, showBonds: true, showLabels: true })),
  "chem:apparatus": ["tube", "distillation", "filtration", "titration"].map((type) => ({
    type,
    substances: [{ name: "水", color: "#3b82f6", level: 0.3 }],
    labels: ["甲"],
    showFlow: true,
  })),
  "chem:periodic": [{ highlight: ["Na"], showCategories: true, showNumbers: true, title: "表" }],
  "chem:reaction": [
    { type: "endothermic", reactants: ["A"], products: ["B"], showCatalyst: true, catalyst: "Pt", energyValues: { reactant: 1, product: 2, activation: 3 } },
  ],
  "bio:cell": ["animal", "plant", "mitosis", "meiosis"].map((type) => ({ type, labels: true, showOrganelles: true, stage: "all" })),
  "bio:genetics": [
    { type: "punnett", squareSize: 4, parentGenotypes: ["AaBb", "AaBb"], showLabels: true },
    { type: "pedigree", showLabels: true, generations: [{ id: "a", genotype: "M:Aa", parents: [] }, { id: "b", genotype: "aa", parents: ["a", "c"] }] },
  ],
  "bio:molecular": ["dna", "transcription", "translation"].map((type) => ({ type, sequence: "ATGCGATTAAGC", highlightRegion: [1, 3], showLabels: true })),
  "bio:ecology": ["foodchain", "foodweb", "pyramid", "cycle"].map((type) => ({
    type,
    cycle: "nitrogen",
    organisms: [
      { name: "草", role: "producer", level: 0 },
      { name: "兔", role: "consumer", level: 1 },
      { name: "细菌", role: "decomposer", level: 2 },
    ],
    flows: [{ from: "草", to: "兔", label: "被吃" }],
    labels: true,
  })),
  "bio:anatomy": ["circulatory", "respiratory", "digestive"].map((system) => ({ system, showLabels: true, highlight: ["心脏", "lung", "胃"] })),
  "bio:experiment": ["microscopy", "tubes"].map((type) => ({
    type,
    specimen: "洋葱",
    magnification: 100,
    reagents: ["a", "b"],
    observations: ["x", "y"],
    labels: true,
  })),
  "diagram:flowchart": [
    { orientation: "vertical", nodes: [{ id: "a", text: "A", type: "decision" }, { id: "b", text: "B" }], edges: [{ from: "a", to: "b", label: "是" }] },
  ],
  "diagram:mindmap": [{ center: "C", color: "#dc2626", orientation: "radial", branches: [{ text: "b", children: [{ text: "c", children: [{ text: "d" }] }] }] }],
  "diagram:concept": [{ layout: "radial", nodes: [{ id: "a", text: "A" }, { id: "b", text: "B" }], relations: [{ from: "a", to: "b", label: "x" }] }],
  "diagram:table": [{ title: "t", showBorders: true, header: ["a", "b"], rows: [{ cells: ["1", 2] }] }],
  "diagram:timeline": [{ title: "t", orientation: "vertical", events: [{ date: "d", label: "l", description: "x" }, { date: "e", label: "m" }] }],
  "diagram:orgchart": [{ title: "T", nodes: [{ id: "a", title: "A" }, { id: "b", title: "B", parent: "a" }] }],
  "diagram:compare": [{ title: "t", leftHeader: "L", rightHeader: "R", left: ["a"], right: ["b"] }],
  "diagram:venn": [{ title: "t", showIntersection: true, sets: [{ label: "A", values: ["1"], color: "#dc2626" }, { label: "B", values: ["1"] }, { label: "C" }] }],
  "diagram:numberline": [
    {
      range: [-2, 3],
      ticks: 5,
      tickLabels: [{ value: 1, label: "1" }],
      intervals: [{ start: 0, end: 1, inclusive: [true, false], color: "#2563eb", label: "i" }],
      points: [{ value: 2, label: "p", color: "#dc2626" }],
    },
  ],
  "image:illustration": ["person", "scene", "object"].map((type) => ({ type, style: "realistic", subject: "家和车", color: "#3b82f6", labels: true })),
  "image:diagram": [{ title: "t", background: "b", annotations: [{ position: [0.2, 0.3], text: "x", color: "#22c55e", marker: "box" }] }],
  "image:chart": ["bar", "line", "pie", "radar"].map((type) => ({
    type,
    title: "t",
    xLabel: "x",
    yLabel: "y",
    categories: ["a", "b", "c"],
    series: [{ name: "s", values: [1, 2, 3], color: "#ef4444" }, { name: "t", values: [3, 2, 1] }],
  })),
  "image:icon": [{ type: "magnet", size: 48, color: "#ef4444", count: 3 }],
};

/** A copy of a config with every value at every depth mapped by `change`, objects and lists walked first. */
function mapDeep(value: unknown, change: (leaf: unknown) => unknown, depth = 0): unknown {
  if (depth > 6) return value;
  if (Array.isArray(value)) return change(value.map((item) => mapDeep(item, change, depth + 1)));
  if (typeof value === "object" && value !== null) {
    const entries = Object.entries(value).map(([key, item]) => [key, mapDeep(item, change, depth + 1)]);
    return depth === 0 ? Object.fromEntries(entries) : change(Object.fromEntries(entries));
  }
  return change(value);
}

/** Keeps the kind's branch selector, so that each branch is broken rather than the default one. */
const SELECTORS = ["type", "scene", "system", "style", "graphType", "topology"];

function breakFields(sample: unknown, change: (leaf: unknown) => unknown): unknown {
  const broken = mapDeep(sample, change) as Record<string, unknown>;
  for (const key of SELECTORS) {
    if (typeof sample === "object" && sample !== null && key in sample) broken[key] = (sample as Record<string, unknown>)[key];
  }
  return broken;
}

const wrongType = (leaf: unknown): unknown => {
  if (Array.isArray(leaf)) return { length: leaf.length, 0: leaf[0] };
  if (typeof leaf === "object" && leaf !== null) return ["x"];
  if (typeof leaf === "string") return 42;
  if (typeof leaf === "number") return "42";
  if (typeof leaf === "boolean") return "yes";
  return leaf;
};

/** Whole-config breakages of one valid sample. */
function brokenConfigs(sample: unknown): [string, unknown][] {
  const topLevel = (value: unknown) => Object.fromEntries(Object.keys(sample as object).map((key) => [key, value]));
  return [
    ["every field null", topLevel(null)],
    ["every field a list of nulls", topLevel([null, null, null])],
    ["every value at every depth null", breakFields(sample, (leaf) => (typeof leaf === "object" && leaf !== null ? leaf : null))],
    ["every list holding only nulls", breakFields(sample, (leaf) => (Array.isArray(leaf) ? leaf.map(() => null) : leaf))],
    ["every value of the wrong type", breakFields(sample, wrongType)],
    ["every text, number and flag of the wrong type", breakFields(sample, (leaf) => (typeof leaf === "object" && leaf !== null ? leaf : wrongType(leaf)))],
    ["every number huge", breakFields(sample, (leaf) => (typeof leaf === "number" ? 1e9 : leaf))],
    ["every number negative", breakFields(sample, (leaf) => (typeof leaf === "number" ? -1e9 : leaf))],
    ["every number not finite", breakFields(sample, (leaf) => (typeof leaf === "number" ? Number.NaN : leaf))],
    ["every list 100000 items long", breakFields(sample, (leaf) => (Array.isArray(leaf) && leaf.length > 0 ? Array.from({ length: 100_000 }, () => leaf[0]) : leaf))],
  ];
}

/** The engine's kinds, group by group, in the order each group registers them. */
const GROUPS = {
  physics: [
    "physics:force",
    "physics:motion",
    "physics:circuit",
    "physics:optics",
    "physics:wave",
    "physics:thermo",
    "physics:em",
    "physics:kinematics",
    "physics:field",
    "physics:atom",
    "physics:experiment",
  ],
  chemistry: ["chem:molecule", "chem:formula", "chem:structure", "chem:crystal", "chem:apparatus", "chem:periodic", "chem:reaction"],
  biology: ["bio:cell", "bio:genetics", "bio:molecular", "bio:ecology", "bio:anatomy", "bio:experiment"],
  general: [
    "diagram:flowchart",
    "diagram:mindmap",
    "diagram:concept",
    "diagram:table",
    "diagram:timeline",
    "diagram:orgchart",
    "diagram:compare",
    "diagram:venn",
    "diagram:numberline",
  ],
  image: ["image:illustration", "image:diagram", "image:chart", "image:icon"],
};
const REGISTER: Record<keyof typeof GROUPS, () => string[]> = {
  physics: registerPhysicsRenderers,
  chemistry: registerChemRenderers,
  biology: registerBioRenderers,
  general: registerDiagramRenderers,
  image: registerImageRenderers,
};

const WHOLE_CONFIGS: [string, unknown][] = [["empty object", {}], ["x", "x"], ...HOSTILE_CONFIGS];

describe("every registered diagram kind", () => {
  const kinds = registeredKinds();

  it("registers all 37 kinds, group by group and each group in its order, with no kind registered twice", () => {
    expect(kinds).toEqual(Object.values(GROUPS).flat());
    expect(kinds).toHaveLength(37);
    expect(warnings.filter((args) => String(args[0]).includes("already registered"))).toEqual([]);
  });

  it.each(Object.entries(GROUPS))("the %s group's registration answers its kinds in its order", (group, expected) => {
    const answered = REGISTER[group as keyof typeof GROUPS]();
    expect(answered).toEqual(expected);
  });

  it.each(kinds)("%s has sample configs for this sweep", (kind) => {
    expect(SAMPLES[kind]?.length ?? 0).toBeGreaterThan(0);
  });

  it.each(kinds)("%s draws configs that are no object, or empty, safely", (kind) => {
    for (const [label, config] of WHOLE_CONFIGS) {
      expect(renderProblem({ kind, config }), label).toBeUndefined();
    }
    for (const [width, height] of [[0, 0], [1, 1], [1, 5000], [5000, 1]]) {
      expect(renderProblem({ kind, config: {} }, { width, height }), `${width} × ${height}`).toBeUndefined();
    }
  });

  it.each(kinds)("%s draws its samples with every field broken at once safely", (kind) => {
    for (const sample of SAMPLES[kind] ?? []) {
      expect(renderProblem({ kind, config: sample }), "the sample itself").toBeUndefined();
      for (const [label, config] of brokenConfigs(sample)) {
        expect(renderProblem({ kind, config }), `${JSON.stringify(sample).slice(0, 60)}: ${label}`).toBeUndefined();
      }
    }
  });
});
