// Every general kind keeps its drawing inside the area, whatever the size of
// its config: wide ones (many boxes side by side) and deep ones (many levels),
// at the full-screen panel's size and at a small card's size.
import { describe, expect, it } from "vitest";
import { paintedExtent, render, screenTexts } from "../testing/readers";

const range = (n: number) => Array.from({ length: n }, (_, i) => i + 1);

const CONFIGS: [string, string, unknown][] = [
  ["diagram:flowchart", "a long loop", {
    nodes: range(14).map((i) => ({ id: `n${i}`, text: `第 ${i} 步处理`, type: i === 1 ? "start" : i === 14 ? "end" : "process" })),
    edges: [...range(13).map((i) => ({ from: `n${i}`, to: `n${i + 1}` })), { from: "n12", to: "n3", label: "重复" }],
  }],
  ["diagram:flowchart", "a wide fan-out", {
    nodes: [{ id: "r", text: "开始", type: "start" }, ...range(9).map((i) => ({ id: `c${i}`, text: `分支处理 ${i}` }))],
    edges: range(9).map((i) => ({ from: "r", to: `c${i}` })),
  }],
  ["diagram:orgchart", "a wide school", {
    title: "学校组织结构",
    nodes: [{ id: "r", title: "校长" }, ...range(12).map((i) => ({ id: `d${i}`, title: `第${i}教研组`, parent: "r" }))],
  }],
  ["diagram:orgchart", "a deep chain", {
    nodes: range(10).map((i) => ({ id: `l${i}`, title: `第 ${i} 级`, ...(i > 1 ? { parent: `l${i - 1}` } : {}) })),
  }],
  ["diagram:mindmap", "many branches", {
    center: "光合作用",
    branches: range(10).map((i) => ({ text: `要点 ${i}`, children: range(4).map((j) => ({ text: `细节 ${i}.${j}` })) })),
  }],
  ["diagram:mindmap", "a deep branch", {
    center: "中心",
    orientation: "right",
    branches: [range(8).reduceRight<Record<string, unknown>>((child, i) => ({ text: `第 ${i} 层`, children: [child] }), { text: "叶" })],
  }],
  ["diagram:concept", "a wide layer", {
    nodes: [{ id: "h", text: "生态系统" }, ...range(9).map((i) => ({ id: `c${i}`, text: `组成成分 ${i}` }))],
    relations: range(9).map((i) => ({ from: "h", to: `c${i}`, label: "包括" })),
  }],
  ["diagram:concept", "a circle of long names", {
    layout: "circle",
    nodes: range(8).map((i) => ({ id: `c${i}`, text: `很长的概念名称第 ${i} 个` })),
  }],
  ["diagram:venn", "three sets", {
    title: "数的分类",
    sets: [{ label: "偶数", values: ["2", "4"] }, { label: "质数", values: ["2", "3"] }, { label: "小于5", values: ["2", "3", "4"] }],
  }],
  ["diagram:numberline", "rays both ways", {
    range: [-5, 5],
    intervals: [{ start: 1, end: null, inclusive: [false, false], label: "x > 1" }, { start: null, end: -2, label: "x ≤ -2" }],
  }],
];

describe("general kinds fit the area", () => {
  it.each(CONFIGS.flatMap(([kind, label, config]) => [[800, 600], [640, 420], [320, 240]].map(([w, h]) => [kind, label, w, h, config] as const)))(
    "%s, %s, on %d × %d",
    (kind, _label, width, height, config) => {
      const ctx = render(kind, config, width, height);
      const drawn = screenTexts(ctx);
      expect(drawn.length).toBeGreaterThan(0);
      for (const t of drawn) {
        expect(t.left, t.text).toBeGreaterThanOrEqual(-0.5);
        expect(t.right, t.text).toBeLessThanOrEqual(width + 0.5);
        expect(t.top, t.text).toBeGreaterThanOrEqual(-0.5);
        expect(t.bottom, t.text).toBeLessThanOrEqual(height + 0.5);
      }
      const painted = paintedExtent(ctx);
      expect(painted.left).toBeGreaterThanOrEqual(-0.5);
      expect(painted.right).toBeLessThanOrEqual(width + 0.5);
      expect(painted.top).toBeGreaterThanOrEqual(-0.5);
      expect(painted.bottom).toBeLessThanOrEqual(height + 0.5);
    },
  );
});
