import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../testing/renderRecorded";
import type { RecordingContext } from "../testing/recordingContext";
import { findText, render, screenTexts } from "../testing/readers";
import { boxExit } from "../kindKit";
import { flowBoxSize } from "./flowchart";
import { backEdges, layerNodes } from "./graphShared";
import { MINDMAP_PALETTE } from "./mindmap";


/** The graph kinds are drawn on a 600 × 400 area unless a test asks for another. */
const graph = (kind: string, config: unknown) => render(kind, config, 600, 400);

const at = (ctx: RecordingContext, text: string) => {
  const t = findText(ctx, text);
  const round = (v: number) => Math.round(v * 1e6) / 1e6;
  return t && [round(t.centreX), round(t.middleY)];
};

/** The fill colour of the box drawn just before a text (boxes are filled, outlined, then labelled). */
function boxFillBefore(ctx: RecordingContext, text: string): unknown {
  const index = ctx.calls.findIndex((call) => call.op === "fillText" && call.text === text);
  const fills = ctx.calls.slice(0, index).filter((call) => call.op === "fill");
  return fills.at(-1)?.state.fillStyle;
}

describe("layering", () => {
  it.each([
    ["a chain", ["a", "b", "c"], [["a", "b"], ["b", "c"]], [[0], [1], [2]]],
    ["a shortcut lifts to the longest path", ["a", "b", "c"], [["a", "c"], ["a", "b"], ["b", "c"]], [[0], [1], [2]]],
    ["an edge into a missing node adds an empty layer", ["a"], [["a", "x"]], [[0], []]],
    ["a missing source counts as layer 0", ["a"], [["x", "a"]], [[], [0]]],
  ])("%s", (_label, ids, edges, layers) => {
    expect(layerNodes(ids, edges.map(([from, to]) => ({ from, to, label: "" })))).toEqual(layers);
  });

  const links = (edges: string[][]) => edges.map(([from, to]) => ({ from, to, label: "" }));

  it.each([
    ["a two-node loop", ["a", "b"], [["a", "b"], ["b", "a"]], [["b", "a"]], [[0], [1]]],
    ["a self loop", ["a", "b"], [["a", "a"], ["a", "b"]], [["a", "a"]], [[0], [1]]],
    ["a loop back to a test", ["s", "t", "p", "e"], [["s", "t"], ["t", "p"], ["p", "t"], ["t", "e"]], [["p", "t"]], [[0], [1], [2, 3]]],
    ["a cycle nothing enters starts at its first node", ["x", "y", "z"], [["y", "z"], ["z", "x"], ["x", "y"]], [["z", "x"]], [[0], [1], [2]]],
    ["no cycle, no back edge", ["a", "b", "c"], [["a", "b"], ["a", "c"], ["b", "c"]], [], [[0], [1], [2]]],
  ])("%s: the back edges close the cycles and every node is in one layer", (_label, ids, edges, back, layers) => {
    const all = links(edges);
    expect([...backEdges(ids, all)].map((link) => [link.from, link.to])).toEqual(back);
    expect(layerNodes(ids, all)).toEqual(layers);
  });
});

describe("diagram:flowchart", () => {
  const chain = {
    nodes: [
      { id: "s", text: "开始", type: "start" },
      { id: "p", text: "处理", type: "process" },
      { id: "e", text: "结束", type: "end" },
    ],
    edges: [
      { from: "s", to: "p" },
      { from: "p", to: "e", label: "完成" },
      { from: "p", to: "ghost" },
    ],
  };

  it("puts start, process and end 110 px apart around the centre line", () => {
    const ctx = graph("diagram:flowchart", chain);
    expect([at(ctx, "开始"), at(ctx, "处理"), at(ctx, "结束")]).toEqual([
      [300, 90],
      [300, 200],
      [300, 310],
    ]);
    expect(boxFillBefore(ctx, "开始")).toBe("#22c55e");
    expect(boxFillBefore(ctx, "结束")).toBe("#ef4444");
  });

  it("centres the label pill on the bend above the target", () => {
    const ctx = graph("diagram:flowchart", chain);
    // Process bottom 225, end top 285: the bend is at y = 255 on the target's x.
    expect(at(ctx, "完成")).toEqual([300, 255]);
  });

  it("skips an edge to a missing node: two edges, two arrow heads", () => {
    const ctx = graph("diagram:flowchart", chain);
    const heads = ctx.paints("fill").filter((p) => p.state.fillStyle === "#374151");
    expect(heads).toHaveLength(2);
  });

  it.each([
    ["decision", "四个字符", { w: 120, h: 68 }],
    ["decision", "0123456789", { w: 188, h: 68 }],
    ["process", "x", { w: 120, h: 50 }],
  ])("a %s box of %s is %j", (type, text, size) => {
    expect(flowBoxSize(text, type)).toEqual(size);
  });

  it("lays out left to right for any orientation but vertical", () => {
    const ctx = graph("diagram:flowchart", { ...chain, orientation: "horizontal" });
    const [s, p] = [at(ctx, "开始"), at(ctx, "处理")];
    expect(s?.[1]).toBe(200);
    expect(p?.[1]).toBe(200);
    expect((p?.[0] ?? 0) - (s?.[0] ?? 0)).toBeGreaterThanOrEqual(120);
  });

  const sumToN = {
    nodes: [
      { id: "s", text: "开始", type: "start" },
      { id: "in", text: "输入 n", type: "io" },
      { id: "init", text: "i = 1, s = 0" },
      { id: "t", text: "i ≤ n ?", type: "decision" },
      { id: "add", text: "s = s + i" },
      { id: "inc", text: "i = i + 1" },
      { id: "out", text: "输出 s", type: "io" },
      { id: "e", text: "结束", type: "end" },
    ],
    edges: [
      { from: "s", to: "in" },
      { from: "in", to: "init" },
      { from: "init", to: "t" },
      { from: "t", to: "add", label: "是" },
      { from: "add", to: "inc" },
      { from: "inc", to: "t", label: "继续" },
      { from: "t", to: "out", label: "否" },
      { from: "out", to: "e" },
    ],
  };
  const boxTexts = sumToN.nodes.map((node) => node.text);

  it.each([
    ["vertical", 800, 600],
    ["vertical", 600, 400],
    ["vertical", 320, 200],
    ["horizontal", 800, 600],
    ["horizontal", 600, 400],
  ])("draws every box of a loop once and inside the area (%s, %d × %d)", (orientation, width, height) => {
    const drawn = screenTexts(render("diagram:flowchart", { ...sumToN, orientation }, width, height));
    for (const text of boxTexts) expect(drawn.filter((t) => t.text === text), text).toHaveLength(1);
    for (const t of drawn) {
      expect(t.left, t.text).toBeGreaterThanOrEqual(0);
      expect(t.right, t.text).toBeLessThanOrEqual(width);
      expect(t.top, t.text).toBeGreaterThanOrEqual(0);
      expect(t.bottom, t.text).toBeLessThanOrEqual(height);
    }
  });

  it.each(["vertical", "horizontal"])("runs no edge of a loop through a box (%s)", (orientation) => {
    const ctx = render("diagram:flowchart", { ...sumToN, orientation }, 900, 700);
    const boxes = sumToN.nodes.map((node) => {
      const t = findText(ctx, node.text)!;
      const { w, h } = flowBoxSize(node.text, node.type ?? "process");
      return { text: node.text, left: t.centreX - w / 2 + 1, right: t.centreX + w / 2 - 1, top: t.middleY - h / 2 + 1, bottom: t.middleY + h / 2 - 1 };
    });
    const edges = ctx.paints("stroke").filter((p) => p.state.strokeStyle === "#374151");
    expect(edges.length).toBeGreaterThan(0);
    for (const edge of edges) {
      const [[x1, y1], [x2, y2]] = (edge.path ?? []).map((c) => c.args);
      for (const box of boxes) {
        // Axis-aligned segments: one crosses a box when it overlaps the box's inside on both axes.
        const acrossX = Math.max(x1, x2) > box.left && Math.min(x1, x2) < box.right;
        const acrossY = Math.max(y1, y2) > box.top && Math.min(y1, y2) < box.bottom;
        expect(acrossX && acrossY, `${[x1, y1, x2, y2].map(Math.round).join(",")} through ${box.text}`).toBe(false);
      }
    }
  });

  it("returns the loop along a lane right of every box, up into the test's side", () => {
    const ctx = render("diagram:flowchart", sumToN, 800, 600);
    const drawn = screenTexts(ctx);
    const test = drawn.find((t) => t.text === "i ≤ n ?");
    const inc = drawn.find((t) => t.text === "i = i + 1");
    const label = drawn.find((t) => t.text === "继续");
    const widest = Math.max(...drawn.filter((t) => boxTexts.includes(t.text)).map((t) => t.right));
    expect(label && label.left).toBeGreaterThan(widest);
    // The pill sits between the increment's row and the test's row.
    expect(label && test && inc && [label.top > test.bottom, label.bottom < inc.top]).toEqual([true, true]);
    // The test is above the loop body: the layering did not push it down the cycle.
    expect(test && inc && test.bottom < inc.top).toBe(true);
  });

  it("says 流程图为空 without nodes", () => {
    expect(graph("diagram:flowchart", { nodes: [] }).texts().map((t) => t.text)).toEqual(["流程图为空"]);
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

describe("diagram:mindmap", () => {
  it("writes every branch in a colour readable on its box (contrast at least 4.5)", () => {
    const ctx = render("diagram:mindmap", { center: "C", branches: MINDMAP_PALETTE.map((_, i) => ({ text: `b${i}`, children: [{ text: `c${i}` }] })) });
    const branchTexts = ctx.texts().filter((t) => /^[bc]\d$/.test(t.text));
    expect(branchTexts).toHaveLength(2 * MINDMAP_PALETTE.length);
    for (const t of branchTexts) expect(contrast(String(boxFillBefore(ctx, t.text)), String(t.color)), t.text).toBeGreaterThanOrEqual(4.5);
  });

  const five = {
    center: "中心",
    branches: [
      { text: "L1", children: [{ text: "c1" }, { text: "c2" }] },
      { text: "L2" },
      { text: "L3" },
      { text: "R1" },
      { text: "" },
    ],
  };

  it("splits five radial branches 3 left and 2 right, each side starting the palette again", () => {
    const ctx = render("diagram:mindmap", five, 800, 600);
    for (const name of ["L1", "L2", "L3"]) expect(at(ctx, name)?.[0]).toBe(400 - 170);
    expect(at(ctx, "R1")?.[0]).toBe(400 + 170);
    expect(boxFillBefore(ctx, "L3")).toBe(MINDMAP_PALETTE[2]);
    expect(boxFillBefore(ctx, "R1")).toBe("#2563eb");
    expect(boxFillBefore(ctx, "c2")).toBe(MINDMAP_PALETTE[2]);
    expect(at(ctx, "c2")?.[0]).toBe(400 - 340);
  });

  it("names an empty branch 分支 and stacks the first side around the centre's y", () => {
    const ctx = render("diagram:mindmap", five, 800, 600);
    expect(at(ctx, "分支")).toEqual([570, 300 + 25]);
    // Left spans: L1 holds two leaves (36 + 14 + 36 = 86), then 36 and 36, with 14 px between: 186 in all.
    expect(at(ctx, "L1")?.[1]).toBe(300 - 93 + 43);
    expect(at(ctx, "L3")?.[1]).toBe(300 + 93 - 18);
  });

  it("says 思维导图为空 for an empty centre", () => {
    expect(graph("diagram:mindmap", { center: "", branches: [{ text: "a" }] }).texts().map((t) => t.text)).toEqual(["思维导图为空"]);
  });
});

describe("diagram:concept", () => {
  it("puts the node that starts every relation alone in layer 0 as the hub", () => {
    const config = {
      nodes: [{ id: "b", text: "乙" }, { id: "a", text: "甲" }, { id: "c", text: "丙" }],
      relations: [{ from: "a", to: "b", label: "包含" }, { from: "a", to: "c" }],
    };
    const ctx = render("diagram:concept", config, 800, 600);
    expect(at(ctx, "甲")).toEqual([400, 70 + (600 - 140 - 120) / 2]);
    expect(boxFillBefore(ctx, "甲")).toBe("#dc2626");
    expect(boxFillBefore(ctx, "乙")).toBe("#2563eb");
    const [b, c] = [at(ctx, "乙"), at(ctx, "丙")];
    expect(b?.[1]).toBe(c?.[1]);
    expect((c?.[0] ?? 0) - (b?.[0] ?? 0)).toBe(70 + 50);
    expect(ctx.texts().map((t) => t.text)).toContain("包含");
  });

  it("keeps two opposite relations' arrows and pills apart", () => {
    const ctx = render("diagram:concept", {
      nodes: [{ id: "p", text: "生产者" }, { id: "c", text: "消费者" }],
      relations: [{ from: "p", to: "c", label: "被捕食" }, { from: "c", to: "p", label: "传播种子" }],
    });
    const [a, b] = [findText(ctx, "被捕食")!, findText(ctx, "传播种子")!];
    const apart = Math.abs(a.middleY - b.middleY) >= 18 || a.rightX + 10 <= b.x || b.rightX + 10 <= a.x;
    expect(apart).toBe(true);
    const shafts = ctx.paints("stroke").filter((p) => p.state.strokeStyle === "#6b7280").map((p) => p.path?.map((c) => c.args.slice(0, 2)));
    expect(shafts).toHaveLength(2);
    expect(shafts[0]).not.toEqual(shafts[1]?.slice().reverse());
  });

  it("draws a single radial node at the top of the circle, not at the centre", () => {
    const ctx = render("diagram:concept", { layout: "radial", nodes: [{ id: "a", text: "甲" }] }, 800, 600);
    expect(at(ctx, "甲")).toEqual([400, 300 - (300 - 70)]);
  });

  it.each([
    [[0, 0], 40, 20, [100, 0], [40, 0]],
    [[0, 0], 40, 20, [0, -100], [0, -20]],
    [[0, 0], 40, 20, [100, 100], [20, 20]],
    [[5, 5], 40, 20, [5, 5], [5, 5]],
  ])("a ray from %j in a %d × %d half-box towards %j leaves at %j", (centre, hw, hh, towards, exit) => {
    expect(boxExit(centre as [number, number], hw, hh, towards as [number, number])).toEqual(exit);
  });
});

describe("diagram:orgchart", () => {
  it("sets two roots side by side 36 px apart and colours a node whose parent is missing as a leaf", () => {
    const ctx = graph("diagram:orgchart", { nodes: [{ id: "a", title: "校长" }, { id: "b", title: "教务", parent: "nobody" }] });
    const [a, b] = [at(ctx, "校长"), at(ctx, "教务")];
    expect(a?.[1]).toBe(82);
    expect((b?.[0] ?? 0) - (a?.[0] ?? 0)).toBe(90 + 36);
    expect(boxFillBefore(ctx, "校长")).toBe("#b91c1c");
    expect(boxFillBefore(ctx, "教务")).toBe("#15803d");
  });

  it("puts children 90 px lower under their parent, with the heading space", () => {
    const ctx = graph("diagram:orgchart", {
      title: "学校",
      nodes: [{ id: "r", title: "校长" }, { id: "x", title: "甲", parent: "r" }, { id: "y", title: "乙", parent: "r" }],
    });
    expect(at(ctx, "校长")).toEqual([300, 60 + 44 + 22]);
    expect(at(ctx, "甲")?.[1]).toBe(126 + 90);
    expect(at(ctx, "学校")).toEqual([300, 36]);
    expect(boxFillBefore(ctx, "校长")).toBe("#b91c1c");
  });

  it("draws neither node of a parent cycle", () => {
    const ctx = graph("diagram:orgchart", { nodes: [{ id: "a", title: "A", parent: "b" }, { id: "b", title: "B", parent: "a" }] });
    expect(ctx.texts()).toEqual([]);
    expect(ctx.paints()).toEqual([]);
  });
});

describe("graph kinds survive hostile configs", () => {
  const samples: [string, unknown][] = [
    ["diagram:flowchart", { orientation: "vertical", nodes: [{ id: "a", text: "A", type: "decision" }, { id: "b", text: "B" }], edges: [{ from: "a", to: "b", label: "是" }] }],
    ["diagram:mindmap", { center: "C", color: "#dc2626", orientation: "radial", branches: [{ text: "b", children: [{ text: "c", children: [{ text: "d" }] }] }] }],
    ["diagram:concept", { layout: "radial", nodes: [{ id: "a", text: "A" }, { id: "b", text: "B" }], relations: [{ from: "a", to: "b", label: "x" }] }],
    ["diagram:orgchart", { title: "T", nodes: [{ id: "a", title: "A" }, { id: "b", title: "B", parent: "a" }] }],
  ];
  it.each(samples)("%s", (kind, sample) => {
    for (const [label, config] of hostileVariants(sample)) {
      expect(renderProblem({ kind, config }), label).toBeUndefined();
    }
  });

  it("bounds a mind map nested deeper than any student would write", () => {
    let branch: Record<string, unknown> = { text: "leaf" };
    for (let i = 0; i < 5000; i++) branch = { text: `n${i}`, children: [branch] };
    expect(renderProblem({ kind: "diagram:mindmap", config: { center: "C", branches: [branch] } })).toBeUndefined();
  });
});
