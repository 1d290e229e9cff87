import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import { findText, paintsIn, placed, render, texts } from "../engine/testing/readers";
import type { RecordingContext } from "../engine/testing/recordingContext";
import { aminoAcidOf, fitSequence } from "./molecular";

const molecular = (config: unknown, width?: number, height?: number) => render("bio:molecular", config, width, height);
const aminoAcids = (ctx: RecordingContext) => ctx.texts().filter((t) => t.color === "#7c3aed" && t.fontSize === 9).map((t) => t.text);
const circlesOf = (ctx: RecordingContext, colour: string) =>
  ctx.paints("stroke").filter((p) => p.state.strokeStyle === colour && p.path?.[0].op === "arc").map((p) => p.path?.[0].args ?? []);
const BASES = ["#f59e0b", "#dc2626", "#16a34a", "#2563eb", "#9333ea", "#1f2937"];
const baseTexts = (ctx: RecordingContext, fontSize: number) => ctx.texts().filter((t) => t.text.length === 1 && t.fontSize === fontSize && BASES.includes(t.color as string));

describe("bio:molecular DNA double helix", () => {
  // 800 × 600: y_c = 295, a = 40, v = 680 / 12.
  const [yc, a, v] = [295, 40, 680 / 12];

  it("draws 12 base pairs over two turns, each complement in its own base colour on the other strand", () => {
    const ctx = molecular({});
    const strands = ctx.paints("stroke").filter((p) => p.state.lineWidth === 2.5);
    expect(strands.map((p) => p.state.strokeStyle)).toEqual(["#2563eb", "#dc2626"]);
    const plus = strands[0].path ?? [];
    expect(plus).toHaveLength(13);
    // Two full turns: the + strand crosses the centre line every three bases, and runs below it over the first three.
    const third = yc + a * Math.sin(Math.PI / 3);
    for (const [i, y] of [[0, yc], [1, third], [2, third], [3, yc], [6, yc], [7, third], [9, yc], [12, yc]]) {
      expect(plus[i].args[0]).toBeCloseTo(60 + i * v, 6);
      expect(plus[i].args[1]).toBeCloseTo(y, 6);
    }
    // Each base sits 10 px above its strand point when that lies above the centre line, else 14 px below it.
    const strandY = (i: number, sign: number) => yc + sign * a * Math.sin((4 * Math.PI * (i + 0.5)) / 12);
    const labelY = (y: number) => (y < yc ? y - 10 : y + 14);
    const pairs = baseTexts(ctx, 11).map((t) => placed(t));
    const sequence = "ATGCGATTAAGC";
    const complement = { A: "T", T: "A", G: "C", C: "G" } as Record<string, string>;
    expect(pairs).toHaveLength(24);
    for (let i = 0; i < 12; i++) {
      const here = pairs.filter((t) => Math.abs(t.centreX - (60 + (i + 0.5) * v)) < 1e-6);
      expect(here).toHaveLength(2);
      for (const t of here) expect(t.color).toBe({ A: "#f59e0b", T: "#dc2626", G: "#16a34a", C: "#2563eb" }[t.text]);
      // The + strand's base stands by the + strand, its partner by the − strand.
      const own = here.find((t) => Math.abs(t.middleY - labelY(strandY(i, 1))) < 1e-6);
      const partner = here.find((t) => Math.abs(t.middleY - labelY(strandY(i, -1))) < 1e-6);
      expect([own?.text, partner?.text]).toEqual([sequence[i], complement[sequence[i]]]);
    }
    const dotted = ctx.paints("stroke").filter((p) => p.state.strokeStyle === "#6b7280");
    expect(dotted).toHaveLength(12);
    expect(dotted.every((p) => p.state.lineDash.length > 0 && p.state.lineWidth === 1)).toBe(true);
    expect(texts(ctx)).toEqual(expect.arrayContaining(["DNA 双螺旋结构", "A-T (氢键)   G-C (氢键)"]));
  });

  it("labels the antiparallel ends: the blue strand 5′ on the left and 3′ on the right, the red one the other way", () => {
    const ctx = molecular({});
    const ends = ctx.texts().filter((t) => t.text === "5′" || t.text === "3′").map((t) => [t.text, t.x < 400 ? "left" : "right", t.color]);
    expect(ends.sort()).toEqual(
      [
        ["5′", "left", "#2563eb"],
        ["3′", "right", "#2563eb"],
        ["3′", "left", "#dc2626"],
        ["5′", "right", "#dc2626"],
      ].sort(),
    );
  });

  it.each([
    ["12 bases", "ATGCGATTAAGC", 800, 600],
    ["a long sequence", "ATGC".repeat(40), 800, 600],
    ["a long elided sequence", "GATTACA".repeat(100), 600, 400],
  ])("never puts the two bases of a pair on one spot, even where the strands cross (%s)", (_label, sequence, width, height) => {
    const ctx = molecular({ sequence }, width, height);
    const letters = baseTexts(ctx, 11).map((t) => placed(t));
    expect(letters.length).toBeGreaterThan(0);
    for (let i = 0; i < letters.length; i++)
      for (let j = i + 1; j < letters.length; j++) {
        const [a, b] = [letters[i], letters[j]];
        const overlap = Math.abs(a.centreX - b.centreX) < 7 && Math.abs(a.middleY - b.middleY) < 11;
        expect(overlap, `${a.text}@${a.centreX.toFixed(1)},${a.middleY.toFixed(1)} / ${b.text}`).toBe(false);
      }
  });

  it("gives a U, and anything the sequence loses when cleaned, no partner but ?", () => {
    const ctx = molecular({ sequence: "a-u x g" });
    // Pair by pair (left to right), the two letters of each in either order.
    const letters = baseTexts(ctx, 11).map((t) => placed(t));
    const columns = [...new Set(letters.map((t) => t.centreX))].sort((a, b) => a - b);
    expect(columns.map((x) => letters.filter((t) => t.centreX === x).map((t) => `${t.text}${t.color}`).sort())).toEqual([
      ["A#f59e0b", "T#dc2626"],
      ["?#1f2937", "U#9333ea"],
      ["C#2563eb", "G#16a34a"],
    ]);
  });

  it("shades the highlighted bases and leaves the legend and strand ends out without labels", () => {
    const ctx = molecular({ highlightRegion: [2, 5], showLabels: false });
    const band = paintsIn(ctx, "fill", "#fde68a").map((p) => p.path?.[0].args.map((n) => +n.toFixed(6)));
    expect(band).toEqual([[60 + 2 * v, yc - a - 20, 3 * v, 2 * a + 40].map((n) => +n.toFixed(6))]);
    expect(texts(ctx).filter((t) => t.length > 1)).toEqual(["DNA 双螺旋结构"]);
  });
});

describe("bio:molecular transcription", () => {
  // 800 × 600: f = 170, DNA row y1 = 135, mRNA row y2 = 335, protein row y3 = 535.
  const [y1, y2, y3] = [135, 335, 535];

  it("transcribes 12 bases into an mRNA row with U and four amino acids, each under the middle base of its codon", () => {
    const ctx = molecular({ type: "transcription" });
    const s = 680 / 12;
    const dna = baseTexts(ctx, 12).map((t) => placed(t));
    expect(dna.filter((t) => Math.abs(t.middleY - (y1 - 10)) < 1e-6).map((t) => t.text).join("")).toBe("ATGCGATTAAGC");
    expect(dna.filter((t) => Math.abs(t.middleY - (y1 + 10)) < 1e-6).map((t) => t.text).join("")).toBe("TACGCTAATTCG");
    const mrna = baseTexts(ctx, 13).map((t) => placed(t));
    expect(mrna.map((t) => t.text).join("")).toBe("AUGCGAUUAAGC");
    expect(mrna.every((t) => Math.abs(t.middleY - y2) < 1e-6)).toBe(true);
    mrna.forEach((t, i) => expect(t.centreX).toBeCloseTo(60 + (i + 0.5) * s, 6));
    expect(aminoAcids(ctx)).toEqual(["Met", "Arg", "Leu", "Ser"]);
    const circles = circlesOf(ctx, "#7c3aed");
    expect(circles).toHaveLength(4);
    circles.forEach(([x, y, r], k) => {
      expect(x).toBeCloseTo(mrna[3 * k + 1].centreX, 6);
      expect([y, r]).toEqual([y3, 14]);
    });
    expect(ctx.texts().filter((t) => t.fontSize === 9 && t.color === "#1f2937").map((t) => t.text)).toEqual(["AUG", "CGA", "UUA", "AGC"]);
    const arrows = ctx.paints("stroke").filter((p) => p.state.strokeStyle === "#ea580c");
    expect(arrows.map((p) => p.path?.map((c) => c.args[1]))).toEqual([
      [y1 + 22, y2 - 22 - 10],
      [y2 + 22, y3 - 22 - 10],
    ]);
    expect(texts(ctx)).toEqual(expect.arrayContaining(["DNA", "mRNA", "转录", "翻译", "蛋白质 (氨基酸链)", "转录 (中心法则: DNA → RNA → 蛋白质)"]));
  });

  it("forms no codon from the two bases left over of 14, and draws no protein row without a codon", () => {
    expect(aminoAcids(molecular({ type: "transcription", sequence: "ATGCGATTAAGCGG" }))).toHaveLength(4);
    const short = molecular({ type: "transcription", sequence: "AT" });
    expect(circlesOf(short, "#7c3aed")).toHaveLength(0);
    expect(texts(short)).not.toContain("蛋白质 (氨基酸链)");
  });
});

describe("bio:molecular translation", () => {
  it("translates AUGGGCUUUAAG into Met, Gly, Phe and Lys with bracketed codons", () => {
    const ctx = molecular({ type: "translation" });
    expect(aminoAcids(ctx)).toEqual(["Met", "Gly", "Phe", "Lys"]);
    const m = 680 / 4;
    const letters = baseTexts(ctx, 13).map((t) => placed(t));
    expect(letters.map((t) => t.text).join("")).toBe("AUGGGCUUUAAG");
    expect(letters.slice(3, 6).map((t) => +t.centreX.toFixed(6))).toEqual([-18, 0, 18].map((d) => +(60 + 1.5 * m + d).toFixed(6)));
    const brackets = ctx.paints("stroke").filter((p) => p.state.strokeStyle === "#16a34a" && p.state.lineWidth === 1.5);
    expect(brackets[0].path?.map((c) => c.args)).toEqual([
      [60 + 0.5 * m - 26, 100],
      [60 + 0.5 * m - 26, 104],
      [60 + 0.5 * m + 26, 104],
      [60 + 0.5 * m + 26, 100],
    ]);
    const circles = circlesOf(ctx, "#7c3aed");
    expect(circles.map(([x, y]) => [+x.toFixed(6), y])).toEqual([0, 1, 2, 3].map((k) => [+(60 + (k + 0.5) * m).toFixed(6), 190]));
    const chain = ctx.paints("stroke").filter((p) => p.state.strokeStyle === "#7c3aed" && p.path?.[0].op === "moveTo");
    const x = (k: number) => +(60 + (k + 0.5) * m).toFixed(6);
    expect(chain.map((p) => p.path?.map((c) => [+c.args[0].toFixed(6), c.args[1]]))).toEqual([
      [[x(0), 190], [x(3), 190]],
      ...[0, 1, 2].map((k) => [[+(x(k) + 14).toFixed(6), 190], [+(x(k + 1) - 14).toFixed(6), 190]]),
    ]);
    expect(findText(ctx, "AUG")?.middleY).toBeCloseTo(216, 6);
    expect(texts(ctx)).toEqual(expect.arrayContaining(["mRNA (密码子)", "翻译 (核糖体)", "翻译 (mRNA → 蛋白质)", "每 3 个碱基 (密码子) 编码 1 个氨基酸"]));
  });

  it("reads T as U, ends the chain at a stop codon without a residue for it, and shades highlighted codons", () => {
    const ctx = molecular({ type: "translation", sequence: "atg tgg taa", highlightRegion: [1, 2] });
    expect(aminoAcids(ctx)).toEqual(["Met", "Trp"]);
    expect(circlesOf(ctx, "#7c3aed")).toHaveLength(2);
    expect(texts(ctx)).toContain("终止");
    const m = 680 / 3;
    expect(paintsIn(ctx, "fill", "#fde68a").map((p) => p.path?.[0].args)).toEqual([[60 + m, 74, m, 32]]);
  });

  it.each([
    ["a stop in the middle", "AUGUUUUAGGGCAAA", ["Met", "Phe"]],
    ["a stop first", "UGAAUGUUU", []],
    ["no stop", "AUGGGCUUU", ["Met", "Gly", "Phe"]],
  ])("translates up to the first stop codon only: %s", (_label, sequence, residues) => {
    const ctx = molecular({ type: "translation", sequence });
    expect(aminoAcids(ctx)).toEqual(residues);
    expect(aminoAcids(ctx)).not.toContain("Stop");
  });

  it("leaves out the codons under the chain and the footnote without labels", () => {
    const ctx = molecular({ type: "translation", showLabels: false });
    expect(texts(ctx)).not.toContain("AUG");
    expect(texts(ctx)).not.toContain("每 3 个碱基 (密码子) 编码 1 个氨基酸");
  });

  it.each([
    ["UUU", "Phe"],
    ["UUA", "Leu"],
    ["AUA", "Ile"],
    ["AUG", "Met"],
    ["UGG", "Trp"],
    ["UGA", "Stop"],
    ["UAG", "Stop"],
    ["UAA", "Stop"],
    ["AGA", "Arg"],
    ["AGU", "Ser"],
    ["CAU", "His"],
    ["CAA", "Gln"],
    ["GAC", "Asp"],
    ["GAG", "Glu"],
    ["AAC", "Asn"],
    ["UGC", "Cys"],
    ["GCG", "Ala"],
    ["CCC", "Pro"],
    ["ACG", "Thr"],
    ["UAU", "Tyr"],
    ["GUC", "Val"],
    ["GGA", "Gly"],
    ["ATG", "?"],
    ["AU", "?"],
  ])("codon %s codes for %s", (codon, name) => {
    expect(aminoAcidOf(codon)).toBe(name);
  });

  it("keeps only the letters of bases, upper-cased", () => {
    expect(fitSequence(" 5'-atg cXu-3'\n", 10)).toEqual({ bases: "ATGCU", slots: 5, elided: false });
  });
});

describe("bio:molecular long sequences", () => {
  const long = (length: number) => "ATGC".repeat(Math.ceil(length / 4)).slice(0, length);
  /** The letters of every row of bases, grouped by row (y) and font, each row left to right. */
  const baseRows = (ctx: RecordingContext) => {
    const rows = new Map<string, number[]>();
    for (const t of ctx.texts()) {
      if (t.text.length !== 1 || !BASES.includes(t.color as string) || t.fontSize < 11) continue;
      const key = `${t.y}/${t.fontSize}`;
      rows.set(key, [...(rows.get(key) ?? []), placed(t).centreX]);
    }
    return [...rows.values()];
  };

  it.each([
    ["dna", 1],
    ["transcription", 2],
    ["translation", 1],
  ])("a %s of 2,000 letters draws legible rows of letters, the rest elided with one marker per row", (type, markers) => {
    const ctx = molecular({ type, sequence: long(2000) });
    const rows = baseRows(ctx);
    expect(rows.length).toBeGreaterThan(0);
    for (const row of rows) {
      const sorted = [...row].sort((x, y) => x - y);
      // Translation writes a codon's letters 18 px apart; every other row gives each letter at least 14 px.
      sorted.slice(1).forEach((x, i) => expect(x - sorted[i]).toBeGreaterThanOrEqual(type === "translation" ? 18 - 1e-6 : 14 - 1e-6));
      expect(Math.max(...sorted)).toBeLessThanOrEqual(740);
    }
    // The helix's two strands share one marker on the centre line; transcription marks its DNA and mRNA rows.
    expect(texts(ctx).filter((t) => t === "…")).toHaveLength(markers);
  });

  it.each(["dna", "transcription", "translation"])("a %s draws the same for 2,000 and 200,000 letters, so its work does not grow with the length", (type) => {
    const calls = (length: number) => molecular({ type, sequence: long(length) }).log.length;
    expect(calls(200_000)).toBe(calls(2000));
  });

  it.each([
    ["as many bases as fit", 68, 1, 68, { slots: 68, elided: false, shown: 68 }],
    ["one base more", 69, 1, 68, { slots: 68, elided: true, shown: 67 }],
    ["as many codons as fit, with two bases left over", 3 * 11 + 2, 3, 11, { slots: 11, elided: false, shown: 35 }],
    ["one codon more", 3 * 12, 3, 11, { slots: 11, elided: true, shown: 30 }],
  ])("fits %s", (_label, length, unit, capacity, { slots, elided, shown }) => {
    const fitted = fitSequence(long(length), capacity, unit);
    expect({ slots: fitted.slots, elided: fitted.elided, shown: fitted.bases.length }).toEqual({ slots, elided, shown });
  });
});

describe("bio:molecular untrusted configs", () => {
  it.each([5, null, ["ATG"], { bases: "ATG" }])("reports a sequence that is not text (%j)", (sequence) => {
    const ctx = molecular({ type: "translation", sequence });
    expect(texts(ctx)).toContain("⚠ 渲染失败");
    expect(aminoAcids(ctx)).toHaveLength(0);
  });

  it.each(["dna", "transcription", "translation"])("draws every hostile variant of a %s config safely", (type) => {
    for (const [label, config] of hostileVariants({ type, sequence: "ATGCGATTAAGC", highlightRegion: [1, 3], showLabels: true })) {
      expect(renderProblem({ kind: "bio:molecular", config }), label).toBeUndefined();
    }
    for (const sequence of ["", "xyz", "A".repeat(100_000)]) {
      expect(renderProblem({ kind: "bio:molecular", config: { type, sequence } }), `${sequence.length} letters`).toBeUndefined();
    }
    for (const [width, height] of [[10, 10], [0, 0], [1, 5000]]) {
      expect(renderProblem({ kind: "bio:molecular", config: { type } }, { width, height }), `${width}x${height}`).toBeUndefined();
    }
  });
});
