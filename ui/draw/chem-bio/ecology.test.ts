import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../engine/testing/renderRecorded";
import { findText, placed, render, texts } from "../engine/testing/readers";
import type { DrawCall, RecordingContext } from "../engine/testing/recordingContext";
import { foodWebPositions } from "./ecology";

const ecology = (config: unknown, width?: number, height?: number) => render("bio:ecology", config, width, height);
const round = (n: number) => +n.toFixed(6);
/** The filled rounded boxes: their centre (from the first corner arc), width and fill. */
const boxes = (ctx: RecordingContext) =>
  ctx.paints("fill").filter((p) => p.path?.filter((c) => c.op === "arc").length === 4).map((p) => {
    const xs = (p.path ?? []).flatMap((c) => (c.op === "moveTo" || c.op === "lineTo" ? [c.args[0]] : []));
    const ys = (p.path ?? []).flatMap((c) => (c.op === "moveTo" || c.op === "lineTo" ? [c.args[1]] : []));
    return { left: Math.min(...xs), right: Math.max(...xs), top: Math.min(...ys), bottom: Math.max(...ys), fill: p.state.fillStyle };
  });
/** Arrowheads: filled triangles, whose path starts at the tip. */
const arrowTips = (ctx: RecordingContext, colour: string) =>
  ctx.paints("fill").filter((p: DrawCall) => p.state.fillStyle === colour && p.path?.length === 4 && p.path[3].op === "closePath").map((p) => p.path?.[0].args ?? []);

describe("bio:ecology food chain", () => {
  it("lines the default chain up centred on one row, arrows from box edge to box edge with 能量 above", () => {
    const ctx = ecology({});
    // d = min(90, 720 / 4 − 30) = 90, row y = 300, first centre (800 − 480) / 2 + 45.
    const centres = [205, 335, 465, 595];
    expect(boxes(ctx).map((b) => [round((b.left + b.right) / 2), b.right - b.left, round((b.top + b.bottom) / 2), b.bottom - b.top, b.fill])).toEqual(
      centres.map((x, i) => [x, 90, 300, 40, i === 0 ? "#16a34a" : "#dc2626"]),
    );
    expect(ctx.texts().filter((t) => t.color === "#ffffff").map((t) => findText(ctx, t.text)?.centreX)).toEqual(centres);
    expect(arrowTips(ctx, "#1f2937").map(([x, y]) => [x, y])).toEqual(centres.slice(1).map((x) => [x - 45, 300]));
    const energy = ctx.texts().filter((t) => t.text === "能量");
    expect(energy).toHaveLength(3);
    expect(energy[0]).toMatchObject({ y: 286, fontSize: 10, color: "#2563eb" });
    expect(findText(ctx, "能量")?.centreX).toBeCloseTo(270, 6);
    expect(texts(ctx)).toEqual(expect.arrayContaining(["食物链", "箭头方向: 能量流动方向 (被捕食者 → 捕食者)"]));
  });

  it("colours boxes by role and leaves the explanations out without labels", () => {
    const ctx = ecology({
      labels: false,
      organisms: [
        { name: "藻类", role: "producer" },
        { name: "细菌", role: "decomposer" },
        { name: "虾", role: "omnivore" },
      ],
    });
    expect(boxes(ctx).map((b) => b.fill)).toEqual(["#16a34a", "#7c3aed", "#dc2626"]);
    expect(texts(ctx)).toEqual(["藻类", "细菌", "虾", "食物链"]);
  });
});

describe("bio:ecology food web", () => {
  // 800 × 600 with levels 0 … 3: row height 125, row l at y = 112.5 + 125·l.
  const rowY = (level: number) => 112.5 + 125 * level;

  it("places the default web in rows by level and ends every default flow's arrow on its target box's edge", () => {
    const ctx = ecology({ type: "foodweb" });
    const placedBoxes = boxes(ctx).map((b) => [round((b.left + b.right) / 2), round((b.top + b.bottom) / 2), b.right - b.left, b.bottom - b.top]);
    expect(placedBoxes).toEqual([
      [225, rowY(0), 70, 36],
      [575, rowY(0), 70, 36],
      [225, rowY(1), 70, 36],
      [575, rowY(1), 70, 36],
      [225, rowY(2), 70, 36],
      [575, rowY(2), 70, 36],
      [400, rowY(3), 70, 36],
    ]);
    const tips = arrowTips(ctx, "#1f2937");
    // Every organism of one level feeds every organism of the next: 4 + 4 + 2 flows.
    expect(tips).toHaveLength(10);
    const targets = placedBoxes.slice(2);
    for (const [x, y] of tips) {
      const onEdge = targets.some(([cx, cy]) => {
        const [dx, dy] = [Math.abs(x - cx), Math.abs(y - cy)];
        return (Math.abs(dx - 35) < 1e-6 && dy <= 18 + 1e-6) || (Math.abs(dy - 18) < 1e-6 && dx <= 35 + 1e-6);
      });
      expect(onEdge, `tip ${x}, ${y}`).toBe(true);
    }
    // The boxes come after the arrows, so they lie over them.
    const firstBox = ctx.calls.findIndex((c) => c.op === "fill" && c.path?.filter((p) => p.op === "arc").length === 4);
    const lastArrow = ctx.calls.findLastIndex((c) => c.op === "fill" && c.state.fillStyle === "#1f2937");
    expect(lastArrow).toBeLessThan(firstBox);
    expect(texts(ctx)).toEqual(expect.arrayContaining(["食物网", "绿色=生产者  红色=消费者  紫色=分解者"]));
  });

  it("bends an arrow round an organism that stands in its way, so that no arrow is hidden behind a box", () => {
    const organisms = [
      { name: "草", role: "producer", level: 0 },
      { name: "鼠", role: "consumer", level: 1 },
      { name: "蛇", role: "consumer", level: 2 },
      { name: "鹰", role: "consumer", level: 3 },
    ];
    const flows = [
      { from: "草", to: "鼠" },
      { from: "鼠", to: "蛇" },
      { from: "蛇", to: "鹰" },
      { from: "鼠", to: "鹰" },
    ];
    const ctx = ecology({ type: "foodweb", organisms, flows });
    const centres = foodWebPositions(organisms as never, 800, 600);
    const byName = new Map(organisms.map((o, i) => [o.name, centres[i]]));
    // Every arrow's path, sampled along its lines and curves, stays out of every box but its own two ends'.
    const paths = ctx.paints("stroke").filter((p) => p.state.strokeStyle === "#1f2937" && p.state.lineWidth === 1.5);
    expect(paths.length).toBeGreaterThanOrEqual(4);
    const sample = (path: { op: string; args: number[] }[]): [number, number][] => {
      const points: [number, number][] = [];
      let at: [number, number] = [0, 0];
      for (const c of path) {
        if (c.op === "moveTo") at = [c.args[0], c.args[1]];
        else if (c.op === "lineTo" || c.op === "quadraticCurveTo") {
          const end: [number, number] = [c.args[c.args.length - 2], c.args[c.args.length - 1]];
          const control: [number, number] = c.op === "quadraticCurveTo" ? [c.args[0], c.args[1]] : [(at[0] + end[0]) / 2, (at[1] + end[1]) / 2];
          for (let k = 1; k < 40; k++) {
            const t = k / 40;
            points.push([(1 - t) ** 2 * at[0] + 2 * (1 - t) * t * control[0] + t * t * end[0], (1 - t) ** 2 * at[1] + 2 * (1 - t) * t * control[1] + t * t * end[1]]);
          }
          at = end;
        }
      }
      return points;
    };
    for (const path of paths) {
      const points = sample(path.path ?? []);
      for (const [name, [bx, by]] of byName) {
        const inside = points.filter(([x, y]) => Math.abs(x - bx) < 35 - 1 && Math.abs(y - by) < 18 - 1);
        expect(inside, `an arrow through ${name}`).toEqual([]);
      }
    }
    // The 鼠 → 鹰 arrow, straight, would run through 蛇: it is drawn as a curve.
    expect(paths.some((p) => p.path?.some((c) => c.op === "quadraticCurveTo"))).toBe(true);
  });

  it("skips flows that name an organism not listed, and labels the others above their midpoint", () => {
    const ctx = ecology({
      type: "foodweb",
      organisms: [
        { name: "草", role: "producer", level: 0 },
        { name: "兔", role: "consumer", level: 1 },
      ],
      flows: [
        { from: "草", to: "兔", label: "被吃" },
        { from: "草", to: "羊", label: "不画" },
        { from: "狮", to: "兔" },
      ],
    });
    // Two rows of 250 px: 草 at (400, 175), 兔 at (400, 425); the arrow runs straight down between the boxes.
    expect(arrowTips(ctx, "#1f2937")).toEqual([[400, 425 - 18]]);
    expect(findText(ctx, "被吃")).toMatchObject({ centreX: 400, fontSize: 10, color: "#2563eb" });
    expect(ctx.texts().find((t) => t.text === "被吃")?.y).toBe(300 - 8);
    expect(texts(ctx)).not.toContain("不画");
  });
});

describe("bio:ecology energy pyramid", () => {
  it("draws four bands from a triangle at the apex, naming the organisms of each level and ignoring levels above 3", () => {
    const ctx = ecology({
      type: "pyramid",
      organisms: [
        { name: "草", role: "producer", level: 0 },
        { name: "树", role: "producer" },
        { name: "兔", role: "consumer", level: 1 },
        { name: "鹰", role: "consumer", level: 3 },
        { name: "龙", role: "consumer", level: 5 },
      ],
    });
    // Base y 550, P = min(360, 480·1.2) = 360.
    const bands = ctx.paints("fill").filter((p) => p.path?.length === 5 && p.state.fillStyle !== "#1f2937");
    expect(bands.map((p) => p.state.fillStyle)).toEqual(["#7c3aed", "#dc2626", "#ea580c", "#16a34a"]);
    expect(bands[0].path?.slice(0, 4).map((c) => c.args)).toEqual([[400, 70], [400, 70], [490, 190], [310, 190]]);
    expect(bands[3].path?.slice(0, 4).map((c) => c.args)).toEqual([[130, 430], [670, 430], [760, 550], [40, 550]]);
    expect(findText(ctx, "生产者")?.middleY).toBeCloseTo(490, 6);
    expect(findText(ctx, "草、树")).toMatchObject({ centreX: 400, middleY: 508, fontSize: 11, color: "#fef3c7" });
    expect(findText(ctx, "鹰")?.middleY).toBeCloseTo(148, 6);
    expect(texts(ctx)).not.toContain("龙");
    expect(arrowTips(ctx, "#2563eb")).toEqual([[790, 70]]);
    // The arrow stands 10 px from the right edge, so its texts go to its left.
    expect(findText(ctx, "减少")?.rightX).toBeCloseTo(778, 6);
    expect(ctx.texts().find((t) => t.text === "减少")?.y).toBe(326);
    expect(texts(ctx)).toEqual(expect.arrayContaining(["顶级消费者", "次级消费者", "初级消费者", "生态金字塔", "每级能量传递效率约 10% (能量逐级递减)"]));
  });

  it("puts the arrow's texts to its right where the canvas leaves room", () => {
    // 1200 × 400: P = (350 − 70)·1.2 = 336, arrow at 600 + 336 + 30.
    const ctx = ecology({ type: "pyramid" }, 1200, 400);
    expect(arrowTips(ctx, "#2563eb")).toEqual([[966, 70]]);
    expect(ctx.texts().filter((t) => t.text === "能量" || t.text === "减少").map((t) => [t.x, t.y])).toEqual([
      [978, 210],
      [978, 226],
    ]);
  });

  it("has no organisms by default, and no explanations without labels", () => {
    expect(texts(ecology({ type: "pyramid", labels: false }))).toEqual(["顶级消费者", "次级消费者", "初级消费者", "生产者", "生态金字塔"]);
  });
});

describe("bio:ecology carbon cycle", () => {
  /** Each blue arrow's shaft as [from, to], and the stage discs by name. */
  const shafts = (ctx: RecordingContext) =>
    ctx.paints("stroke").filter((p) => p.state.strokeStyle === "#2563eb" && p.path?.length === 2).map((p) => p.path!.map((c) => c.args.slice(0, 2) as [number, number]));
  const discAt = (ctx: RecordingContext, name: string) => {
    const t = findText(ctx, name)!;
    return [t.centreX, t.middleY] as [number, number];
  };

  it.each([{ type: "cycle" }, { type: "cycle", cycle: "carbon" }, { type: "volcano" }])("%j names every arrow by a process that really moves carbon between those reservoirs", (config) => {
    const ctx = ecology(config);
    expect(texts(ctx)).toContain("碳循环");
    // The reservoirs only: no process drawn as a stage.
    const stages = ctx.texts().filter((t) => t.color === "#ffffff").map((t) => t.text);
    expect(stages).toEqual(["大气 CO₂", "植物", "动物", "分解者"]);
    // Every arrow runs from one reservoir to another; the process beside it is what a textbook names for that step.
    const expected: Record<string, string[]> = {
      "大气 CO₂→植物": ["光合作用"],
      "植物→动物": ["摄食"],
      "动物→分解者": ["遗体、粪便"],
      "分解者→大气 CO₂": ["分解作用"],
      "植物→大气 CO₂": ["呼吸作用"],
      "动物→大气 CO₂": ["呼吸作用"],
    };
    const nearest = (point: [number, number]) =>
      stages.reduce((best, name) => (Math.hypot(...discAt(ctx, name).map((v, i) => v - point[i]) as [number, number]) < Math.hypot(...discAt(ctx, best).map((v, i) => v - point[i]) as [number, number]) ? name : best));
    const drawn = shafts(ctx).map(([from, to]) => `${nearest(from)}→${nearest(to)}`);
    expect(drawn.sort()).toEqual(Object.keys(expected).sort());
    for (const processes of Object.values(expected)) for (const process of processes) expect(texts(ctx)).toContain(process);
  });

  it.each([
    [800, 600],
    [640, 420],
  ])("keeps every name of the carbon cycle clear of the others on %d × %d", (width, height) => {
    const boxes = ecology({ type: "cycle" }, width, height)
      .texts()
      .map((t) => placed(t))
      .map((t) => ({ text: t.text, left: t.x, right: t.rightX, top: t.middleY - t.fontSize / 2, bottom: t.middleY + t.fontSize / 2 }));
    for (let i = 0; i < boxes.length; i++)
      for (let j = i + 1; j < boxes.length; j++) {
        const [a, b] = [boxes[i], boxes[j]];
        const overlap = a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
        expect(overlap, `${a.text} / ${b.text}`).toBe(false);
      }
  });

  it("says which cycles it draws for one it does not know, rather than another cycle's stages", () => {
    const ctx = ecology({ type: "cycle", cycle: "sulfur" });
    expect(texts(ctx)).toContain("（没有 sulfur 循环的图）");
    expect(texts(ctx)).not.toContain("大气 CO₂");
  });
});

describe("bio:ecology matter cycles", () => {
  it.each([
    [{ type: "cycle", cycle: "nitrogen" }, "氮循环", "大气 N₂"],
    [{ type: "cycle", cycle: "water" }, "水循环", "海洋蒸发"],
  ])("%j draws six stages under %s, the first (%s) at the top", (config, title, first) => {
    const ctx = ecology(config);
    expect(texts(ctx)).toContain(title);
    expect(texts(ctx)).toContain("箭头: 物质流动方向 (循环过程)");
    // Centre (400, 300), radius 0.32·500 = 160.
    const discs = ctx.paints("fill").filter((p) => p.path?.[0].op === "arc" && p.path[0].args[2] === 22);
    expect(discs.map((p) => p.state.fillStyle)).toEqual(["#16a34a", "#ea580c", "#16a34a", "#dc2626", "#7c3aed", "#2563eb"]);
    discs.forEach((p, i) => {
      const angle = (Math.PI / 3) * i - Math.PI / 2;
      expect(p.path?.[0].args[0]).toBeCloseTo(400 + 160 * Math.cos(angle), 6);
      expect(p.path?.[0].args[1]).toBeCloseTo(300 + 160 * Math.sin(angle), 6);
    });
    expect(findText(ctx, first)).toMatchObject({ centreX: 400, middleY: 140 });
  });

  it("runs each arrow clockwise to the next stage, 26 px short of both discs' centres", () => {
    const ctx = ecology({ type: "cycle", cycle: "water", labels: false });
    const tips = arrowTips(ctx, "#2563eb");
    expect(tips).toHaveLength(6);
    // Neighbouring stages are one radius (160 px) apart; the last arrow returns to the top stage.
    const top: [number, number] = [400, 140];
    const last = [400 - 160 * Math.cos(Math.PI / 6), 300 - 160 * Math.sin(Math.PI / 6)];
    const [ux, uy] = [(top[0] - last[0]) / 160, (top[1] - last[1]) / 160];
    expect(tips[5][0]).toBeCloseTo(top[0] - 26 * ux, 6);
    expect(tips[5][1]).toBeCloseTo(top[1] - 26 * uy, 6);
    expect(texts(ctx)).not.toContain("箭头: 物质流动方向 (循环过程)");
  });
});

describe("bio:ecology missing and untrusted data", () => {
  it.each([
    ["foodchain", "食物链"],
    ["foodweb", "食物网"],
  ])("says a %s without organisms has no data", (type, title) => {
    const ctx = ecology({ type, organisms: [] });
    expect(texts(ctx)).toEqual(["（无生物数据）", title]);
    expect(ctx.texts()[0]).toMatchObject({ x: 340, y: 300, fontSize: 13 });
  });

  it("reports an organism without a name", () => {
    const ctx = ecology({ type: "foodweb", organisms: [{ name: "草" }, { role: "consumer", level: 1 }] });
    expect(texts(ctx)).toEqual(expect.arrayContaining(["⚠ 渲染失败", "第 2 个生物缺少 name"]));
    expect(boxes(ctx)).toHaveLength(0);
  });

  it("holds the default flows of a huge web to a bounded number of arrows", () => {
    const organisms = Array.from({ length: 500 }, (_, i) => ({ name: `o${i}`, role: "consumer", level: i % 2 }));
    const ctx = ecology({ type: "foodweb", organisms });
    expect(arrowTips(ctx, "#1f2937")).toHaveLength(500);
  });

  it.each(["foodchain", "foodweb", "pyramid", "cycle"])("draws every hostile variant of a %s config safely", (type) => {
    const sample = {
      type,
      cycle: "nitrogen",
      labels: true,
      organisms: [
        { name: "草", role: "producer", level: 0 },
        { name: "兔", role: "consumer", level: 1 },
      ],
      flows: [{ from: "草", to: "兔", label: "吃" }],
    };
    for (const [label, config] of hostileVariants(sample)) {
      expect(renderProblem({ kind: "bio:ecology", config }), label).toBeUndefined();
    }
    for (const [width, height] of [[10, 10], [0, 0], [1, 5000]]) {
      expect(renderProblem({ kind: "bio:ecology", config: { type } }, { width, height }), `${width}x${height}`).toBeUndefined();
    }
  });
});

describe("bio:ecology roles named like object members", () => {
  it.each(["toString", "constructor", "valueOf"])("fills an organism of role %s in the colour of an unknown role", (role) => {
    const ctx = ecology({ type: "foodchain", organisms: [{ name: "草", role }] });
    const fills = ctx.paints("fill").map((p) => p.state.fillStyle);
    expect(fills).toContain("#dc2626");
    expect(fills.some((fill) => typeof fill !== "string")).toBe(false);
  });
});
