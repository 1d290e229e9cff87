// bio:genetics — a Punnett square for one or two genes, or a pedigree chart.
import { asBoolean, asList, asRecord, asText, drawCircle, drawInsetNotice, drawLine, drawMessageLines, drawRect, drawText, drawTitle, field, measureText, NOTICE, PALETTE, withState } from "../engine/core";
import type { DrawingContext, RenderContext } from "../engine/core";

/** A genotype text without its optional sex prefix ("男", "女", "M:", "F:") and the spaces around it. */
export function genotypeLetters(text: string): string {
  return text.trim().replace(/^(?:[MmFf]\s*:|[男女])\s*/, "").trim();
}

/** The gametes a parent genotype gives: two for one gene, four for two. */
export function gametesOf(genotype: string, size: 2 | 4): string[] {
  const letters = Array.from(genotypeLetters(genotype).replace(/[\s:]/g, ""));
  if (size === 2) {
    const first = letters[0] ?? "?";
    return [first, letters[1] ?? first];
  }
  const padded = [...letters.slice(0, 4)];
  while (padded.length < 4) padded.push(letters[0] ?? "?");
  const [l1, l2, l3, l4] = padded;
  return [l1 + l3, l1 + l4, l2 + l3, l2 + l4];
}

const isCapital = (ch: string) => ch !== ch.toLowerCase();

/** The genes the parents name, as lower-case letters in the order they first appear. */
export function geneOrderOf(genotypes: readonly string[]): string[] {
  return [...new Set(genotypes.flatMap((g) => Array.from(genotypeLetters(g).toLowerCase())))];
}

/**
 * An offspring genotype written as textbooks do: gene by gene in the
 * parents' order, the dominant (capital) allele first within each gene,
 * so A, b, a, B become AaBb. Letters of no named gene keep their place at the end.
 */
export function offspringOf(rowGamete: string, columnGamete: string, geneOrder: readonly string[]): string {
  const rank = (ch: string) => {
    const gene = geneOrder.indexOf(ch.toLowerCase());
    return 2 * (gene === -1 ? geneOrder.length : gene) + (isCapital(ch) ? 0 : 1);
  };
  return Array.from(rowGamete + columnGamete)
    .map((ch, arrival) => ({ ch, arrival, rank: rank(ch) }))
    .sort((a, b) => a.rank - b.rank || a.arrival - b.arrival)
    .map(({ ch }) => ch)
    .join("");
}

/** "比例  Aa:2  AA:1  aa:1  (共 4)": genotypes by falling count, ties in order of first appearance. */
export function ratioLine(offspring: readonly string[]): string {
  const counts = new Map<string, number>();
  for (const genotype of offspring) counts.set(genotype, (counts.get(genotype) ?? 0) + 1);
  const entries = [...counts.entries()].sort((a, b) => b[1] - a[1]);
  return ["比例", ...entries.map(([genotype, count]) => `${genotype}:${count}`), `(共 ${offspring.length})`].join("  ");
}

/**
 * The phenotype of an offspring, gene by gene in the parents' order: the
 * dominant trait (a capital allele present) written "A_", the recessive one "aa".
 */
export function phenotypeOf(genotype: string, geneOrder: readonly string[]): string {
  return geneOrder
    .map((gene) => {
      const alleles = Array.from(genotype).filter((ch) => ch.toLowerCase() === gene);
      if (alleles.length === 0) return "";
      return alleles.some(isCapital) ? `${gene.toUpperCase()}_` : gene.repeat(alleles.length);
    })
    .join("");
}

/** "表型比  A_ : aa = 3 : 1": phenotypes by falling count, ties with the more dominant traits first. */
export function phenotypeLine(offspring: readonly string[], geneOrder: readonly string[]): string {
  const counts = new Map<string, number>();
  for (const genotype of offspring) {
    const phenotype = phenotypeOf(genotype, geneOrder);
    counts.set(phenotype, (counts.get(phenotype) ?? 0) + 1);
  }
  const dominance = (phenotype: string) => (phenotype.match(/_/g) ?? []).length;
  const entries = [...counts.entries()].sort((a, b) => b[1] - a[1] || dominance(b[0]) - dominance(a[0]));
  const gcd = (a: number, b: number): number => (b === 0 ? a : gcd(b, a % b));
  const common = entries.reduce((g, [, count]) => gcd(g, count), 0) || 1;
  return `表型比  ${entries.map(([phenotype]) => phenotype).join(" : ")} = ${entries.map(([, count]) => count / common).join(" : ")}`;
}

const MIN_LINE_FONT = 10;

/** The font size that holds a centred line 20 px inside each side, or 0 when it would fall below 10 px. */
function fittingSize(ctx: DrawingContext, text: string, width: number, fontSize: number): number {
  const size = Math.min(fontSize, (fontSize * (width - 40)) / Math.max(1, measureText(ctx, text, { fontSize, bold: true })));
  return size >= MIN_LINE_FONT ? size : 0;
}

/**
 * A line held inside the width: its font shrinks when it would reach past
 * the sides, and below 10 px it breaks into two between its double-spaced
 * items. Answers the lines with their font size.
 */
function fittedLines(ctx: DrawingContext, text: string, width: number, fontSize: number): { text: string; size: number }[] {
  const size = fittingSize(ctx, text, width, fontSize);
  if (size > 0) return [{ text, size }];
  const items = text.split("  ");
  const half = Math.ceil(items.length / 2);
  const lines = [items.slice(0, half).join("  "), items.slice(half).join("  ")];
  const shared = Math.max(MIN_LINE_FONT, Math.min(...lines.map((line) => fittingSize(ctx, line, width, fontSize) || MIN_LINE_FONT)));
  return lines.map((line) => ({ text: line, size: shared }));
}

/** The ratio lines, centred and stacked 16 px apart upwards from 30 px above the bottom, the last text lowest. */
function drawRatioLines(ctx: DrawingContext, texts: readonly string[], width: number, height: number): void {
  const lines = texts.flatMap((text) => fittedLines(ctx, text, width, 13));
  lines.forEach((line, i) => drawCellText(ctx, line.text, width / 2, height - 30 - 16 * (lines.length - 1 - i), line.size, PALETTE.violet));
}

function drawCellText(ctx: DrawingContext, text: string, x: number, y: number, size: number, color: string): void {
  drawText(ctx, text, x, y, { fontSize: size, bold: true, color, align: "center", baseline: "middle" });
}

function drawPunnett(ctx: DrawingContext, width: number, height: number, config: unknown): void {
  // A size that is a number but neither 2 nor 4 means two genes; anything that is no number keeps the default of one.
  const size = field(config, "squareSize");
  const n: 2 | 4 = typeof size === "number" && size !== 2 ? 4 : 2;
  const given = field(config, "parentGenotypes");
  const genotypes = (given === undefined ? (n === 2 ? ["Aa", "Aa"] : ["AaBb", "AaBb"]) : asList(given, 2)).map((g) => asText(g, "", 64)).filter((g) => g !== "");
  const parent1 = genotypes[0] ?? "Aa";
  const parent2 = genotypes[1] ?? parent1;
  const rows = gametesOf(parent1, n);
  const columns = gametesOf(parent2, n);
  const f = Math.max(0, Math.min(width - 120, height - 140) / (n + 1));
  const p = (width - f * (n + 1)) / 2;
  const top = 60;
  const dark = (x: number, y: number, text: string) => {
    drawRect(ctx, x, y, f, f, { stroke: PALETTE.ink, fill: PALETTE.ink, width: 1.5 });
    if (text !== "") drawCellText(ctx, text, x + f / 2, y + f / 2, 16, "#fef3c7");
  };
  dark(p, top, "");
  columns.forEach((gamete, j) => dark(p + (j + 1) * f, top, gamete));
  rows.forEach((gamete, i) => dark(p, top + (i + 1) * f, gamete));
  const geneOrder = geneOrderOf([parent1, parent2]);
  const offspring: string[] = [];
  rows.forEach((rowGamete, i) => {
    columns.forEach((columnGamete, j) => {
      const x = p + (j + 1) * f;
      const y = top + (i + 1) * f;
      const child = offspringOf(rowGamete, columnGamete, geneOrder);
      offspring.push(child);
      drawRect(ctx, x, y, f, f, { stroke: PALETTE.muted, fill: "#fef3c7", width: 1 });
      drawCellText(ctx, child, x + f / 2, y + f / 2, 14, "#15803d");
    });
  });
  drawTitle(ctx, "庞氏表 (杂交概率方格)");
  if (asBoolean(field(config, "showLabels"), true)) {
    // Each parent stands beside its own gametes: the second above the columns, the first (turned) left of the rows.
    drawText(ctx, `亲本₂: ${parent2}`, p + f + (n * f) / 2, top - 6, { fontSize: 12, color: PALETTE.ink, align: "center", baseline: "bottom" });
    withState(ctx, () => {
      ctx.translate(p - 8, top + f + (n * f) / 2);
      ctx.rotate(-Math.PI / 2);
      drawText(ctx, `亲本₁: ${parent1}`, 0, 0, { fontSize: 12, color: PALETTE.ink, align: "center", baseline: "bottom" });
    });
  }
  // "__" draws one underscore: A_ is the notation for "A and any allele", not a subscript.
  drawRatioLines(ctx, [phenotypeLine(offspring, geneOrder).replaceAll("_", "__"), ratioLine(offspring)], width, height);
}

export interface PedigreeMember {
  id: string;
  parents: string[];
  male: boolean;
  affected: boolean;
  carrier: boolean;
}

/** A member's sex and phenotype as read from its genotype text. */
export function readGenotype(text: string): Pick<PedigreeMember, "male" | "affected" | "carrier"> {
  const male = /^[Mm]/.test(text) || text.includes("男") || !(/^[Ff]/.test(text) || text.includes("女"));
  const stripped = genotypeLetters(text).replace(/[男女]/g, "").trim();
  const cleaned = stripped === "" ? text.trim() : stripped;
  const affected = text.includes("患病") || text.toLowerCase().includes("affected") || /^[a-z]{2}$/.test(cleaned);
  const carrier = !affected && /[A-Z][a-z]|[a-z][A-Z]/.test(cleaned);
  return { male, affected, carrier };
}

type Members = { ok: true; members: PedigreeMember[] } | { ok: false; problem: string };

function readMembers(list: unknown[]): Members {
  const members: PedigreeMember[] = [];
  for (const [index, entry] of list.entries()) {
    const id = asText(field(entry, "id"), "", 64);
    const genotype = field(entry, "genotype");
    if (typeof genotype !== "string") return { ok: false, problem: `第 ${index + 1} 个成员${id === "" ? "" : ` ${id} `}缺少 genotype` };
    const parents = asList(field(entry, "parents"), 8).map((parent) => asText(parent, "", 64));
    members.push({ id, parents, ...readGenotype(genotype.slice(0, 200)) });
  }
  return { ok: true, members };
}

/**
 * Each member's generation: 0 without parents, else one more than its
 * oldest-generation parent; parent ids that name no member count as
 * founders. Answers undefined when a member is its own ancestor.
 */
export function generationsOf(members: readonly PedigreeMember[]): number[] | undefined {
  const byId = new Map<string, number>();
  members.forEach((m, i) => {
    if (!byId.has(m.id)) byId.set(m.id, i);
  });
  const generation: (number | undefined)[] = members.map(() => undefined);
  const onPath = new Set<number>();
  // An explicit stack instead of recursion, so a long line of descent cannot overflow it.
  for (let start = 0; start < members.length; start++) {
    if (generation[start] !== undefined) continue;
    const stack = [start];
    onPath.add(start);
    while (stack.length > 0) {
      const current = stack[stack.length - 1];
      const parents = members[current].parents.map((id) => byId.get(id)).filter((i): i is number => i !== undefined);
      const pending = parents.find((i) => generation[i] === undefined);
      if (pending === undefined) {
        const hasParents = members[current].parents.length > 0;
        generation[current] = hasParents ? 1 + Math.max(0, ...parents.map((i) => generation[i] as number)) : 0;
        onPath.delete(current);
        stack.pop();
      } else {
        if (onPath.has(pending)) return undefined;
        onPath.add(pending);
        stack.push(pending);
      }
    }
  }
  return generation as number[];
}

/**
 * Lifts each spouse who married in (a member without parents who has a
 * child with a member of a later generation) into the partner's generation,
 * and answers each spouse's partner.
 */
export function marriedInSpouses(members: readonly PedigreeMember[], generation: number[]): Map<number, number> {
  const index = new Map<string, number>();
  members.forEach((m, i) => {
    if (!index.has(m.id)) index.set(m.id, i);
  });
  const partnerOf = new Map<number, number>();
  for (const child of members) {
    if (child.parents.length !== 2) continue;
    const [a, b] = child.parents.map((id) => index.get(id));
    if (a === undefined || b === undefined || a === b) continue;
    for (const [spouse, partner] of [
      [a, b],
      [b, a],
    ]) {
      if (members[spouse].parents.length === 0 && members[partner].parents.length > 0 && !partnerOf.has(spouse)) {
        partnerOf.set(spouse, partner);
        generation[spouse] = generation[partner];
      }
    }
  }
  return partnerOf;
}

/** A row's members in order, each married-in spouse right after its partner. */
function rowOrder(indices: readonly number[], partnerOf: Map<number, number>): number[] {
  const inRow = new Set(indices);
  const order: number[] = [];
  for (const i of indices) {
    const partner = partnerOf.get(i);
    if (partner !== undefined && inRow.has(partner)) continue;
    order.push(i);
    for (const [spouse, of] of partnerOf) if (of === i && inRow.has(spouse)) order.push(spouse);
  }
  return order;
}

function drawMemberSymbol(ctx: DrawingContext, x: number, y: number, s: number, member: Pick<PedigreeMember, "male" | "affected" | "carrier">): void {
  const fill = member.affected ? PALETTE.red : "#fef3c7";
  const stroke = member.male ? PALETTE.blue : PALETTE.red;
  const outline = () =>
    member.male ? drawRect(ctx, x - s, y - s, 2 * s, 2 * s, { stroke, fill, width: 2 }) : drawCircle(ctx, [x, y], s, { stroke, fill, width: 2 });
  outline();
  if (!member.carrier) return;
  if (member.male) drawRect(ctx, x, y - s, s, 2 * s, { fill: "#fde68a" });
  else
    withState(ctx, () => {
      ctx.beginPath();
      ctx.arc(x, y, Math.max(0, s), 0, Math.PI);
      ctx.closePath();
      ctx.fillStyle = "#fde68a";
      ctx.fill();
    });
  if (member.male) drawRect(ctx, x - s, y - s, 2 * s, 2 * s, { stroke, width: 2 });
  else drawCircle(ctx, [x, y], s, { stroke, width: 2 });
}

function drawLegend(ctx: DrawingContext, height: number): void {
  const y = height - 30;
  const entries: [number, string, Pick<PedigreeMember, "male" | "affected" | "carrier">][] = [
    [60, "男性", { male: true, affected: false, carrier: false }],
    [120, "女性", { male: false, affected: false, carrier: false }],
    [180, "患病", { male: true, affected: true, carrier: false }],
    [240, "携带者", { male: false, affected: false, carrier: true }],
  ];
  for (const [x, label, member] of entries) {
    drawMemberSymbol(ctx, x, y, 8, member);
    drawText(ctx, label, x + 16, y, { fontSize: 11, color: PALETTE.ink, baseline: "middle" });
  }
}

function drawPedigree(ctx: DrawingContext, width: number, height: number, config: unknown): void {
  const list = asList(field(config, "generations")).filter((entry) => asRecord(entry) !== undefined);
  if (list.length === 0) {
    drawInsetNotice(ctx, width, height, "（无系谱数据）", 60, NOTICE.emptySmall);
    drawTitle(ctx, "遗传系谱图");
    return;
  }
  const read = readMembers(list);
  if (!read.ok) {
    drawMessageLines(ctx, width, height, ["⚠ 渲染失败", read.problem]);
    return;
  }
  const { members } = read;
  const generation = generationsOf(members);
  if (generation === undefined) {
    drawMessageLines(ctx, width, height, ["⚠ 渲染失败", "系谱的亲子关系成环（有成员是自己的祖先）"]);
    return;
  }
  const partnerOf = marriedInSpouses(members, generation);
  const rows = Math.max(...generation) + 1;
  const v = (height - 90) / rows;
  const s = Math.max(0, Math.min(18, 0.25 * v));
  const rowY = (k: number) => 40 + k * v + v / 2;
  const inRow = new Map<number, number[]>();
  generation.forEach((g, i) => inRow.set(g, [...(inRow.get(g) ?? []), i]));
  const position = members.map((): [number, number] => [0, 0]);
  for (const [g, indices] of inRow) {
    const z = (width - 80) / indices.length;
    rowOrder(indices, partnerOf).forEach((member, i) => {
      position[member] = [40 + z * (i + 0.5), rowY(g)];
    });
  }
  const firstIndex = new Map<string, number>();
  members.forEach((m, i) => {
    if (!firstIndex.has(m.id)) firstIndex.set(m.id, i);
  });
  const coupleKey = (m: PedigreeMember) => [...m.parents].sort().join("\u0000");
  const drawn = new Set<string>();
  for (const member of members) {
    if (member.parents.length !== 2) continue;
    const key = coupleKey(member);
    if (drawn.has(key)) continue;
    drawn.add(key);
    const [a, b] = member.parents.map((id) => firstIndex.get(id));
    if (a === undefined || b === undefined) continue;
    const [pa, pb] = [position[a], position[b]];
    drawLine(ctx, pa, pb, { color: PALETTE.ink });
    const children = members.map((m, i) => [m, i] as const).filter(([m]) => m.parents.length === 2 && coupleKey(m) === key).map(([, i]) => i);
    const mid: [number, number] = [(pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2];
    const j = position[children[0]][1] - s - 4;
    drawLine(ctx, mid, [mid[0], j], { color: PALETTE.ink });
    const xs = [mid[0], ...children.map((c) => position[c][0])];
    const [left, right] = [Math.min(...xs), Math.max(...xs)];
    if (right > left) drawLine(ctx, [left, j], [right, j], { color: PALETTE.ink });
    for (const c of children) drawLine(ctx, [position[c][0], j], [position[c][0], position[c][1] - s], { color: PALETTE.ink });
  }
  const labels = asBoolean(field(config, "showLabels"), true);
  members.forEach((member, i) => {
    const [x, y] = position[i];
    drawMemberSymbol(ctx, x, y, s, member);
    if (labels) drawText(ctx, member.id, x, y + s + 12, { fontSize: 11, color: PALETTE.ink, align: "center", baseline: "top" });
  });
  drawTitle(ctx, "遗传系谱图");
  drawLegend(ctx, height);
}

export function renderGenetics(config: unknown, { ctx, width, height }: RenderContext): void {
  if (asText(field(config, "type"), "punnett") === "punnett") drawPunnett(ctx, width, height, config);
  else drawPedigree(ctx, width, height, config);
}
