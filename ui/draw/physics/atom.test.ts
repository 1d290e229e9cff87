import { describe, expect, it } from "vitest";
import { hostileSweep, noticeDrawn, renderProblem } from "../engine/testing/renderRecorded";
import type { RecordingContext } from "../engine/testing/recordingContext";
import { shellCountFor } from "./atom";
import { arcs, findText, overlappingTexts, paintsIn, pathPoints, placed, render, texts, textsOutside } from "../engine/testing/readers";

const [CX, CY] = [400, 300];
const atom = (config: object) => render("physics:atom", config);
const ERROR = "原子物理渲染出错";

/** Filled dots of a radius and colour, as centres. */
const dots = (ctx: RecordingContext, r: number, colour: string) =>
  arcs(ctx).filter((arc) => arc.r === r && arc.paint.op === "fill" && arc.paint.state.fillStyle === colour).map((arc) => [arc.x, arc.y]);

/** The electrons on each dashed shell, innermost first, as [shell radius, electrons on it]. */
function shells(ctx: RecordingContext): [number, [number, number][]][] {
  const radii = arcs(ctx)
    .filter((arc) => arc.paint.op === "stroke" && arc.paint.state.strokeStyle === "#6b7280" && arc.paint.state.lineDash.length > 0)
    .map((arc) => arc.r);
  const electrons = dots(ctx, 4, "#2563eb").filter(([x, y]) => Math.hypot(x - CX, y - CY) > 1 && !(x === 40 && y === 560));
  return radii.map((r) => [r, electrons.filter(([x, y]) => Math.abs(Math.hypot(x - CX, y - CY) - r) < 1e-6) as [number, number][]]);
}

describe("physics:atom Bohr model", () => {
  // Ground-state electrons per shell for Z = 1 … 36, as a chemistry textbook lists them.
  const GROUND_STATES = [
    "1", "2", "2-1", "2-2", "2-3", "2-4", "2-5", "2-6", "2-7", "2-8",
    "2-8-1", "2-8-2", "2-8-3", "2-8-4", "2-8-5", "2-8-6", "2-8-7", "2-8-8",
    "2-8-8-1", "2-8-8-2", "2-8-9-2", "2-8-10-2", "2-8-11-2", "2-8-13-1", "2-8-13-2", "2-8-14-2", "2-8-15-2", "2-8-16-2", "2-8-18-1", "2-8-18-2",
    "2-8-18-3", "2-8-18-4", "2-8-18-5", "2-8-18-6", "2-8-18-7", "2-8-18-8",
  ];
  it.each(GROUND_STATES.map((shellsText, i) => [i + 1, shellsText]))("puts the electrons of Z = %d on its shells as %s", (z, expected) => {
    const ctx = atom({ atomicNumber: z });
    expect(shells(ctx).map(([, electrons]) => electrons.length).join("-")).toBe(expected);
    expect(texts(ctx)).toContain(`电子排布 ${expected}`);
  });

  it.each([
    ["H", { element: "H" }, [1], "玻尔模型: 氢 (H)"],
    ["Na", { element: "Na" }, [2, 8, 1], "玻尔模型: 钠 (Na)"],
    ["K", { element: "K" }, [2, 8, 8, 1], "玻尔模型: 钾 (K)"],
    ["Na by its Chinese name with Z as text", { element: "钠", atomicNumber: "11" }, [2, 8, 1], "玻尔模型: 钠 (Na)"],
    ["Ca written in lower case", { element: "ca" }, [2, 8, 8, 2], "玻尔模型: 钙 (Ca)"],
    ["Z alone", { atomicNumber: 17 }, [2, 8, 7], "玻尔模型: 氯 (Cl)"],
    ["Na with two orbits", { element: "Na", orbits: 2 }, [2, 8], "玻尔模型: 钠 (Na)"],
    ["an element missing from the table", { element: "Xx" }, [1], "玻尔模型: Xx (Xx)"],
    ["Z = 0", { element: "Xx", atomicNumber: 0 }, [0], "玻尔模型: Xx (Xx)"],
  ])("fills the shells of %s", (_label, config, counts, title) => {
    const ctx = atom(config);
    expect(shells(ctx).map(([, electrons]) => electrons.length)).toEqual(counts);
    expect(findText(ctx, title)).toMatchObject({ fontSize: 16, color: "#1f2937" });
  });

  it("says when an element is unknown and no atomic number is given", () => {
    expect(texts(atom({ element: "Xx" })).some((t) => t.includes("未知元素") && t.includes("Xx"))).toBe(true);
    expect(texts(atom({ element: "Xx", atomicNumber: 3 })).some((t) => t.includes("未知元素"))).toBe(false);
  });

  it.each([{ element: "Na" }, { element: "Fe" }, { element: "Kr" }, { element: "U" }])("keeps the labels of %j apart and inside the canvas", (config) => {
    const ctx = atom(config);
    expect(overlappingTexts(ctx)).toEqual([]);
    expect(textsOutside(ctx, 800, 600)).toEqual([]);
  });

  it("spaces the shells 34 px apart outside the nucleus and starts each shell at the top, clockwise", () => {
    const ctx = atom({ element: "Na" });
    const nucleus = 18 + 0.5 * 11;
    const found = shells(ctx);
    expect(found.map(([r]) => r)).toEqual([nucleus + 26, nucleus + 60, nucleus + 94]);
    const [r2, second] = found[1];
    expect(second[0][0]).toBeCloseTo(CX, 6);
    expect(second[0][1]).toBeCloseTo(CY - r2, 6);
    expect(second[2][0]).toBeCloseTo(CX + r2, 6);
    expect(second[2][1]).toBeCloseTo(CY, 6);
    expect(findText(ctx, "n=3")?.x).toBeGreaterThan(CX + nucleus + 94);
    expect(findText(ctx, "Z=11, A=23")).toMatchObject({ x: 24, y: 48, fontSize: 12 });
  });

  it("draws the transition arrow at 45° from shell 1 to shell 2, and none with one shell", () => {
    const ctx = atom({ element: "Li" });
    const r1 = 18 + 1.5 + 26;
    const arrow = paintsIn(ctx, "stroke", "#16a34a")[0];
    const [start, end] = pathPoints(arrow);
    const diagonal = Math.SQRT1_2;
    expect(start[0]).toBeCloseTo(CX + r1 * diagonal, 6);
    expect(start[1]).toBeCloseTo(CY + r1 * diagonal, 6);
    expect(end[0] - start[0]).toBeCloseTo(end[1] - start[1], 6);
    expect(arrow.state.lineDash.length).toBeGreaterThan(0);
    expect(findText(ctx, "跃迁")?.x).toBeCloseTo(start[0] + 12, 6);
    expect(paintsIn(atom({ element: "H" }), "stroke", "#16a34a")).toHaveLength(0);
  });

  it("shows at most eight protons and eight neutrons, neutrons in their own colour, and prints the exact counts in the legend", () => {
    const ctx = atom({ element: "Au" });
    const protons = dots(ctx, 2.5, "#dc2626");
    const neutrons = dots(ctx, 2.5, "#6b7280");
    expect([protons.length, neutrons.length]).toEqual([8, 8]);
    const radius = 18 + 10;
    const [x1, y1] = protons[1];
    expect(Math.hypot(x1 - CX, y1 - CY)).toBeCloseTo(Math.sqrt(1 / 16) * (radius - 5), 6);
    expect(Math.atan2(y1 - CY, x1 - CX)).toBeCloseTo(Math.PI * (3 - Math.sqrt(5)), 6);
    for (const [x, y] of [...protons, ...neutrons]) expect(Math.hypot(x - CX, y - CY)).toBeLessThanOrEqual(radius - 5);
    expect(texts(ctx)).toEqual(expect.arrayContaining(["质子 79", "中子 118", "电子 79", "Z=79, A=197"]));
    expect(findText(ctx, "中子 118")?.color).toBe("#6b7280");
    expect(dots(ctx, 4, "#6b7280")).toHaveLength(1);
    const helium = atom({ element: "He", massNumber: 3 });
    expect([dots(helium, 2.5, "#dc2626").length, dots(helium, 2.5, "#6b7280").length]).toEqual([2, 1]);
    expect(texts(helium)).toContain("中子 1");
  });

  it("leaves every label out without showLabels", () => {
    expect(texts(atom({ element: "Na", showLabels: false }))).toEqual(["玻尔模型: 钠 (Na)"]);
  });
});

describe("physics:atom mass numbers", () => {
  it.each([
    ["the default Bohr model is hydrogen-1, without neutrons", {}, ["Z=1, A=1", "质子 1", "中子 0"]],
    ["carbon-12", { element: "C" }, ["Z=6, A=12", "中子 6"]],
    ["a configured mass number is drawn as given", { element: "C", massNumber: 14 }, ["Z=6, A=14", "中子 8"]],
    ["an atomic number the table holds takes its isotope", { element: "Xx", atomicNumber: 26 }, ["Z=26, A=56"]],
    ["an atomic number the table lacks takes 2·Z", { atomicNumber: 50 }, ["Z=50, A=100"]],
    ["the default decay is uranium-238 into thorium-234", { scene: "decay" }, ["Z=92, A=238", "Z=90, A=234", "铀-238", "钍-234"]],
    ["a configured parent isotope decays as given", { scene: "decay", massNumber: 235 }, ["Z=92, A=235", "Z=90, A=231"]],
  ])("%s", (_label, config, shown) => {
    expect(texts(atom(config))).toEqual(expect.arrayContaining(shown));
  });
});

describe("physics:atom shell count", () => {
  it.each([
    [-3, 1],
    [0, 1],
    [2, 1],
    [3, 2],
    [10, 2],
    [11, 3],
    [19, 4],
    [29, 4],
    [36, 4],
    [37, 5],
    [92, 7],
    [1e9, 7],
  ])("Z = %s takes %s shells", (z, count) => {
    expect(shellCountFor(z)).toBe(count);
  });
});

describe("physics:atom decay daughters", () => {
  // α takes 2 protons and 2 neutrons away, β⁻ turns a neutron into a proton, γ changes neither.
  it.each([
    ["U", 238, "alpha", "Th", "钍-234"],
    ["Th", 234, "beta", "Pa", "镤-234"],
    ["Ra", 226, "alpha", "Rn", "氡-222"],
    ["Po", 210, "alpha", "Pb", "铅-206"],
    ["C", 14, "beta", "N", "氮-14"],
    ["Co", 60, "beta", "Ni", "镍-60"],
    ["Na", 24, "beta", "Mg", "镁-24"],
  ])("%s-%d in %s decay gives %s (%s)", (element, massNumber, decayType, daughter, nuclide) => {
    const ctx = atom({ scene: "decay", element, massNumber, decayType });
    const drawn = ctx.texts().filter((t) => t.color === "#16a34a").map((t) => t.text);
    expect(drawn).toContain(daughter);
    expect(drawn).toContain(nuclide);
  });
});

describe("physics:atom decays", () => {
  const W = 800;
  it.each([
    ["U alpha", { element: "U" }, "Th", "Z=90, A=234", "α衰变", "α (He-4)", "#dc2626", "铀(U) 衰变"],
    ["Na beta", { element: "Na", decayType: "beta" }, "Mg", "Z=12, A=23", "β衰变", "β (e⁻)", "#2563eb", "钠(Na) 衰变"],
    ["C gamma", { element: "C", decayType: "gamma" }, "C", "Z=6, A=12", "γ衰变", "γ", "#9333ea", "碳(C) 衰变"],
    ["another type", { element: "Pb", decayType: "fission" }, "Pb", "Z=82, A=208", "衰变", "γ", "#9333ea", "铅(Pb) 衰变"],
    ["an element missing from the table", { element: "Xx" }, "Th", "Z=90, A=234", "α衰变", "α (He-4)", "#dc2626", "Xx(Xx) 衰变"],
  ])("%s: daughter, particle, name and colour", (_label, extra, daughter, counts, name, particle, colour, title) => {
    const ctx = atom({ scene: "decay", ...extra });
    // The parent's texts come first; for gamma the daughter's are the same texts.
    const last = (text: string) => placed(ctx.texts().filter((t) => t.text === text).at(-1));
    const shown = last(daughter);
    expect(shown).toMatchObject({ color: "#16a34a", fontSize: 16 });
    expect(shown?.centreX).toBeCloseTo(0.72 * W, 6);
    expect(shown?.middleY).toBeCloseTo(CY - 4, 6);
    expect(last(counts)?.centreX).toBeCloseTo(0.72 * W, 6);
    expect(findText(ctx, name)).toMatchObject({ color: colour, fontSize: 14, y: CY + 50 });
    expect(ctx.texts().filter((t) => t.text === particle).at(-1)?.y).toBe(CY - 68);
    expect(findText(ctx, title)).toMatchObject({ x: 24, y: 24 });
    const reaction = paintsIn(ctx, "stroke", colour).find((p) => p.state.lineWidth === 2.5);
    expect(reaction && pathPoints(reaction).slice(0, 2)).toEqual([
      [0.28 * W + 32, CY],
      [0.72 * W - 28 - 10, CY],
    ]);
  });

  it("draws the alpha particle as a ring, the beta one as a dot and gamma as a 60 px wave above the arrow", () => {
    const [ex, ey] = [W / 2, CY - 50];
    const alpha = atom({ scene: "decay" });
    expect(arcs(alpha).some((arc) => arc.x === ex && arc.y === ey && arc.r === 12)).toBe(true);
    expect(dots(atom({ scene: "decay", element: "Na", decayType: "beta" }), 6, "#2563eb")).toEqual([[ex, ey]]);
    const wave = paintsIn(atom({ scene: "decay", decayType: "gamma" }), "stroke", "#9333ea").find((p) => p.state.lineWidth === 2);
    const points = wave ? pathPoints(wave) : [];
    expect(points).toHaveLength(31);
    expect(points[0]).toEqual([ex - 30, ey]);
    expect(points[30][0]).toBe(ex + 30);
    expect(points[3][1]).toBeCloseTo(ey + 6 * Math.sin(3), 6);
    const emission = paintsIn(alpha, "stroke", "#dc2626").find((p) => p.state.lineWidth === 1.5 && p.state.lineDash.length > 0);
    expect(emission && pathPoints(emission)[0]).toEqual([0.28 * W, CY - 28]);
  });
});

describe("physics:atom with untrusted configs", () => {
  it("shows its error text when drawing fails", () => {
    const failing = { scene: "decay", get element(): string { throw new Error("broken row"); } };
    expect(findText(atom(failing), "原子物理渲染出错")).toMatchObject({ color: "#dc2626", fontSize: 16 });
    expect(atom(failing).texts().find((t) => t.text === "原子物理渲染出错")).toMatchObject({ x: 340, y: 300 });
  });

  // The renderer catches its own failures and draws its error text, so the sweep looks for that text: no variant may need it.
  it.each(["bohr", "decay"])("draws the %s scene and every hostile variant of it without its error text", (scene) => {
    const sample = { scene, element: "Na", atomicNumber: 11, massNumber: 23, orbits: 3, decayType: "beta", showLabels: true };
    expect(noticeDrawn(atom(sample), [ERROR])).toBeUndefined();
    expect(hostileSweep("physics:atom", sample, [ERROR])).toEqual({ problems: [], notices: {} });
  });

  it.each([
    ["huge shell counts", { atomicNumber: 1e12, orbits: 1e12 }],
    ["fractional numbers", { atomicNumber: 2.5, massNumber: 7.5 }],
  ])("draws %s safely, without its error text", (_label, config) => {
    expect(renderProblem({ kind: "physics:atom", config })).toBeUndefined();
    expect(noticeDrawn(atom(config), [ERROR])).toBeUndefined();
  });
});
