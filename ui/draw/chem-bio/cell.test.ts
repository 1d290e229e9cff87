import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import { arcs, findText, render, texts } from "../engine/testing/readers";
import type { RecordingContext } from "../engine/testing/recordingContext";
import { CHROMOSOME_SET_NOTE } from "./cell";

const cell = (config: unknown, width?: number, height?: number) => render("bio:cell", config, width, height);
const ellipses = (ctx: RecordingContext) =>
  ctx.paints("stroke").flatMap((p) => (p.path ?? []).filter((c) => c.op === "ellipse").map((c) => ({ args: c.args, paint: p })));

describe("bio:cell animal and plant cells", () => {
  it("draws the animal membrane, nucleus and callouts around the cell's centre", () => {
    const ctx = cell({});
    const [cx, cy, rx] = [400, 310, 210];
    const ry = 0.78 * rx;
    const membrane = ellipses(ctx).find((e) => e.paint.state.strokeStyle === "#1f2937");
    expect(membrane?.args.slice(0, 4).map((v) => +v.toFixed(6))).toEqual([cx, cy, rx, +ry.toFixed(6)]);
    expect(membrane?.paint.state.lineWidth).toBe(2.5);
    const nucleus = arcs(ctx).find((a) => a.paint.state.strokeStyle === "#7c3aed" && a.paint.state.lineWidth === 2);
    expect(nucleus?.x).toBeCloseTo(cx - 0.25 * rx, 6);
    expect(nucleus?.y).toBeCloseTo(cy - 0.2 * ry, 6);
    expect(nucleus?.r).toBeCloseTo(0.35 * ry, 6);
    expect(texts(ctx)).toEqual(["细胞核", "线粒体", "内质网", "高尔基体", "溶酶体", "细胞膜", "动物细胞结构"]);
    const label = ctx.texts().find((t) => t.text === "线粒体");
    expect(label?.x).toBeCloseTo(cx + 0.7 * rx + 4, 6);
    expect(label?.y).toBeCloseTo(cy - 0.45 * ry - 4 - 0.2 * 12, 6);
    const title = ctx.texts().find((t) => t.text === "动物细胞结构");
    expect(title).toMatchObject({ x: 24, y: 30, fontSize: 16, color: "#1f2937" });
    expect(title?.font).toContain("bold");
  });

  it.each([
    ["animal", "动物细胞"],
    ["plant", "植物细胞"],
  ])("draws only the outline and a short title for a %s cell without organelles", (type, title) => {
    const ctx = cell({ type, showOrganelles: false });
    expect(texts(ctx)).toEqual([title]);
    expect(arcs(ctx)).toHaveLength(0);
  });

  it("draws the plant wall, membrane and vacuole, and leaves the callouts out without labels", () => {
    const ctx = cell({ type: "plant", labels: false });
    const W = 360;
    const H = 216;
    const wall = ctx.paints("stroke").find((p) => p.state.strokeStyle === "#92400e");
    expect(wall?.state.lineWidth).toBe(4);
    expect(wall?.path?.[0].args).toEqual([400 - W / 2, 310 - H / 2, W, H]);
    const vacuole = ctx.paints("stroke").find((p) => p.state.strokeStyle === "#2563eb" && p.path?.[0].op === "rect");
    expect(vacuole?.state.lineDash.length).toBeGreaterThan(0);
    expect(vacuole?.path?.[0].args.map((v) => +v.toFixed(6))).toEqual([400 - 0.25 * W, 310 - 0.2 * H, 0.5 * W, +(0.4 * H).toFixed(6)]);
    expect(texts(ctx)).toEqual(["植物细胞结构"]);
    expect(texts(cell({ type: "plant" }))).toEqual(["细胞核", "叶绿体", "液泡", "细胞壁", "线粒体", "植物细胞结构"]);
  });

  it("draws nothing at all for an unknown cell type", () => {
    const ctx = cell({ type: "bacterium" });
    expect(ctx.texts()).toHaveLength(0);
    expect(ctx.paints()).toHaveLength(0);
  });
});

/**
 * The chromosomes drawn: each centromere dot (r 2, red or blue) with the
 * chromatid lines drawn in the same frame, and the longest chromatid as its size.
 */
function chromosomes(ctx: RecordingContext) {
  const parental = ["#dc2626", "#2563eb"];
  const frame = (p: { state: { transform: number[] } }) => p.state.transform.map((v) => v.toFixed(4)).join(",");
  const lines = ctx.paints("stroke").filter((p) => parental.includes(String(p.state.strokeStyle)) && p.path?.length === 2);
  return ctx
    .paints("fill")
    .filter((p) => parental.includes(String(p.state.fillStyle)) && p.path?.some((c) => c.op === "arc" && c.args[2] === 2))
    .map((dot) => {
      const own = lines.filter((l) => frame(l) === frame(dot));
      const length = Math.max(...own.map((l) => Math.hypot(l.path![1].args[0] - l.path![0].args[0], l.path![1].args[1] - l.path![0].args[1])));
      return { x: dot.state.transform[4], y: dot.state.transform[5], color: dot.state.fillStyle, chromatids: own.length, size: Math.round(length) };
    });
}

describe("bio:cell division stages", () => {
  it.each([
    ["mitosis", "Metaphase", ["中期"]],
    ["mitosis", "interphase", ["前期", "中期", "后期", "末期"]],
    ["mitosis", undefined, ["前期", "中期", "后期", "末期"]],
    ["meiosis", "ANAPHASE2", ["减Ⅱ后期", "(姐妹分离)"]],
    ["meiosis", "all", ["减Ⅰ前期", "(同源染色体配对)", "减Ⅰ中期", "(四分体排列)", "减Ⅰ后期", "(同源分离)", "减Ⅱ中期", "减Ⅱ后期", "(姐妹分离)"]],
  ])("%s with stage %s names the stages drawn", (type, stage, names) => {
    const ctx = cell({ type, stage });
    expect(texts(ctx)).toEqual([...names, type === "mitosis" ? "有丝分裂" : "减数分裂", CHROMOSOME_SET_NOTE]);
  });

  it("lays mitosis stages out in columns with their names centred under each cell", () => {
    const ctx = cell({ type: "mitosis" });
    const c = 720 / 4;
    const d = Math.min(c, 500);
    const cells = arcs(ctx).filter((a) => a.paint.state.strokeStyle === "#1f2937" && a.paint.state.lineWidth === 2);
    expect(cells.map((a) => [a.x, a.y, a.r])).toEqual([0, 1, 2, 3].map((i) => [40 + i * c + c / 2, 50 + d / 2, 0.4 * d]));
    const name = findText(ctx, "后期");
    expect(name?.centreX).toBeCloseTo(40 + 2 * c + c / 2, 6);
    expect(ctx.texts().find((t) => t.text === "后期")?.y).toBeCloseTo(50 + d / 2 + 0.4 * d + 22, 6);
    expect(name).toMatchObject({ fontSize: 14, color: "#7c3aed" });
  });

  it("puts the metaphase chromosomes on the equator between the spindle poles", () => {
    const ctx = cell({ type: "mitosis", stage: "metaphase" });
    const d = Math.min(720, 500);
    const [x, y, r] = [400, 50 + d / 2, 0.4 * d];
    const poles = arcs(ctx).filter((a) => a.r === 4 && a.paint.state.fillStyle === "#1f2937");
    expect(poles.map((a) => [a.x, a.y])).toEqual([[x, y - 0.95 * r], [x, y + 0.95 * r]]);
    const centromeres = chromosomes(ctx);
    expect(centromeres.map((c) => +c.x.toFixed(6))).toEqual([-1.5, -0.5, 0.5, 1.5].map((k) => +(x + k * 0.22 * r).toFixed(6)));
    expect(centromeres.every((c) => c.y === y)).toBe(true);
  });

  // What a biology teacher expects of a cell with 2n = 4: [chromosomes, chromatids per chromosome, maternal, paternal].
  it.each([
    ["mitosis", "prophase", 4, 2],
    ["mitosis", "metaphase", 4, 2],
    ["mitosis", "anaphase", 8, 1],
    ["mitosis", "telophase", 8, 1],
    ["meiosis", "prophase1", 4, 2],
    ["meiosis", "metaphase1", 4, 2],
    ["meiosis", "anaphase1", 4, 2],
    ["meiosis", "metaphase2", 2, 2],
    ["meiosis", "anaphase2", 4, 1],
  ])("%s %s draws %i chromosomes of %i chromatids each", (type, stage, count, chromatids) => {
    const drawn = chromosomes(cell({ type, stage }));
    expect(drawn).toHaveLength(count);
    expect(drawn.every((c) => c.chromatids === chromatids)).toBe(true);
  });

  it.each([
    ["mitosis", "anaphase"],
    ["meiosis", "anaphase1"],
    ["meiosis", "anaphase2"],
  ])("%s %s sends a whole set to each spindle pole", (type, stage) => {
    const drawn = chromosomes(cell({ type, stage }));
    const y = Math.min(...drawn.map((c) => c.y)) / 2 + Math.max(...drawn.map((c) => c.y)) / 2;
    const [upper, lower] = [drawn.filter((c) => c.y < y), drawn.filter((c) => c.y > y)];
    expect(upper).toHaveLength(drawn.length / 2);
    const look = (cs: typeof drawn) => cs.map((c) => `${c.color}/${c.size}`).sort();
    if (stage === "anaphase1") {
      // Homologues part: each pole gets one long and one short chromosome, not both of a pair.
      expect(new Set(upper.map((c) => c.size)).size).toBe(2);
      expect(new Set(lower.map((c) => c.size)).size).toBe(2);
    } else {
      // Sisters part: both poles get the same chromosomes.
      expect(look(upper)).toEqual(look(lower));
    }
  });

  it("draws meiosis cells with spindles and two-line names, the first bold", () => {
    const ctx = cell({ type: "meiosis", stage: "prophase1" });
    const d = Math.min(720, 480);
    const r = 0.38 * d;
    const [first, second] = ["减Ⅰ前期", "(同源染色体配对)"].map((t) => ctx.texts().find((d2) => d2.text === t));
    expect(first?.y).toBeCloseTo(60 + d / 2 + r + 22, 6);
    expect(second?.y).toBeCloseTo(60 + d / 2 + r + 38, 6);
    expect(first?.font).toContain("bold");
    expect(second?.font).not.toContain("bold");
    expect(arcs(ctx).filter((a) => a.r === 4 && a.paint.state.fillStyle === "#1f2937")).toHaveLength(2);
  });

  it("leaves the stage names out without labels", () => {
    expect(texts(cell({ type: "meiosis", labels: false }))).toEqual(["减数分裂"]);
  });

  it("reports a stage that is not text instead of drawing a guess", () => {
    const ctx = cell({ type: "mitosis", stage: 3 });
    expect(texts(ctx)).toContain("⚠ 渲染失败");
    expect(texts(ctx)).not.toContain("有丝分裂");
  });
});

describe("bio:cell untrusted configs", () => {
  it.each(["animal", "plant", "mitosis", "meiosis"])("draws every hostile variant of a %s config safely", (type) => {
    for (const [label, config] of hostileVariants({ type, labels: true, showOrganelles: true, stage: "all" })) {
      expect(renderProblem({ kind: "bio:cell", config }), label).toBeUndefined();
    }
    for (const [width, height] of [[10, 10], [0, 0], [1, 5000]]) {
      expect(renderProblem({ kind: "bio:cell", config: { type } }, { width, height }), `${width}x${height}`).toBeUndefined();
    }
  });
});
