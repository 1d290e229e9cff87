import { describe, expect, it } from "vitest";
import { hostileSweep, noticeDrawn } from "../engine/testing/renderRecorded";
import type { RecordingContext } from "../engine/testing/recordingContext";
import { tapeDots } from "./experiment";
import { arcs, findText, overlappingTexts, paintsIn, pathPoints, rects, render, textBoxes, texts } from "../engine/testing/readers";

const experiment = (config: object, width = 800, height = 600) => render("physics:experiment", config, width, height);

/** The rectangles stroked in a colour, as [x, y, w, h]. */
/** The rectangles stroked in a colour, as [x, y, w, h]. */
const strokedRects = (ctx: RecordingContext, colour: string) => rects(ctx, "stroke").filter((r) => r.stroke === colour).map((r) => [r.x, r.y, r.w, r.h]);

const segmentsIn = (ctx: RecordingContext, colour: string, width: number) =>
  paintsIn(ctx, "stroke", colour)
    .filter((p) => p.state.lineWidth === width && !p.path?.some((c) => c.op === "arc"))
    .map(pathPoints);

const rows = (count: number) => Array.from({ length: count }, (_, i) => ({ name: `x_${i}`, value: i, unit: "m" }));

describe("physics:experiment ticker tape", () => {
  it.each([
    [800, 16],
    [300, 10],
    [150, 0],
  ])("a %s px wide canvas holds %s dots whose gaps grow by 1.5 px", (width, count) => {
    const ctx = experiment({}, width);
    const row = arcs(ctx).filter((arc) => arc.r === 2.5 && arc.paint.state.fillStyle === "#1f2937");
    expect(row).toHaveLength(count);
    row.forEach((dot, k) => {
      expect(dot.y).toBe(270);
      expect(dot.x).toBeLessThanOrEqual(width - 70);
      if (k >= 2) expect(dot.x - 2 * row[k - 1].x + row[k - 2].x).toBeCloseTo(1.5, 9);
    });
    if (count > 0) expect(row[0].x).toBe(100);
  });

  it("stops the row before a dot would pass the end", () => {
    expect(tapeDots(230)).toEqual([100, 108, 117.5, 128.5, 141, 155, 170.5, 187.5, 206, 226]);
    expect(tapeDots(99)).toEqual([]);
  });

  it("draws the tape, the ruler with long ticks at 0, 50 and 100, and the timer", () => {
    const ctx = experiment({});
    expect(strokedRects(ctx, "#ca8a04")).toEqual([[80, 261, 660, 18]]);
    const ticks = segmentsIn(ctx, "#6b7280", 1);
    expect(ticks).toHaveLength(11);
    expect(ticks.map(([[x], [, y]]) => [x, 303 - y])).toEqual(Array.from({ length: 11 }, (_, i) => [80 + 66 * i, i % 5 === 0 ? 8 : 4]));
    for (const [label, x] of [["0", 80], ["50", 410], ["100", 740]] as const) {
      expect(findText(ctx, label)?.centreX).toBeCloseTo(x, 6);
      expect(findText(ctx, label)?.y).toBe(317);
    }
    expect(findText(ctx, "cm")).toMatchObject({ x: 746, y: 303 });
    expect(strokedRects(ctx, "#1f2937")).toEqual([[32, 253, 40, 34]]);
    expect(findText(ctx, "打点\n计时器")).toMatchObject({ fontSize: 9 });
    expect(findText(ctx, "打点\n计时器")?.centreX).toBeCloseTo(52, 6);
    expect(findText(ctx, "点距逐渐增大 → 加速运动")).toMatchObject({ x: 80, y: 245, fontSize: 12 });
    expect(findText(ctx, "打点计时器实验")).toMatchObject({ x: 24, y: 24, fontSize: 16 });
  });

  it("leaves out the explanation and the ruler numbers without labels", () => {
    expect(texts(experiment({ labels: false }))).toEqual(["打点\n计时器", "打点计时器实验"]);
  });
});

describe("physics:experiment second law and free fall", () => {
  it("hangs the mass from the pulley at the table's end", () => {
    const ctx = experiment({ scene: "newton" });
    const [ya, xp] = [300, 560];
    expect(arcs(ctx).some((arc) => arc.x === xp && arc.y === ya && arc.r === 14)).toBe(true);
    // The string runs level with the table to the top of the wheel, then hangs straight down from its side.
    expect(segmentsIn(ctx, "#92400e", 1.5)).toEqual([
      [[200, ya - 14], [xp, ya - 14]],
      [[xp + 14, ya], [xp + 14, ya + 80]],
    ]);
    const wrap = arcs(ctx, "stroke").find((arc) => arc.stroke === "#92400e");
    expect(wrap && [wrap.x, wrap.y, wrap.r]).toEqual([xp, ya, 14]);
    expect(strokedRects(ctx, "#1f2937")).toEqual([[xp + 1, ya + 80, 26, 30]]);
    expect(strokedRects(ctx, "#2563eb")).toEqual([[140, ya - 28, 60, 28]]);
    const weight = paintsIn(ctx, "stroke", "#dc2626").find((p) => p.state.lineWidth === 2);
    expect(weight && pathPoints(weight)[0]).toEqual([xp + 14, ya + 110]);
    expect(findText(ctx, "mg")?.x).toBe(xp + 28);
    expect(findText(ctx, "F = ma")).toMatchObject({ y: 560, color: "#dc2626" });
    expect(ctx.texts().find((t) => t.text === "F = ma")?.x).toBeCloseTo(440, 9);
    expect(findText(ctx, "牛顿第二定律实验")).toBeDefined();
  });

  it("drops four balls beside the ruler with the dashed path between the first and the last", () => {
    const ctx = experiment({ scene: "gravity" });
    const balls = arcs(ctx).filter((arc) => arc.r === 10 && arc.paint.op === "stroke");
    expect(balls.every((b) => b.x === 360)).toBe(true);
    // Equal times from rest: s ∝ t², so successive gaps grow 1 : 3 : 5.
    const ys = balls.map((b) => b.y);
    const gaps = ys.slice(1).map((y, i) => y - ys[i]);
    expect(gaps[1] / gaps[0]).toBeCloseTo(3, 9);
    expect(gaps[2] / gaps[0]).toBeCloseTo(5, 9);
    const dashed = paintsIn(ctx, "stroke", "#6b7280").filter((p) => p.state.lineDash.length > 0).map(pathPoints);
    expect(dashed).toEqual([[[360, ys[0] + 12], [360, ys[3] - 12]]]);
    const long = segmentsIn(ctx, "#6b7280", 1).filter(([[x1], [x2]]) => x2 - x1 === 12);
    expect(long.map(([[, y]]) => y)).toEqual([60, 300, 540]);
    expect(findText(ctx, "100")?.rightX).toBeCloseTo(320 - 12 - 8, 6);
    expect(findText(ctx, "h = ½gt²")).toMatchObject({ x: 480, y: 560 });
    expect(texts(ctx).filter((t) => t === "t")).toHaveLength(4);
    expect(overlappingTexts(ctx)).toEqual([]);
    // The g arrow stays clear of the time labels beside the balls.
    const g = paintsIn(ctx, "stroke", "#dc2626").find((p) => p.state.lineWidth === 2.5);
    const timeLabels = textBoxes(ctx).filter((b) => b.text.startsWith(" = "));
    expect(timeLabels).toHaveLength(4);
    for (const box of timeLabels) expect(box.x + box.w).toBeLessThan((g && pathPoints(g)[0][0]) ?? 0);
    expect(findText(ctx, "自由落体实验")).toBeDefined();
  });
});

describe("physics:experiment measurements", () => {
  it.each([
    ["timer", 8, 6, [60, 420], 70],
    ["newton", 7, 5, [440, 48], 450],
    ["gravity", 8, 6, [480, 90], 490],
  ])("%s: %s entries print the first %s under the heading", (scene, given, shown, [hx, hy], rowX) => {
    const ctx = experiment({ scene, measurements: rows(given) });
    const heading = ctx.texts().find((t) => t.text === "测量数据:");
    expect(heading).toMatchObject({ y: hy, fontSize: 13 });
    expect(heading?.x).toBeCloseTo(hx, 9);
    const printed = ctx.texts().filter((t) => t.color === "#16a34a" && t.fontSize === 12 && t.text.startsWith(": "));
    expect(printed.map((t) => t.text)).toEqual(Array.from({ length: shown }, (_, i) => `: ${i}m`));
    const names = ctx.texts().filter((t) => t.text === "x");
    expect(names.map((t) => t.y)).toEqual(Array.from({ length: shown }, (_, i) => hy + 20 + 20 * i));
    for (const t of names) expect(t.x).toBeCloseTo(rowX, 9);
  });

  it("prints text values, leaves out an absent unit, skips entries that are not objects and prints nothing for none", () => {
    const ctx = experiment({ measurements: [null, { name: "T", value: "0.02 s" }, 5, { name: "v", value: 1.5, unit: "m/s" }] });
    expect(texts(ctx)).toEqual(expect.arrayContaining(["T: 0.02 s", "v: 1.5m/s"]));
    expect(findText(ctx, "v: 1.5m/s")?.y).toBe(420 + 40);
    expect(texts(experiment({ measurements: [] }))).not.toContain("测量数据:");
  });
});

describe("physics:experiment with untrusted configs", () => {
  it("shows its error text over the set-up already drawn when a measurement cannot be read", () => {
    const failing = { name: "t", get value(): number { throw new Error("broken row"); } };
    const ctx = experiment({ scene: "gravity", measurements: [failing] });
    expect(arcs(ctx).filter((arc) => arc.r === 10 && arc.paint.op === "stroke")).toHaveLength(4);
    expect(ctx.texts().find((t) => t.text === "实验装置渲染出错")).toMatchObject({ x: 340, y: 300, fontSize: 16, color: "#dc2626" });
  });

  // The renderer catches its own failures and draws its error text, so the sweep looks for that text: no variant may need it.
  it.each(["timer", "newton", "gravity"])("draws the %s scene and every hostile variant of it without its error text", (scene) => {
    const sample = { scene, labels: true, measurements: [{ name: "t", value: 1, unit: "s" }] };
    expect(noticeDrawn(experiment(sample), ["实验装置渲染出错"])).toBeUndefined();
    expect(hostileSweep("physics:experiment", sample, ["实验装置渲染出错"])).toEqual({ problems: [], notices: {} });
  });
});

