import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import { findText, render, texts } from "../engine/testing/readers";
import type { RecordingContext } from "../engine/testing/recordingContext";

const anatomy = (config: unknown, width?: number, height?: number) => render("bio:anatomy", config, width, height);
/** The horizontal centre of the respiratory and digestive systems on an 800 px canvas. */
const s = 400;
const round = (values: number[]) => values.map((v) => +v.toFixed(6));
/** The yellow highlight rings as [x, y, radius]. */
const rings = (ctx: RecordingContext) =>
  ctx
    .paints("stroke")
    .filter((p) => p.state.strokeStyle === "#fde68a" && p.path?.some((c) => c.op === "arc"))
    .map((p) => round(p.path!.find((c) => c.op === "arc")!.args.slice(0, 3)));
const strokes = (ctx: RecordingContext, colour: string, width: number) =>
  ctx
    .paints("stroke")
    .filter((p) => p.state.strokeStyle === colour && p.state.lineWidth === width)
    .map((p) => round((p.path ?? []).flatMap((c) => (c.op === "moveTo" || c.op === "lineTo" ? c.args : []))));

describe("bio:anatomy circulatory system", () => {
  it("draws the body, the heart, arteries and veins beside them, flow arrows, callouts and legend", () => {
    const ctx = anatomy({});
    const [cx, cy] = [400, 310];
    const body = ctx.paints("stroke").find((p) => p.state.strokeStyle === "#4b5563");
    expect(round(body!.path!.find((c) => c.op === "ellipse")!.args.slice(0, 4))).toEqual([cx, cy, 176, 208]);
    const heart = ctx.paints("fill").find((p) => p.state.fillStyle === "#dc2626" && p.path?.filter((c) => c.op === "arc").length === 2);
    expect(heart?.path?.filter((c) => c.op === "arc").map((c) => c.args.slice(0, 3))).toEqual([
      [cx - 9, cy - 6, 12],
      [cx + 9, cy - 6, 12],
    ]);
    expect(heart?.path?.find((c) => c.op === "lineTo")?.args).toEqual([cx, cy + 18]);
    const arteries = strokes(ctx, "#dc2626", 4);
    expect(arteries).toHaveLength(5);
    expect(arteries[1]).toEqual([cx - 14, cy - 8, cx - 70, cy - 40]);
    expect(strokes(ctx, "#2563eb", 4)).toEqual(arteries.map(([x1, y1, x2, y2]) => [x1 + 8, y1, x2 + 8, y2]));
    expect(texts(ctx)).toEqual(["血流方向", "血液循环系统", "心脏", "头部", "上肢", "下肢", "肺", "含氧丰富的血（体循环动脉、肺静脉）", "含氧少的血（体循环静脉、肺动脉）"]);
    const heartLabel = findText(ctx, "心脏");
    expect([ctx.texts().find((t) => t.text === "心脏")?.x, heartLabel?.middleY]).toEqual([cx + 104, cy + 60]);
    expect(heartLabel).toMatchObject({ fontSize: 12, color: "#1f2937" });
    expect(findText(ctx, "含氧少的血（体循环静脉、肺动脉）")?.middleY).toBeCloseTo(570, 6);
    expect(rings(ctx)).toEqual([]);
  });

  it("leaves callouts and legend out without labels", () => {
    expect(texts(anatomy({ showLabels: false }))).toEqual(["血流方向", "血液循环系统"]);
  });
});

describe("bio:anatomy highlights", () => {
  it.each([
    ["respiratory", ["肺"], [[s - 55, 240, 54], [s + 55, 240, 54]]],
    ["respiratory", ["lung"], [[s - 55, 240, 54], [s + 55, 240, 54]]],
    ["respiratory", ["右肺"], [[s - 55, 240, 54]]],
    ["respiratory", ["左肺"], [[s + 55, 240, 54]]],
    ["respiratory", ["鼻"], [[s, 80, 16]]],
    ["circulatory", ["heart"], [[400, 310, 30]]],
    ["circulatory", ["心脏和血管"], [[400, 310, 30]]],
    ["digestive", ["胃"], [[s + 15, 170, 34]]],
    ["digestive", ["肝脏"], [[s - 40, 150, 32]]],
    ["digestive", ["肠"], [[s, 230, 64], [s, 250, 74]]],
    ["digestive", ["small intestine"], [[s, 230, 64]]],
    ["digestive", ["", null, 7, { name: "胃" }], []],
    ["digestive", [], []],
  ])("%s with %j rings %j", (system, highlight, expected) => {
    expect(rings(anatomy({ system, highlight }))).toEqual(expected);
  });

  it("highlights the trachea with two yellow lines beside its walls", () => {
    const ctx = anatomy({ system: "respiratory", highlight: ["trachea"] });
    expect(strokes(ctx, "#fde68a", 4)).toEqual([
      [s - 10, 92, s - 10, 160],
      [s + 10, 92, s + 10, 160],
    ]);
    expect(strokes(anatomy({ system: "respiratory" }), "#fde68a", 4)).toEqual([]);
  });

  it("reports a highlight that is not a list instead of drawing", () => {
    const ctx = anatomy({ highlight: "心脏" });
    expect(texts(ctx)).toContain("⚠ 渲染失败");
    expect(texts(ctx)).not.toContain("血液循环系统");
  });
});

describe("bio:anatomy respiratory and digestive systems", () => {
  it("draws the airway: trachea rings every 12 px, bronchi, both lungs, and callouts at their label points", () => {
    const ctx = anatomy({ system: "respiratory" });
    const walls = strokes(ctx, "#9333ea", 2).filter((line) => line.length === 4);
    expect(walls).toEqual([
      [s - 8, 92, s - 8, 160],
      [s + 8, 92, s + 8, 160],
    ]);
    const rungs = strokes(ctx, "#9333ea", 1.5).filter(([x1, y1, x2, y2]) => x1 === s - 8 && x2 === s + 8 && y1 === y2);
    expect(rungs.map((line) => line[1])).toEqual([100, 112, 124, 136, 148]);
    expect(strokes(ctx, "#9333ea", 3)).toEqual([
      [s, 160, s - 50, 190],
      [s, 160, s + 50, 190],
    ]);
    const lungs = ctx.paints("stroke").filter((p) => p.state.strokeStyle === "#f59e0b");
    expect(lungs.map((p) => p.path!.find((c) => c.op === "ellipse")!.args.slice(0, 4))).toEqual([
      [s - 55, 240, 40, 55],
      [s + 55, 240, 40, 55],
    ]);
    expect(texts(ctx)).toEqual(["气流方向", "呼吸系统", "鼻腔", "气管", "支气管", "右肺", "左肺"]);
    expect(findText(ctx, "左肺")?.middleY).toBeCloseTo(240, 6);
  });

  it.each(["digestive", "skeletal", 5])("draws the digestive system for system %j", (system) => {
    const ctx = anatomy({ system });
    expect(texts(ctx)).toEqual(["食物路径", "消化系统", "口腔", "食道", "胃", "肝脏", "小肠", "大肠"]);
    const gut = strokes(ctx, "#15803d", 3);
    expect(gut).toEqual([
      [s - 50, 230, s + 50, 238],
      [s + 50, 246, s - 50, 254],
      [s - 50, 262, s + 50, 270],
      [s + 50, 278, s - 50, 286],
    ]);
    expect(strokes(ctx, "#15803d", 5)).toEqual([[s - 65, 280, s - 65, 220, s + 65, 220, s + 65, 280]]);
    const stomach = ctx.paints("stroke").find((p) => p.state.strokeStyle === "#16a34a" && p.state.lineWidth === 2.5);
    expect(stomach?.path?.[0].op).toBe("ellipse");
    expect(stomach?.path?.[0].args.slice(0, 5)).toEqual([s + 15, 170, 28, 22, 0.3]);
  });
});

describe("bio:anatomy as a front view", () => {
  /** The centre x of an organ's ellipse, found by its outline colour and width. */
  const ellipseX = (ctx: RecordingContext, colour: string, width: number) =>
    ctx
      .paints("stroke")
      .filter((p) => p.state.strokeStyle === colour && p.state.lineWidth === width)
      .map((p) => p.path?.find((c) => c.op === "ellipse")?.args[0]);

  it.each([
    // The body's left organs stand on the viewer's right (x > centre), its right organs on the viewer's left.
    ["respiratory", "左肺", "right"],
    ["respiratory", "右肺", "left"],
    ["digestive", "胃", "right"],
    ["digestive", "肝脏", "left"],
  ])("%s: %s stands on the viewer's %s, labelled beside its own organ", (system, name, side) => {
    const ctx = anatomy({ system });
    const label = findText(ctx, name)!;
    expect(side === "right" ? label.x > s : label.rightX < s).toBe(true);
  });

  it("draws the stomach right of the centre and the liver left of it", () => {
    const ctx = anatomy({ system: "digestive" });
    expect(ellipseX(ctx, "#16a34a", 2.5)[0]).toBeGreaterThan(s);
    expect(ellipseX(ctx, "#b91c1c", 2.5)[0]).toBeLessThan(s);
  });

  it("draws a pulmonary circuit: blue pulmonary arteries out to both lungs, red pulmonary veins back", () => {
    const ctx = anatomy({});
    const lungs = ellipseX(ctx, "#f59e0b", 2);
    expect(lungs.sort()).toEqual([400 - 110, 400 + 110]);
    // Pulmonary arteries leave the heart (near x 400) for a lung; the veins leave a lung for the heart.
    // The legend's swatches (at y 550 and 570) are width-3 lines too.
    const inBody = (lines: number[][]) => lines.filter(([, y1]) => y1 < 500);
    const out = inBody(strokes(ctx, "#2563eb", 3));
    const back = inBody(strokes(ctx, "#dc2626", 3));
    expect(out.map(([x1, , x2]) => Math.abs(x2 - 400) > Math.abs(x1 - 400))).toEqual([true, true]);
    expect(back.map(([x1, , x2]) => Math.abs(x2 - 400) < Math.abs(x1 - 400))).toEqual([true, true]);
  });

  it.each(["circulatory", "respiratory", "digestive"])("%s: no callout line runs through its own label", (system) => {
    const ctx = anatomy({ system });
    const dotted = ctx.paints("stroke").filter((p) => p.state.lineDash.length > 0 && p.state.strokeStyle === "#1f2937" && p.path?.length === 2);
    for (const line of dotted) {
      const [[x1], [x2, y2]] = line.path!.map((c) => c.args);
      const label = ctx.texts().map((t) => findText(ctx, t.text)!).find((t) => Math.abs(t.middleY - y2) < 1e-6 && Math.min(Math.abs(t.x - x2), Math.abs(t.rightX - x2)) <= 4 + 1e-6);
      expect(label, `callout ending at ${x2}, ${y2}`).toBeDefined();
      // The label lies wholly beyond the line's end, on the side the line runs to.
      if (x2 < x1) expect(label!.rightX).toBeLessThanOrEqual(x2);
      else expect(label!.x).toBeGreaterThanOrEqual(x2);
    }
  });
});

describe("bio:anatomy untrusted configs", () => {
  it.each(["circulatory", "respiratory", "digestive"])("draws every hostile variant of a %s config safely", (system) => {
    for (const [label, config] of hostileVariants({ system, showLabels: true, highlight: ["心脏", "lung", "胃"] })) {
      expect(renderProblem({ kind: "bio:anatomy", config }), label).toBeUndefined();
    }
    for (const [width, height] of [[10, 10], [0, 0], [1, 5000]]) {
      expect(renderProblem({ kind: "bio:anatomy", config: { system } }, { width, height }), `${width}x${height}`).toBeUndefined();
    }
  });
});
