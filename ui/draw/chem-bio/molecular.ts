// bio:molecular — a DNA double helix, transcription from DNA through mRNA
// to protein, or the translation of mRNA codons into amino acids.
import { asBoolean, asPoint, asText, drawArrow, drawCircle, drawFootnote, drawLine, drawMessageLines, drawRect, drawText, drawTitle, field, PALETTE, withState } from "../engine/core";
import type { DrawingContext, Point, RenderContext } from "../engine/core";

const BASE_COLOURS: Record<string, string> = { A: "#f59e0b", T: PALETTE.red, G: PALETTE.green, C: PALETTE.blue, U: PALETTE.purple };
const COMPLEMENTS: Record<string, string> = { A: "T", T: "A", G: "C", C: "G" };
const HIGHLIGHT = "#fde68a";
const PROTEIN = PALETTE.violet;

const baseColour = (base: string) => BASE_COLOURS[base] ?? PALETTE.ink;
const complementOf = (base: string) => COMPLEMENTS[base] ?? "?";

const BASES = new Set(["A", "T", "G", "C", "U"]);
/** The narrowest step at which a row of 11 to 13 px bold base letters stays legible. */
const BASE_STEP = 14;
/** The narrowest step of a translated codon: its letters 18 px apart under a 52 px bracket. */
const CODON_STEP = 60;
const ELISION = "…";

/** The bases a row shows, the slots (bases or codons) it lays them out in, and whether the last slot holds the elision marker. */
export interface ShownSequence {
  bases: string;
  slots: number;
  elided: boolean;
}

/**
 * The bases of a sequence text (upper-cased, keeping only A, T, G, C and U)
 * that fit `capacity` slots of `unit` bases each (1 for a base, 3 for a
 * codon). A sequence with more slots than that shows its first capacity − 1
 * and the marker in the last slot; the text is read only as far as that, so
 * the work stays bounded by the room on the canvas, whatever the length.
 */
export function fitSequence(text: string, capacity: number, unit = 1): ShownSequence {
  const room = Math.max(1, Math.floor(capacity));
  const overflow = unit * (room + 1);
  let bases = "";
  for (const char of text) {
    const base = char.toUpperCase();
    if (!BASES.has(base)) continue;
    bases += base;
    if (bases.length === overflow) return { bases: bases.slice(0, unit * (room - 1)), slots: room, elided: true };
  }
  return { bases, slots: Math.floor(bases.length / unit), elided: false };
}

/** How many slots of `step` pixels the row from x = 60 to width − 60 holds. */
const slotsAcross = (width: number, step: number) => Math.floor((width - 120) / step);

function drawElision(ctx: DrawingContext, shown: ShownSequence, left: number, step: number, y: number): void {
  if (shown.elided) drawText(ctx, ELISION, left + (shown.slots - 0.5) * step, y, { fontSize: 14, bold: true, color: PALETTE.muted, align: "center", baseline: "middle" });
}

// The standard genetic code: the amino acid of every codon, the bases of
// each codon position running U, C, A, G ("*" marks a stop codon).
const CODE = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
const CODE_BASES = "UCAG";
const THREE_LETTER: Record<string, string> = {
  A: "Ala", R: "Arg", N: "Asn", D: "Asp", C: "Cys", Q: "Gln", E: "Glu", G: "Gly", H: "His", I: "Ile",
  L: "Leu", K: "Lys", M: "Met", F: "Phe", P: "Pro", S: "Ser", T: "Thr", W: "Trp", Y: "Tyr", V: "Val", "*": "Stop",
};

/** The three-letter name of an RNA codon's amino acid, "Stop" for a stop codon, "?" for anything else. */
export function aminoAcidOf(codon: string): string {
  const positions = Array.from(codon).map((base) => CODE_BASES.indexOf(base));
  if (positions.length !== 3 || positions.some((p) => p < 0)) return "?";
  return THREE_LETTER[CODE[positions[0] * 16 + positions[1] * 4 + positions[2]]];
}

/** The consecutive complete triplets of a sequence, with every T read as U. */
export function codonsOf(sequence: string): string[] {
  const rna = sequence.replace(/T/g, "U");
  const codons: string[] = [];
  for (let i = 0; i + 3 <= rna.length; i += 3) codons.push(rna.slice(i, i + 3));
  return codons;
}

function drawBase(ctx: DrawingContext, base: string, x: number, y: number, fontSize: number): void {
  drawText(ctx, base, x, y, { fontSize, bold: true, color: baseColour(base), align: "center", baseline: "middle" });
}

/** The part of a highlighted [from, to] range that lies on the shown items. */
function clampRegion(region: Point | undefined, shown: number): Point | undefined {
  if (region === undefined) return undefined;
  const [from, to] = region.map((end) => Math.max(0, Math.min(shown, end)));
  return [from, to];
}

function drawHighlight(ctx: DrawingContext, region: Point | undefined, left: number, step: number, top: number, height: number): void {
  if (region === undefined) return;
  const [from, to] = region;
  drawRect(ctx, left + from * step, top, (to - from) * step, height, { fill: HIGHLIGHT });
}

function strokePath(ctx: DrawingContext, points: readonly Point[], colour: string, width: number): void {
  withState(ctx, () => {
    ctx.strokeStyle = colour;
    ctx.lineWidth = width;
    ctx.beginPath();
    points.forEach(([x, y], i) => (i === 0 ? ctx.moveTo(x, y) : ctx.lineTo(x, y)));
    ctx.stroke();
  });
}

/** Where translation ends: the codons up to the first stop codon (which adds no amino acid), and whether a stop was met. */
export function translatedCodons(codons: readonly string[]): { residues: string[]; stopAt: number | undefined } {
  const stop = codons.findIndex((codon) => aminoAcidOf(codon) === "Stop");
  return stop < 0 ? { residues: [...codons], stopAt: undefined } : { residues: codons.slice(0, stop), stopAt: stop };
}

/**
 * The amino-acid chain of a sequence's codons, left edge x0, on row y, one
 * amino acid every `step` pixels. Translation ends at a stop codon: it adds
 * no amino acid, so its place says 终止 instead, and no codon after it is read.
 */
function drawProteinRow(ctx: DrawingContext, sequence: string, x0: number, y: number, step: number, labels: boolean): void {
  const codons = codonsOf(sequence);
  if (codons.length === 0) return;
  const { residues, stopAt } = translatedCodons(codons);
  drawText(ctx, "蛋白质 (氨基酸链)", 24, y - 24, { fontSize: 13, bold: true, color: PROTEIN });
  if (residues.length > 0) drawLine(ctx, [x0 + 0.5 * step, y], [x0 + (residues.length - 0.5) * step, y], { color: PROTEIN, width: 2 });
  residues.forEach((codon, k) => {
    const x = x0 + (k + 0.5) * step;
    drawCircle(ctx, [x, y], 14, { stroke: PROTEIN, fill: "#ede9fe", width: 2 });
    drawText(ctx, aminoAcidOf(codon), x, y, { fontSize: 9, bold: true, color: PROTEIN, align: "center", baseline: "middle" });
    if (k + 1 < residues.length) drawLine(ctx, [x + 14, y], [x + step - 14, y], { color: PROTEIN, width: 2 });
    if (labels) drawText(ctx, codon, x, y + 26, { fontSize: 9, color: PALETTE.ink, align: "center", baseline: "middle" });
  });
  if (stopAt === undefined) return;
  const x = x0 + (stopAt + 0.5) * step;
  drawText(ctx, "终止", x, y, { fontSize: 11, bold: true, color: PALETTE.alert, align: "center", baseline: "middle" });
  if (labels) drawText(ctx, codons[stopAt], x, y + 26, { fontSize: 9, color: PALETTE.ink, align: "center", baseline: "middle" });
}

function drawHelix(ctx: DrawingContext, width: number, height: number, shown: ShownSequence, region: Point | undefined, labels: boolean): void {
  const { bases: sequence, slots: n } = shown;
  const yc = 40 + (height - 90) / 2;
  const a = Math.max(0, Math.min(40, 0.18 * (height - 90)));
  if (n > 0) {
    const v = (width - 120) / n;
    const strandY = (i: number, sign: 1 | -1) => yc + sign * a * Math.sin((4 * Math.PI * i) / n);
    drawHighlight(ctx, clampRegion(region, sequence.length), 60, v, yc - a - 20, 2 * a + 40);
    for (const [sign, colour] of [[1, PALETTE.blue], [-1, PALETTE.red]] as const) {
      strokePath(ctx, Array.from({ length: sequence.length + 1 }, (_, i): Point => [60 + i * v, strandY(i, sign)]), colour, 2.5);
    }
    drawElision(ctx, shown, 60, v, yc);
    Array.from(sequence).forEach((base, i) => {
      const x = 60 + (i + 0.5) * v;
      const [plus, minus] = [strandY(i + 0.5, 1), strandY(i + 0.5, -1)];
      drawLine(ctx, [x, plus], [x, minus], { color: PALETTE.muted, width: 1, style: "dotted" });
      // The base of the strand on top stands above it, the other strand's below its own: never both on one spot, even where they cross.
      const plusOnTop = plus <= minus;
      drawBase(ctx, plusOnTop ? base : complementOf(base), x, Math.min(plus, minus) - 10, 11);
      drawBase(ctx, plusOnTop ? complementOf(base) : base, x, Math.max(plus, minus) + 14, 11);
    });
  }
  drawTitle(ctx, "DNA 双螺旋结构");
  if (!labels) return;
  drawFootnote(ctx, height, "A-T (氢键)   G-C (氢键)");
  // The strands are antiparallel: the blue one runs 5′ → 3′ left to right, the red one 3′ → 5′.
  // The blue strand leaves the left end downwards and reaches the right end from above.
  const end = { fontSize: 12, bold: true, baseline: "middle" } as const;
  drawText(ctx, "3′", 40, yc - 12, { ...end, color: PALETTE.red });
  drawText(ctx, "5′", 40, yc + 12, { ...end, color: PALETTE.blue });
  drawText(ctx, "3′", width - 50, yc - 12, { ...end, color: PALETTE.blue });
  drawText(ctx, "5′", width - 50, yc + 12, { ...end, color: PALETTE.red });
}

function drawStepArrow(ctx: DrawingContext, x: number, from: number, to: number, text: string, textX: number, textY: number): void {
  drawArrow(ctx, [x, from], [x, to], { color: "#ea580c", width: 2 });
  drawText(ctx, text, textX, textY, { fontSize: 12, bold: true, color: "#ea580c" });
}

function drawTranscription(ctx: DrawingContext, width: number, height: number, shown: ShownSequence, labels: boolean): void {
  const { bases: sequence, slots: n } = shown;
  const f = (height - 90) / 3;
  const [y1, y2, y3] = [50 + 0.5 * f, 50 + 1.5 * f + 30, 50 + 2.5 * f + 60];
  const s = n > 0 ? (width - 120) / n : 0;
  const rowLabel = (text: string, y: number, color: string) => drawText(ctx, text, 24, y, { fontSize: 13, bold: true, color, baseline: "middle" });
  rowLabel("DNA", y1, PALETTE.blue);
  Array.from(sequence).forEach((base, i) => {
    const x = 60 + (i + 0.5) * s;
    drawBase(ctx, base, x, y1 - 10, 12);
    drawBase(ctx, complementOf(base), x, y1 + 10, 12);
    drawLine(ctx, [x, y1 - 4], [x, y1 + 4], { color: PALETTE.muted, width: 1, style: "dotted" });
  });
  drawElision(ctx, shown, 60, s, y1);
  const middle = width / 2;
  drawStepArrow(ctx, middle, y1 + 22, y2 - 22, "转录", middle + 30, (y1 + y2) / 2);
  rowLabel("mRNA", y2, PALETTE.green);
  Array.from(sequence.replace(/T/g, "U")).forEach((base, i) => drawBase(ctx, base, 60 + (i + 0.5) * s, y2, 13));
  drawElision(ctx, shown, 60, s, y2);
  drawStepArrow(ctx, middle, y2 + 22, y3 - 22, "翻译", middle + 30, (y2 + y3) / 2);
  drawProteinRow(ctx, sequence, 60, y3, 3 * s, labels);
  drawTitle(ctx, "转录 (中心法则: DNA → RNA → 蛋白质)");
}

function drawTranslation(ctx: DrawingContext, width: number, height: number, shown: ShownSequence, region: Point | undefined, labels: boolean): void {
  const sequence = shown.bases;
  const codons = codonsOf(sequence);
  const m = shown.slots > 0 ? (width - 120) / shown.slots : 0;
  if (codons.length > 0) drawHighlight(ctx, clampRegion(region, codons.length), 60, m, 74, 32);
  drawElision(ctx, shown, 60, m, 90);
  drawText(ctx, "mRNA (密码子)", 24, 66, { fontSize: 13, bold: true, color: PALETTE.green });
  codons.forEach((codon, k) => {
    const x = 60 + (k + 0.5) * m;
    Array.from(codon).forEach((base, j) => drawBase(ctx, base, x + (j - 1) * 18, 90, 13));
    strokePath(ctx, [[x - 26, 100], [x - 26, 104], [x + 26, 104], [x + 26, 100]], PALETTE.green, 1.5);
  });
  drawStepArrow(ctx, width / 2, 116, 160, "翻译 (核糖体)", width / 2 + 40, 140);
  drawProteinRow(ctx, sequence, 60, 190, m, labels);
  drawTitle(ctx, "翻译 (mRNA → 蛋白质)");
  if (labels) drawFootnote(ctx, height, "每 3 个碱基 (密码子) 编码 1 个氨基酸");
}

export function renderMolecular(config: unknown, { ctx, width, height }: RenderContext): void {
  const type = asText(field(config, "type"), "dna");
  const given = field(config, "sequence");
  if (given !== undefined && typeof given !== "string") {
    drawMessageLines(ctx, width, height, ["⚠ 渲染失败", "分子图的 sequence 必须是文本"]);
    return;
  }
  const translation = type !== "dna" && type !== "transcription";
  const text = typeof given === "string" ? given : translation ? "AUGGGCUUUAAG" : "ATGCGATTAAGC";
  const sequence = translation ? fitSequence(text, slotsAcross(width, CODON_STEP), 3) : fitSequence(text, slotsAcross(width, BASE_STEP));
  const region = asPoint(field(config, "highlightRegion"));
  const labels = asBoolean(field(config, "showLabels"), true);
  if (type === "dna") drawHelix(ctx, width, height, sequence, region, labels);
  else if (type === "transcription") drawTranscription(ctx, width, height, sequence, labels);
  else drawTranslation(ctx, width, height, sequence, region, labels);
}
