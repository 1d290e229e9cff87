import { describe, expect, it } from "vitest";
import { hostileSweep, noticeDrawn, renderProblem, variantLabels, WHOLE_CONFIG_LABELS } from "../engine/testing/renderRecorded";
import { arcs, placed, rects, render, screenTexts, texts } from "../engine/testing/readers";
import type { DrawnText, RecordingContext } from "../engine/testing/recordingContext";
import { composition } from "./atomCount";
import { buildLattice, placeAtoms, viewPoint } from "./crystal";
import { lonePairDirections } from "./molecule";
import { readEnergy } from "./reaction";
import { carbonValences, chainIsomers, structureFormula } from "./structure";

const round = (value: number) => Math.round(value * 1e6) / 1e6;

/** A text as placed, with its centre, right end and middle rounded, and whether it is bold. */
const placedText = (t: DrawnText) => {
  const at = placed(t);
  return { ...at, centreX: round(at.centreX), rightX: round(at.rightX), middleY: round(at.middleY), bold: t.font.includes("bold") };
};
const findText = (ctx: RecordingContext, text: string) => {
  const found = ctx.texts().find((t) => t.text === text);
  return found && placedText(found);
};

/** Every stroked two-point segment, as drawn by drawLine. */
const segments = (ctx: RecordingContext) =>
  ctx
    .paints("stroke")
    .filter((p) => p.path?.length === 2 && p.path[0].op === "moveTo" && p.path[1].op === "lineTo")
    .map((p) => ({ from: p.path![0].args, to: p.path![1].args, color: p.state.strokeStyle, width: p.state.lineWidth, dash: p.state.lineDash }));

const close = (a: number, b: number) => Math.abs(a - b) < 1e-6;

const WATER = {
  atoms: [
    { element: "O", position: [400, 300] },
    { element: "H", position: [340, 340] },
    { element: "H", position: [460, 340] },
  ],
  bonds: [
    { from: 0, to: 1 },
    { from: 0, to: 2 },
  ],
};

/** Lone-pair dots (radius 2.2, red) grouped by the atom whose centre is 22 px away. */
const lonePairDots = (ctx: RecordingContext) => arcs(ctx).filter((a) => close(a.r, 2.2) && a.fill === "#dc2626");

describe("chem:molecule", () => {
  it.each([
    // The H atoms hang below O to either side, so the two pairs sit above, to the upper left and upper right.
    ["water: two pairs on O, upper right and upper left", WATER, [[400 + 22 * Math.SQRT1_2, 300 - 22 * Math.SQRT1_2], [400 - 22 * Math.SQRT1_2, 300 - 22 * Math.SQRT1_2]]],
    [
      "ammonia laid in a row: one pair on N, on the side away from its bonds",
      { atoms: ["N", "H", "H", "H"].map((element) => ({ element })), bonds: [1, 2, 3].map((to) => ({ from: 0, to })) },
      [[265 - 22, 300]],
    ],
    ["methane: none", { atoms: ["C", "H", "H", "H", "H"].map((element) => ({ element })), bonds: [1, 2, 3, 4].map((to) => ({ from: 0, to })) }, []],
  ])("Lewis %s", (_label, config, pairCentres) => {
    const dots = lonePairDots(render("chem:molecule", config));
    expect(dots).toHaveLength(2 * pairCentres.length);
    pairCentres.forEach(([x, y], i) => {
      const [a, b] = dots.slice(2 * i, 2 * i + 2);
      expect((a.x + b.x) / 2).toBeCloseTo(x, 6);
      expect((a.y + b.y) / 2).toBeCloseTo(y, 6);
      expect(Math.hypot(a.x - b.x, a.y - b.y)).toBeCloseTo(6);
    });
  });

  it.each([
    // Ethanol's O between C (left) and H (right): its pairs above and below, not on a bond.
    ["ethanol's O", [[-1, 0], [1, 0]], 2],
    ["water's O, bent below", [[-60, 40], [60, 40]], 2],
    ["a chloride end", [[1, 0]], 3],
    ["ammonia's N", [[-1, 1], [1, 1], [0, 1]], 1],
  ] as const)("keeps %s lone pairs off its bonds and apart", (_label, bonds, pairs) => {
    const chosen = lonePairDirections(bonds as unknown as [number, number][], pairs);
    expect(chosen).toHaveLength(pairs);
    const angle = (a: readonly number[], b: readonly number[]) => Math.acos((a[0] * b[0] + a[1] * b[1]) / (Math.hypot(a[0], a[1]) * Math.hypot(b[0], b[1])));
    for (const pair of chosen) for (const bond of bonds) expect(angle(pair, bond)).toBeGreaterThanOrEqual(Math.PI / 4 - 1e-9);
    chosen.forEach((a, i) => chosen.slice(i + 1).forEach((b) => expect(angle(a, b)).toBeGreaterThanOrEqual(Math.PI / 2 - 1e-9)));
  });

  it("draws ethanol's O pairs clear of the O–H bond", () => {
    const ctx = render("chem:molecule", {
      atoms: [{ element: "C", position: [300, 300] }, { element: "C", position: [380, 300] }, { element: "O", position: [460, 300] }, { element: "H", position: [540, 300] }],
      bonds: [{ from: 0, to: 1 }, { from: 1, to: 2 }, { from: 2, to: 3 }],
    });
    const dots = lonePairDots(ctx).filter((d) => Math.hypot(d.x - 460, d.y - 300) < 30);
    expect(dots).toHaveLength(4);
    // Every dot of O's two pairs is off the bond line y = 300.
    for (const d of dots) expect(Math.abs(d.y - 300)).toBeGreaterThan(15);
  });

  it("lays atoms in a centred row 90 px apart unless every atom has a position", () => {
    const ctx = render("chem:molecule", { atoms: [{ element: "c", position: [10, 10] }, { element: "CL" }], bonds: [] });
    const circles = arcs(ctx).filter((a) => a.r === 14 && a.op === "fill");
    expect(circles.map((c) => [c.x, c.y])).toEqual([
      [355, 300],
      [445, 300],
    ]);
    expect(texts(ctx)).toEqual(["C", "Cl"]);
  });

  it.each([
    [1, [0]],
    [2, [-3, 3]],
    [3, [-5, 0, 5]],
    [5, [-5, 0, 5]],
  ])("a vertical bond of order %s draws lines at offsets %j, shortened 16 px each end in Lewis style", (order, offsets) => {
    const ctx = render("chem:molecule", { atoms: [{ element: "O", position: [100, 100] }, { element: "C", position: [100, 200] }], bonds: [{ from: 0, to: 1, order }] });
    const bonds = segments(ctx).filter((s) => s.width === 1.6);
    expect(bonds.map((s) => s.from[0] - 100 + 0).sort((a, b) => a - b)).toEqual(offsets);
    for (const s of bonds) expect([s.from[1], s.to[1]]).toEqual([116, 184]);
  });

  it("skips bonds whose indices are not whole numbers within the atoms", () => {
    const atoms = [{ element: "H" }, { element: "H" }];
    const ctx = render("chem:molecule", { style: "ballstick", atoms, bonds: [{ from: 0, to: 2 }, { from: 0.5, to: 1 }, { from: -1, to: 0 }, { from: "0", to: 1 }] });
    expect(segments(ctx)).toHaveLength(0);
  });

  it("ball-and-stick: F gets a dark label, O a white one, an unknown element a grey ball of radius 18", () => {
    const ctx = render("chem:molecule", { style: "ballstick", atoms: [{ element: "F" }, { element: "O" }, { element: "Xe" }] });
    expect(findText(ctx, "F")?.color).toBe("#1f2937");
    expect(findText(ctx, "O")?.color).toBe("#ffffff");
    expect(arcs(ctx).filter((a) => a.op === "fill").map((a) => [a.r, a.fill])).toEqual([
      [16, "#16a34a"],
      [17, "#dc2626"],
      [18, "#6b7280"],
    ]);
    expect(findText(ctx, "F")?.fontSize).toBe(11.2);
  });

  it("space-filling draws lower atoms over higher ones at 1.6 × radius", () => {
    const ctx = render("chem:molecule", { style: "spacefill", atoms: [{ element: "H", position: [0, 200] }, { element: "O", position: [0, 100] }] });
    expect(arcs(ctx).filter((a) => a.op === "fill").map((a) => [a.y, a.r])).toEqual([
      [100, 1.6 * 17],
      [200, 1.6 * 12],
    ]);
  });

  it("says so when there are no atoms", () => {
    expect(findText(render("chem:molecule", { atoms: [] }), "（未提供原子数据）")).toMatchObject({ centreX: 400, middleY: 300, color: "#dc2626" });
  });
});

describe("chem:formula", () => {
  it("2H_2 + O_2 → 2H_2O: coefficients in red on pale boxes, subscripts lowered, no ion line", () => {
    const ctx = render("chem:formula", { reactants: [{ formula: "2H_2" }, { formula: "O_2" }], products: [{ formula: "2H_2O" }], balanced: true });
    const coefficients = ctx.texts().filter((t) => t.text === "2" && t.color === "#dc2626");
    expect(coefficients).toHaveLength(2);
    const boxes = rects(ctx).filter((r) => r.fill === "#fef3c7");
    expect(boxes).toHaveLength(2);
    coefficients.forEach((c, i) => expect(boxes[i]).toMatchObject({ x: c.x - 2, y: 289, h: 18 }));
    const subscripts = ctx.texts().filter((t) => t.text === "2" && t.color === "#1f2937");
    expect(subscripts.every((t) => t.y > 300)).toBe(true);
    expect(findText(ctx, "√ 已配平")).toMatchObject({ centreX: 720, middleY: 240, color: "#16a34a", bold: true });
    expect(texts(ctx)).not.toContain("离子方程式拆分：");
  });

  it("centres the equation with a 140 px arrow gap", () => {
    const ctx = render("chem:formula", { reactants: ["A"], products: ["B"] });
    // The recording context measures 0.6 × 16 px per character.
    const a = 0.6 * 16;
    const start = (800 - (a + 140 + a)) / 2;
    expect(findText(ctx, "A")?.x).toBeCloseTo(start);
    expect(findText(ctx, "B")?.x).toBeCloseTo(start + a + 140);
  });

  it.each([
    ["state labels", { reactants: [{ formula: "H_2", label: "g" }, { formula: "Cl_2", label: "g" }], products: [{ formula: "2HCl", label: "g" }] }],
    ["coefficients and subscripts", { reactants: [{ formula: "2KMnO_4" }], products: [{ formula: "K_2MnO_4" }, { formula: "MnO_2" }, { formula: "O_2", label: "g" }] }],
    ["charges", { reactants: [{ formula: "Fe^{3+}", label: "aq" }, { formula: "3OH^{-}", label: "aq" }], products: [{ formula: "Fe(OH)_3", label: "s" }] }],
  ])("keeps the terms with %s clear of the arrow, each term clear of the next", (_label, config) => {
    const ctx = render("chem:formula", config);
    const shaft = ctx.paints("stroke").find((p) => p.state.strokeStyle === "#1f2937" && p.state.lineWidth === 2);
    // The shaft stops short of the 10 px head, whose tip is the arrow's end.
    const [from, to] = [shaft?.path?.[0].args[0] ?? NaN, (shaft?.path?.[1].args[0] ?? NaN) + 10];
    const line = ctx.texts().filter((t) => t.y === 300 || Math.abs(t.y - 300) <= 4);
    const before = line.filter((t) => t.x < from);
    const after = line.filter((t) => t.x > to);
    expect(before.length + after.length).toBe(line.length);
    expect(Math.max(...before.map((t) => placed(t).rightX))).toBeCloseTo(from - 20, 6);
    expect(Math.min(...after.map((t) => t.x))).toBeCloseTo(to + 20, 6);
    for (const side of [before, after]) {
      side.slice(1).forEach((t, i) => expect(t.x, t.text).toBeGreaterThanOrEqual(placed(side[i]).rightX - 1e-6));
    }
  });

  it.each([
    ["H_2O", { H: 2, O: 1 }, 0],
    ["2H_2O", { H: 4, O: 2 }, 0],
    ["Fe(OH)_3", { Fe: 1, O: 3, H: 3 }, 0],
    ["Ca_3(PO_4)_2", { Ca: 3, P: 2, O: 8 }, 0],
    ["CuSO_4·5H_2O", { Cu: 1, S: 1, O: 9, H: 10 }, 0],
    ["SO_4^{2-}", { S: 1, O: 4 }, -2],
    ["3Fe^{3+}", { Fe: 3 }, 9],
    ["C_{12}H_{22}O_{11}", { C: 12, H: 22, O: 11 }, 0],
    ["O_2↑", { O: 2 }, 0],
  ])("%s holds %j with charge %d", (term, atoms, charge) => {
    const counted = composition(term);
    expect(counted && Object.fromEntries(counted.atoms)).toEqual(atoms);
    expect(counted?.charge).toBe(charge);
  });

  it.each(["A", "", "x + y", "Fe(OH"])("%j is not a formula", (term) => {
    expect(composition(term)).toBeUndefined();
  });

  const verdict = (ctx: ReturnType<typeof render>) => texts(ctx).find((t) => t.includes("配平"));
  it.each([
    ["2H_2 + O_2 → 2H_2O", ["2H_2", "O_2"], ["2H_2O"], "√ 已配平", undefined],
    ["H_2 + O_2 → H_2O", ["H_2", "O_2"], ["H_2O"], "× 未配平", "未配平：O：左 2，右 1"],
    ["Fe + O_2 → Fe_3O_4", ["Fe", "O_2"], ["Fe_3O_4"], "× 未配平", "未配平：Fe：左 1，右 3；O：左 2，右 4"],
    ["3Fe + 2O_2 → Fe_3O_4", ["3Fe", "2O_2"], ["Fe_3O_4"], "√ 已配平", undefined],
    ["Ba^{2+} + SO_4^{2-} → BaSO_4", ["Ba^{2+}", "SO_4^{2-}"], ["BaSO_4↓"], "√ 已配平", undefined],
    ["Fe^{3+} + Cu → Fe^{2+} + Cu^{2+} (charge 3 against 4)", ["Fe^{3+}", "Cu"], ["Fe^{2+}", "Cu^{2+}"], "× 未配平", "未配平：电荷：左 +3，右 +4"],
    ["2Fe^{3+} + Cu → 2Fe^{2+} + Cu^{2+}", ["2Fe^{3+}", "Cu"], ["2Fe^{2+}", "Cu^{2+}"], "√ 已配平", undefined],
  ])("counts the atoms and charges of %s, whatever the config claims", (_label, reactants, products, badge, detail) => {
    for (const claimed of [true, false]) {
      const ctx = render("chem:formula", { reactants, products, balanced: claimed });
      expect(verdict(ctx)).toBe(badge);
      expect(texts(ctx).find((t) => t.startsWith("未配平："))).toBe(detail);
    }
  });

  it("gives no verdict for terms that are not formulas, nor without `balanced`", () => {
    expect(verdict(render("chem:formula", { reactants: ["A"], products: ["B"], balanced: true }))).toBe("（无法核对配平）");
    expect(verdict(render("chem:formula", { reactants: ["H_2", "O_2"], products: ["H_2O"] }))).toBeUndefined();
  });

  it("lists every ion of an ionic equation on the split line, each once, and draws no arrow there", () => {
    const ctx = render("chem:formula", { reactants: [{ formula: "Ba^{2+}" }, { formula: "SO_4^{2-}" }], products: [{ formula: "BaSO_4↓" }], balanced: true });
    expect(texts(ctx)).toContain("离子方程式拆分：");
    const line = ctx.texts().filter((t) => t.color === "#16a34a" && Math.abs(t.y - 370) < 12 && t.text !== "离子方程式拆分：");
    expect(line.map((t) => t.text).join("")).toBe("Ba2+、SO42-");
    const dashed = segments(ctx).find((s) => s.dash.length > 0);
    expect(dashed).toMatchObject({ from: [40, 354], to: [760, 354], color: "#16a34a" });
    expect(ctx.paints("fill").filter((p) => p.state.fillStyle === "#16a34a")).toHaveLength(0);
  });

  it.each([
    [800, 600],
    [320, 240],
  ])("keeps a long equation inside a %d × %d area", (width, height) => {
    const config = { reactants: ["2KMnO_4", "16HCl"], products: ["2KCl", "2MnCl_2", "5Cl_2↑", "8H_2O"], conditions: "加热", balanced: true };
    const drawn = screenTexts(render("chem:formula", config, width, height));
    expect(drawn.map((t) => t.text)).toContain("√ 已配平");
    for (const t of drawn) {
      expect(t.left, t.text).toBeGreaterThanOrEqual(0);
      expect(t.right, t.text).toBeLessThanOrEqual(width);
    }
  });

  it("shows conditions above and the catalyst below the arrow's middle, and no badge without `balanced`", () => {
    const ctx = render("chem:formula", { reactants: ["A"], products: ["B"], conditions: "点燃", catalyst: "MnO_2" });
    expect(findText(ctx, "点燃")).toMatchObject({ centreX: 400, middleY: 288, color: "#2563eb" });
    expect(ctx.texts().find((t) => t.text === "MnO")?.color).toBe("#7c3aed");
    expect(texts(ctx).some((t) => t.includes("配平"))).toBe(false);
  });

  it("says so when both sides are empty", () => {
    expect(texts(render("chem:formula", {}))).toEqual(["（未提供反应物或产物）"]);
  });
});

describe("chem:structure", () => {
  /** The hydrogen labels in drawing order (one per carbon that has hydrogens), read back from their text runs. */
  const hydrogenLabels = (ctx: RecordingContext) =>
    ctx
      .texts()
      .filter((t) => t.color === "#9ca3af")
      .map((t) => t.text)
      .join(" ")
      .replace(/H (\d+)/g, "H$1")
      .split(" ")
      .filter((t) => t !== "");
  /** The heading's text runs joined back into one text. */
  const headingText = (ctx: RecordingContext) =>
    ctx
      .texts()
      .filter((t) => t.color === "#1f2937" && Math.abs(t.y - 45) < 12)
      .map((t) => t.text)
      .join("");

  // Each row: the chain, its substituents, the hydrogens a chemist writes on each chain carbon, and the molecular formula.
  it.each([
    ["methane", 1, [], ["H4"], "分子式：CH4"],
    ["n-pentane", 5, [], ["H3", "H2", "H2", "H2", "H3"], "分子式：C5H12"],
    ["2-methylbutane", 4, [{ position: 2, group: "CH_3" }], ["H3", "H", "H2", "H3"], "分子式：C5H12"],
    ["2,2-dimethylpropane", 3, [{ position: 2, group: "CH_3" }, { position: 2, group: "CH_3" }], ["H3", "H3"], "分子式：C5H12"],
    ["ethanol", 2, [{ position: 2, group: "OH" }], ["H3", "H2"], "分子式：C2H6O"],
    ["acetic acid", 1, [{ position: 1, group: "COOH" }], ["H3"], "分子式：C2H4O2"],
    ["acetone", 3, [{ position: 2, group: "=O" }], ["H3", "H3"], "分子式：C3H6O"],
    ["2-chloropropane", 3, [{ position: 2, group: "Cl" }], ["H3", "H", "H3"], "分子式：C3H7Cl"],
  ])("%s: four bonds on every carbon, and the formula of what is drawn", (_name, carbonChain, branches, hydrogens, formula) => {
    const ctx = render("chem:structure", { carbonChain, branches, showHydrogens: true, formula: "C_6H_{14}" });
    expect(hydrogenLabels(ctx)).toEqual(hydrogens);
    expect(headingText(ctx)).toBe(formula);
    // Chain neighbours + substituent bonds + hydrogens = 4 on every carbon, counted from the config.
    const valences = carbonValences(carbonChain, branches);
    valences.forEach((v) => expect(v.bonds + v.hydrogens).toBe(4));
  });

  it("says which carbon would have five bonds instead of drawing a formula", () => {
    const ctx = render("chem:structure", { carbonChain: 3, branches: [{ position: 2, group: "CH_3" }, { position: 2, group: "CH_3" }, { position: 2, group: "CH_3" }] });
    expect(headingText(ctx)).toBe("（第 2 个碳超过四个键，不是合理的结构）");
  });

  it("keeps carbon 1's hydrogens clear of its branch label and of the chain", () => {
    const ctx = render("chem:structure", { carbonChain: 4, branches: [{ position: 1, group: "CH_3" }, { position: 2, group: "CH_3" }], showHydrogens: true });
    const labels = ctx.texts().map((t) => placed(t));
    const boxes = labels.map((t) => ({ text: t.text, left: t.x, right: t.rightX, top: t.y - 0.8 * t.fontSize, bottom: t.y + 0.2 * t.fontSize }));
    for (let i = 0; i < boxes.length; i++)
      for (let j = i + 1; j < boxes.length; j++) {
        const [a, b] = [boxes[i], boxes[j]];
        const touching = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        // A label's own script runs touch it; different labels do not.
        if (touching) expect(Math.abs(a.right - b.left) < 1e-6 || Math.abs(b.right - a.left) < 1e-6, `${a.text} / ${b.text}`).toBe(true);
      }
    const carbons = arcs(ctx).filter((a) => a.r === 2.5);
    const first = carbons[0];
    const h1 = hydrogenLabels(ctx)[0];
    expect(h1).toBe("H2");
    const hRun = labels.find((t) => t.text === "H" && t.color === "#9ca3af");
    expect(hRun && hRun.rightX <= first.x).toBe(true);
  });

  it("draws the chain through the given zigzag points", () => {
    const carbons = arcs(render("chem:structure", { carbonChain: 5 })).filter((a) => a.r === 2.5);
    expect(carbons.map((c) => [c.x, c.y])).toEqual([
      [328, 278],
      [364, 322],
      [400, 278],
      [436, 322],
      [472, 278],
    ]);
  });

  it("draws branches only at carbons of the chain, away from the chain", () => {
    const ctx = render("chem:structure", {
      carbonChain: 5,
      branches: [
        { position: 0, group: "X" },
        { position: 6, group: "Y" },
        { position: 2, group: "CH_3" },
      ],
    });
    expect(texts(ctx).filter((t) => t === "X" || t === "Y")).toEqual([]);
    expect(segments(ctx).find((s) => s.from[0] === 364 && s.to[0] === 364)).toMatchObject({ from: [364, 322], to: [364, 354] });
  });

  it.each([
    [3, ["丙烷"], "C_3H_8"],
    [4, ["正丁烷", "2-甲基丙烷"], "C_4H_{10}"],
    [5, ["正戊烷", "2-甲基丁烷", "2,2-二甲基丙烷"], "C_5H_{12}"],
    [6, ["正己烷", "2-甲基戊烷", "3-甲基戊烷"], "C_6H_{14}"],
  ])("the isomers of the %i-carbon alkane all hold the same formula", (n, names, formula) => {
    expect(chainIsomers(n).map((i) => i.name)).toEqual(names);
    for (const isomer of chainIsomers(n)) expect(structureFormula(isomer.chain, isomer.branches), isomer.name).toBe(formula);
    const ctx = render("chem:structure", { type: "isomer", carbonChain: n });
    expect(texts(ctx)).toEqual(expect.arrayContaining(names));
    expect(rects(ctx).filter((r) => r.op === "fill" && r.fill === "#fef3c7")).toHaveLength(names.length);
  });

  it("caps a huge carbon chain", () => {
    const ctx = render("chem:structure", { carbonChain: 1e9 });
    expect(arcs(ctx).filter((a) => a.r === 2.5)).toHaveLength(60);
  });

  it("benzene: hexagon, three inner double-bond lines, hydrogens and the default heading", () => {
    const ctx = render("chem:structure", { type: "benzene", showHydrogens: true });
    const inner = segments(ctx).filter((s) => s.width === 1.5);
    expect(inner).toHaveLength(3);
    const r = 0.22 * 600;
    for (const s of inner) {
      const mid = [(s.from[0] + s.to[0]) / 2, (s.from[1] + s.to[1]) / 2];
      expect(Math.hypot(mid[0] - 400, mid[1] - 300)).toBeCloseTo(r * Math.cos(Math.PI / 6) - 8);
      expect(Math.hypot(s.to[0] - s.from[0], s.to[1] - s.from[1])).toBeCloseTo(0.6 * r);
    }
    expect(ctx.texts().filter((t) => t.text === "H" && t.color === "#9ca3af")).toHaveLength(6);
    expect(texts(ctx)).toContain("苯环结构（C");
  });

});

describe("chem:crystal", () => {
  it.each([
    // type, unit cell only, atoms, bonds: the textbook cells and their nearest-neighbour contacts.
    ["nacl", true, 27, 54],
    ["nacl", false, 64, 144],
    ["cscl", true, 9, 8],
    ["cscl", false, 35, 64],
    ["diamond", true, 18, 16],
    ["metal", true, 8, 12],
    ["metal", false, 27, 54],
    ["graphite", true, 12, 12],
    ["graphite", false, 48, 60],
  ] as const)("%s (unit cell only: %s) has %i atoms and %i bonds", (type, unitCellOnly, atoms, bonds) => {
    const lattice = buildLattice(type, unitCellOnly)!;
    expect(lattice.atoms).toHaveLength(atoms);
    expect(lattice.bonds).toHaveLength(bonds);
    const ctx = render("chem:crystal", { type, unitCellOnly });
    expect(arcs(ctx).filter((a) => a.op === "fill")).toHaveLength(atoms);
    expect(segments(ctx)).toHaveLength(lattice.bonds.length);
  });

  it("gives the NaCl cell 14 Cl⁻ and 13 Na⁺, each ion's neighbours all of the other kind", () => {
    const cell = buildLattice("nacl", true)!;
    expect(cell.atoms.filter((a) => a.label === "Cl⁻")).toHaveLength(14);
    expect(cell.atoms.filter((a) => a.label === "Na⁺")).toHaveLength(13);
    for (const [i, j] of cell.bonds) expect(cell.atoms[i].label).not.toBe(cell.atoms[j].label);
    // The centre Na⁺ has six Cl⁻ around it.
    const centre = cell.atoms.findIndex((a) => a.position.every((v) => v === 0));
    expect(cell.bonds.filter((b) => b.includes(centre))).toHaveLength(6);
  });

  it("gives every inner diamond atom four bonds, and Cs a bond to each corner", () => {
    const diamond = buildLattice("diamond", false)!;
    for (const inner of [14, 15, 16, 17]) expect(diamond.bonds.filter((b) => b.includes(inner))).toHaveLength(4);
    const cscl = buildLattice("cscl", true)!;
    expect(cscl.bonds.every((b) => b.includes(8))).toBe(true);
    expect(cscl.atoms.filter((a) => a.label === "Cl⁻")).toHaveLength(8);
  });

  it("builds graphite from flat honeycomb layers: every atom of a ring has two or three neighbours in its own layer, none in the other", () => {
    const graphite = buildLattice("graphite", false)!;
    const layerOf = (i: number) => Math.sign(graphite.atoms[i].position[2]);
    expect(new Set(graphite.atoms.map((a) => a.position[2])).size).toBe(2);
    for (const [i, j] of graphite.bonds) expect(layerOf(i)).toBe(layerOf(j));
    graphite.atoms.forEach((_, i) => expect([2, 3]).toContain(graphite.bonds.filter((b) => b.includes(i)).length));
    // Six-membered rings: the central ring of each layer has six atoms 1 from its centre.
    for (const z of new Set(graphite.atoms.map((a) => a.position[2]))) {
      const layer = graphite.atoms.filter((a) => a.position[2] === z);
      const [cx, cy] = [layer.reduce((s, a) => s + a.position[0], 0) / layer.length, layer.reduce((s, a) => s + a.position[1], 0) / layer.length];
      expect(layer.filter((a) => Math.abs(Math.hypot(a.position[0] - cx, a.position[1] - cy) - 1) < 1e-9)).toHaveLength(6);
    }
  });

  const types = ["nacl", "cscl", "diamond", "graphite", "metal"];
  it.each(types.flatMap((type) => [true, false].flatMap((unitCellOnly) => [[800, 600], [320, 240]].map(([w, h]) => [type, unitCellOnly, w, h] as const))))(
    "%s (unit cell only: %s) on %d × %d: no two lattice points at one screen point, every centre visible, inside the area",
    (type, unitCellOnly, width, height) => {
      const ctx = render("chem:crystal", { type, unitCellOnly, showLabels: true }, width, height);
      const balls = arcs(ctx).filter((a) => a.op === "fill");
      for (let i = 0; i < balls.length; i++) {
        for (let j = i + 1; j < balls.length; j++) {
          const apart = Math.hypot(balls[i].x - balls[j].x, balls[i].y - balls[j].y);
          // A later ball is drawn over an earlier one; it must leave the earlier one's centre showing.
          expect(apart, `${i}/${j}`).toBeGreaterThan(balls[j].r);
          expect(apart).toBeGreaterThanOrEqual(12);
        }
        expect(balls[i].x - balls[i].r).toBeGreaterThanOrEqual(0);
        expect(balls[i].x + balls[i].r).toBeLessThanOrEqual(width);
        expect(balls[i].y - balls[i].r).toBeGreaterThan(40);
        expect(balls[i].y + balls[i].r).toBeLessThanOrEqual(height);
      }
      // Labels sit on their own balls and do not run into each other.
      const labels = ctx.texts().filter((t) => t.color === "#ffffff").map((t) => placed(t));
      expect(labels).toHaveLength(balls.length);
      for (let i = 0; i < labels.length; i++)
        for (let j = i + 1; j < labels.length; j++) {
          const [a, b] = [labels[i], labels[j]];
          const overlap = a.x < b.rightX && b.x < a.rightX && Math.abs(a.middleY - b.middleY) < a.fontSize;
          expect(overlap, `${a.text} / ${b.text}`).toBe(false);
        }
    },
  );

  it("draws nearer atoms over farther ones", () => {
    const lattice = buildLattice("cscl", true)!;
    const ctx = render("chem:crystal", { type: "cscl", unitCellOnly: true });
    const depth = lattice.atoms.map((a) => viewPoint(a.position, lattice.view).depth);
    const drawn = arcs(ctx).filter((a) => a.op === "fill");
    const placedAt = placeAtoms(lattice, 800, 600).screen;
    const order = drawn.map((ball) => placedAt.findIndex(([x, y]) => Math.abs(x - ball.x) < 1e-6 && Math.abs(y - ball.y) < 1e-6));
    expect(order.map((i) => depth[i])).toEqual([...depth].sort((a, b) => a - b));
    expect(findText(ctx, "CsCl 型离子晶体")).toMatchObject({ centreX: 400, middleY: 30 });
  });

  it("says so for an unknown type", () => {
    expect(texts(render("chem:crystal", { type: "quartz" }))).toEqual(["（未识别晶体类型）"]);
  });
});

/** Filled polygons (liquid layers) as their y extent and widths at bottom and top. */
const layers = (ctx: RecordingContext, colour: string) =>
  ctx
    .paints("fill")
    .filter((p) => p.state.fillStyle === colour && p.path?.[0]?.op === "moveTo")
    .map((p) => {
      const points = p.path!.filter((c) => c.op === "moveTo" || c.op === "lineTo").map((c) => c.args);
      return { height: points[0][1] - points[2][1], bottomWidth: points[1][0] - points[0][0], topWidth: points[2][0] - points[3][0] };
    });

describe("chem:apparatus", () => {
  it("a beaker with levels 0.5 and 0.6 draws the first (80 px) and skips the second", () => {
    const ctx = render("chem:apparatus", {
      type: "beaker",
      substances: [
        { name: "水", color: "#3b82f6", level: 0.5 },
        { name: "油", color: "#ca8a04", level: 0.6 },
      ],
    });
    expect(layers(ctx, "#3b82f6")).toEqual([{ height: 80, bottomWidth: 136, topWidth: 136 }]);
    expect(layers(ctx, "#ca8a04")).toEqual([]);
    expect(findText(ctx, "水")).toMatchObject({ centreX: 400, middleY: 340 });
    expect(texts(ctx)).not.toContain("油");
  });

  it("a skipped layer lets the next one stand on the same base", () => {
    const ctx = render("chem:apparatus", { type: "tube", substances: [{ level: 0.5 }, { level: 0.9, color: "#ff0000" }, { level: 0.25, color: "#00ff00" }] });
    expect(layers(ctx, "#00ff00")).toEqual([{ height: 50, bottomWidth: 56, topWidth: 56 }]);
    expect(ctx.calls.filter((c) => c.op === "clip")).toHaveLength(1);
  });

  it("a flask layer of level 0.3 is 39 px tall, 140 px wide at its bottom and 107 px at its top", () => {
    const [layer] = layers(render("chem:apparatus", { type: "flask", substances: [{ color: "#ff0000" }] }), "#ff0000");
    expect(layer.height).toBeCloseTo(39);
    expect(layer.bottomWidth).toBeCloseTo(140);
    expect(layer.topWidth).toBeCloseTo(107);
  });

  it("distillation shows only the first substance, in the boiling flask", () => {
    const ctx = render("chem:apparatus", {
      type: "distillation",
      showFlow: true,
      substances: [
        { name: "甲", color: "#ff0000" },
        { name: "乙", color: "#00ff00" },
        { name: "丙", color: "#0000ff" },
      ],
    });
    expect(texts(ctx)).toEqual(expect.arrayContaining(["甲", "加热", "蒸气→冷凝", "蒸馏装置"]));
    expect(texts(ctx)).not.toContain("乙");
    expect(ctx.paints("fill").some((p) => p.state.fillStyle === "#00ff00")).toBe(false);
  });

  it("an unknown type draws only the title and the labels", () => {
    const ctx = render("chem:apparatus", { type: "retort", labels: ["甲", "乙"] });
    expect(ctx.paints()).toHaveLength(0);
    expect(findText(ctx, "乙")).toMatchObject({ rightX: 784, middleY: 82 });
    expect(findText(ctx, "实验装置")).toMatchObject({ centreX: 400, middleY: 24, bold: true });
  });

  it("filtration draws the funnel, the filter paper and the flask with its layers", () => {
    const ctx = render("chem:apparatus", { type: "filtration", substances: [{ name: "滤液", color: "#ff0000", level: 0.2 }] });
    expect(ctx.paints("fill").some((p) => p.state.fillStyle === "#fef3c7")).toBe(true);
    expect(layers(ctx, "#ff0000")[0].height).toBeCloseTo(26);
    expect(texts(ctx)).toContain("过滤装置");
  });
});

describe("chem:periodic", () => {
  const outlined = (ctx: RecordingContext) => rects(ctx).filter((r) => r.op === "stroke" && r.stroke === "#dc2626");

  it("outlines exactly the highlighted cells in red, 3 px wide", () => {
    const ctx = render("chem:periodic", { highlight: ["Na", "Cl", "Xx", "na"] });
    const cells = outlined(ctx);
    expect(cells).toHaveLength(2);
    expect(cells.every((c) => c.width === 3)).toBe(true);
    // Cells are 85 × 100; Na is column 1 and Cl column 7 of period 3.
    expect(cells.map((c) => [c.x, c.y])).toEqual([
      [63, 303],
      [573, 303],
    ]);
  });

  it("does not match a highlight given as text piece by piece", () => {
    expect(outlined(render("chem:periodic", { highlight: "NaCl" }))).toHaveLength(0);
  });

  it("puts He in the eighth column and leaves period 1 columns 2 to 7 empty", () => {
    const ctx = render("chem:periodic", {});
    const row1 = rects(ctx).filter((r) => r.op === "fill" && r.y === 103);
    expect(row1.map((r) => r.x)).toEqual([63, 63 + 7 * 85]);
    expect(findText(ctx, "ⅧA")).toMatchObject({ centreX: 60 + 7.5 * 85, middleY: 92 });
    expect(texts(ctx)).toEqual(expect.arrayContaining(["金属", "非金属", "类金属", "稀有气体", "元素周期表（主族片段）"]));
  });

  it("without categories fills every cell grey, writes the texts in ink and draws no legend", () => {
    const ctx = render("chem:periodic", { showCategories: false, showNumbers: false });
    const fills = rects(ctx).filter((r) => r.op === "fill");
    expect(fills).toHaveLength(26);
    expect(fills.every((r) => r.fill === "#e5e7eb")).toBe(true);
    expect(findText(ctx, "Kr")?.color).toBe("#1f2937");
    expect(texts(ctx)).not.toContain("金属");
    expect(texts(ctx)).not.toContain("36");
  });
});

/** The WCAG contrast of two #rrggbb colours. */
function contrast(a: string, b: string): number {
  const luminance = (hex: string) => {
    const [r, g, bl] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255).map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

describe("chem:periodic contrast", () => {
  it.each([true, false])("with categories %s, every element text reads on its cell (contrast at least 4.5)", (showCategories) => {
    const ctx = render("chem:periodic", { showCategories });
    let checked = 0;
    ctx.calls.forEach((call, index) => {
      if (call.op !== "fillText" || call.y === undefined || call.y < 100) return;
      const cell = ctx.calls.slice(0, index).filter((c) => c.op === "fill" && c.path?.[0]?.op === "rect").at(-1);
      // Only texts on a cell: the legend's names stand beside their swatches.
      const [x, y, w, h] = cell?.path?.[0].args ?? [];
      if (cell === undefined || !(call.x! >= x && call.x! <= x + w && call.y >= y && call.y <= y + h)) return;
      checked += 1;
      expect(contrast(String(cell.state.fillStyle), String(call.state.fillStyle)), call.text).toBeGreaterThanOrEqual(4.5);
    });
    expect(checked).toBeGreaterThanOrEqual(26 * 3);
  });
});

describe("chem:reaction", () => {
  /** The end point of every cubic curve of a colour. */
  const peaks = (ctx: RecordingContext, colour: string) =>
    ctx
      .paints("stroke")
      .filter((p) => p.state.strokeStyle === colour && p.path?.[1]?.op === "bezierCurveTo")
      .map((p) => p.path![1].args.slice(4));

  // 800 × 600: plot 650 × 480 from (90, 50).
  const yOf = (energy: number, lowest: number, span: number) => 50 + (1 - (energy - lowest) / span) * 480;

  it("the default exothermic profile peaks at 100 over levels 60 and 20, and the catalysed path at 82", () => {
    const ctx = render("chem:reaction", { showCatalyst: true, catalyst: "MnO2" });
    const [first] = peaks(ctx, "#dc2626");
    expect(first[0]).toBeCloseTo(415);
    expect(first[1]).toBeCloseTo(yOf(100, 10, 100));
    expect(peaks(ctx, "#7c3aed")[0][1]).toBeCloseTo(yOf(82, 10, 100));
    expect(texts(ctx)).toEqual(expect.arrayContaining(["放热反应能量曲线", "Ea（无催化剂）", "ΔH \u2212", "（MnO2路径）", "反应物", "产物"]));
    expect(findText(ctx, "ΔH \u2212")?.color).toBe("#16a34a");
  });

  it("an endothermic profile with only reactant and product energies takes the activation max(|R − P| + 30, 50)", () => {
    const ctx = render("chem:reaction", { type: "endothermic", energyValues: { reactant: 10, product: 70 }, reactants: ["A", "B"] });
    // Peak 70 + 90 = 160, lowest 0, span 170.
    expect(peaks(ctx, "#dc2626")[0][1]).toBeCloseTo(yOf(160, 0, 170));
    expect(texts(ctx)).toEqual(expect.arrayContaining(["吸热反应能量曲线", "Ea（活化能）", "ΔH +", "A + B"]));
  });

  it.each([
    ["lacks a product", { reactant: 10 }],
    ["gives a product with no number", { reactant: 10, product: "很低" }],
  ])("draws no curve and says what is missing when the energies %s", (_label, energyValues) => {
    const ctx = render("chem:reaction", { energyValues });
    expect(peaks(ctx, "#dc2626")).toHaveLength(0);
    expect(texts(ctx)).toEqual(["放热反应能量曲线", "反应进程 →", "能量 ↑", "（energyValues 的 reactant 与 product 须为数值，如 80 或 \"80 kJ\"）"]);
  });

  it.each([
    [80, 80],
    ["80 kJ", 80],
    ["80kJ/mol", 80],
    ["-92.4 kJ·mol⁻¹", -92.4],
    ["−30", -30],
    ["12.5", 12.5],
    ["80 J", undefined],
    ["约 80", undefined],
    [Number.NaN, undefined],
  ])("reads the energy %j as %s", (value, energy) => {
    expect(readEnergy(value)).toBe(energy);
  });

  it("draws energies given as texts with units the same as numbers", () => {
    const asText = render("chem:reaction", { energyValues: { reactant: "60 kJ", product: "20 kJ", activation: "40 kJ" } });
    const asNumbers = render("chem:reaction", { energyValues: { reactant: 60, product: 20, activation: 40 } });
    expect(peaks(asText, "#dc2626")).toEqual(peaks(asNumbers, "#dc2626"));
    expect(peaks(asText, "#dc2626")).toHaveLength(2);
  });
});

const SAMPLES: [string, unknown][] = [
  ["chem:molecule", { style: "lewis", ...WATER, showLonePairs: true }],
  ["chem:molecule", { style: "ballstick", ...WATER }],
  ["chem:molecule", { style: "spacefill", ...WATER }],
  ["chem:formula", { reactants: [{ formula: "2Na^{+}", label: "aq" }], products: [{ formula: "Cl^{-}" }], conditions: "点燃", catalyst: "Pt", balanced: true }],
  ["chem:structure", { type: "skeleton", carbonChain: 5, branches: [{ position: 2, group: "CH_3" }], showHydrogens: true, formula: "C_6H_{14}" }],
  ["chem:structure", { type: "isomer", carbonChain: 5 }],
  ["chem:crystal", { type: "cscl", unitCellOnly: false, showBonds: true, showLabels: true }],
  ["chem:apparatus", { type: "distillation", substances: [{ name: "水", color: "#3b82f6", level: 0.3 }], labels: ["甲"], showFlow: true }],
  ["chem:apparatus", { type: "filtration", substances: [{ name: "水", color: "#3b82f6", level: 0.3 }] }],
  ["chem:periodic", { highlight: ["Na"], showCategories: true, showNumbers: true, title: "表" }],
  ["chem:reaction", { type: "endothermic", reactants: ["A"], products: ["B"], showCatalyst: true, catalyst: "Pt", energyValues: { reactant: 1, product: 2, activation: 3 } }],
];

/** The notices the chemistry kinds draw: the one for a failure they caught, then those for configs with nothing to show. */
const FAILED = "（图形绘制出错）";
const NOTICES = [FAILED, "（未提供原子数据）", "（未提供反应物或产物）", "（未识别晶体类型）"];
/** The variants that draw a kind's notice for a config with nothing to show; no variant may draw the failure notice. */
const NOTICED: Record<string, Record<string, string[]>> = {
  "chem:molecule": {
    "（未提供原子数据）": [
      ...WHOLE_CONFIG_LABELS,
      ...variantLabels("atoms", ["null", "false", "zero", "negative", "NaN", "Infinity", "huge number", "tiny number", "text", "empty text", "object", "empty list"]),
    ],
  },
  "chem:formula": { "（未提供反应物或产物）": [...WHOLE_CONFIG_LABELS] },
  "chem:crystal": { "（未识别晶体类型）": variantLabels("type", ["zero", "negative", "huge number", "tiny number", "text", "empty text"]) },
};

describe("chemistry kinds under hostile configs", () => {
  it.each(SAMPLES)("%s draws its sample without a notice, and says which hostile variants draw which notice", (kind, sample) => {
    expect(noticeDrawn(render(kind, sample), NOTICES)).toBeUndefined();
    expect(hostileSweep(kind, sample, NOTICES)).toEqual({ problems: [], notices: NOTICED[kind] ?? {} });
    expect(renderProblem({ kind, config: sample }, { width: 0, height: 0 })).toBeUndefined();
  });

  it("keeps a failure inside the canvas", () => {
    const hostile = { atoms: [{ element: "O" }], get bonds() { throw new Error("boom"); } };
    const ctx = render("chem:molecule", hostile);
    expect(texts(ctx)).toContain(FAILED);
  });
});
