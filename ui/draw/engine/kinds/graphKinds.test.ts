import { describe, expect, it } from "vitest";
import { hostileVariants, renderProblem } from "../testing/renderRecorded";
import type { RecordingContext } from "../testing/recordingContext";
import { findText, render } from "../testing/readers";
import { boxExit } from "../kindKit";
import { flowBoxSize } from "./flowchart";
import { layerNodes } from "./graphShared";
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

  it("ends on a cycle at the pass limit", () => {
    const layers = layerNodes(["a", "b"], [{ from: "a", to: "b", label: "" }, { from: "b", to: "a", label: "" }]);
    // Each of the 2 + 2 + 4 passes lifts both nodes once more.
    expect(layers.length).toBeLessThanOrEqual(2 * (2 + 2 + 4) + 1);
    expect(layers.flat().sort()).toEqual([0, 1]);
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

  it("ends on a cycle and still draws every box", () => {
    const ctx = graph("diagram:flowchart", { nodes: [{ id: "a", text: "A" }, { id: "b", text: "B" }], edges: [{ from: "a", to: "b" }, { from: "b", to: "a" }] });
    expect(ctx.texts().map((t) => t.text)).toEqual(["A", "B"]);
  });

  it("says 流程图为空 without nodes", () => {
    expect(graph("diagram:flowchart", { nodes: [] }).texts().map((t) => t.text)).toEqual(["流程图为空"]);
  });
});

describe("diagram:mindmap", () => {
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
    expect(boxFillBefore(ctx, "c2")).toBe("#9333ea");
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
