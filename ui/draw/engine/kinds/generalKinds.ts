// The general kinds, in the order in which they register: each kind's
// renderer, the sample configs beside it and what the tutor is told about it
// (what it draws and the config fields its renderer reads, with the shape of
// each value: "a|b|c" lists the choices, "数" is a number, "布尔" a flag,
// "文本" a text, "[{x, y}]" a list of objects with those members).
import { registerGroup } from "../core";
import type { DiagramKindDescriptor } from "../core";
import { renderComparison } from "./comparison";
import { renderConceptMap } from "./conceptMap";
import { renderFlowchart } from "./flowchart";
import { renderMindmap } from "./mindmap";
import { renderNumberLine } from "./numberLine";
import { renderOrgChart } from "./orgChart";
import { renderTable } from "./table";
import { renderTimeline } from "./timeline";
import { renderVenn } from "./venn";
import comparisonSamples from "./comparison.samples.json";
import conceptMapSamples from "./conceptMap.samples.json";
import flowchartSamples from "./flowchart.samples.json";
import mindmapSamples from "./mindmap.samples.json";
import numberLineSamples from "./numberLine.samples.json";
import orgChartSamples from "./orgChart.samples.json";
import tableSamples from "./table.samples.json";
import timelineSamples from "./timeline.samples.json";
import vennSamples from "./venn.samples.json";

export const GENERAL_KIND_LIST = [
  { id: "diagram:flowchart", render: renderFlowchart, samples: flowchartSamples, guide: { description: "流程图（节点 type 为 start、end、process、decision、io；循环的回边自动画成侧边返回箭头，图太大时整体缩小以放进画布）", fields: { orientation: "vertical|horizontal", nodes: "[{id, text, type}]", edges: "[{from, to, label}]，from/to 为节点 id，label 如 是/否" } } },
  { id: "diagram:mindmap", render: renderMindmap, samples: mindmapSamples, guide: { description: "思维导图（分支多或层级深时整体缩小以放进画布）", fields: { center: "文本", color: "文本", orientation: "radial|left|right", branches: "[{text, children}]" } } },
  { id: "diagram:concept", render: renderConceptMap, samples: conceptMapSamples, guide: { description: "概念图（两个概念间方向相反的两条关系并排画出；图大时整体缩小）", fields: { layout: "hierarchical|radial|circle", nodes: "[{id, text}]", relations: "[{from, to, label}]" } } },
  { id: "diagram:table", render: renderTable, samples: tableSamples, guide: { description: "表格", fields: { title: "文本", showBorders: "布尔", header: "[文本...]", rows: "[{cells}]" } } },
  { id: "diagram:timeline", render: renderTimeline, samples: timelineSamples, guide: { description: "时间轴", fields: { title: "文本", orientation: "horizontal|vertical", events: "[{date, label, description}]" } } },
  { id: "diagram:orgchart", render: renderOrgChart, samples: orgChartSamples, guide: { description: "组织结构图（过宽或过深时整体缩小以放进画布）", fields: { title: "文本", nodes: "[{id, title, parent}]，parent 为上级的 id，最上级省略 parent" } } },
  { id: "diagram:compare", render: renderComparison, samples: comparisonSamples, guide: { description: "左右对比图", fields: { title: "文本", leftHeader: "文本", rightHeader: "文本", left: "[文本...]", right: "[文本...]" } } },
  { id: "diagram:venn", render: renderVenn, samples: vennSamples, guide: { description: "韦恩图（两个或三个集合，整体放在画布内）", fields: { title: "文本", showIntersection: "布尔", sets: "[{label, values, color}]" } } },
  { id: "diagram:numberline", render: renderNumberLine, samples: numberLineSamples, guide: { description: "数轴（点、区间与射线）", fields: { range: "[数, 数]", ticks: "数", tickLabels: "[{value, label}]", intervals: "[{start, end, inclusive, color, label}]，start 或 end 为 null（或省略）时画成射线，如 x > 1 为 {start: 1, end: null, inclusive: [false, false]}", points: "[{value, label, color}]" } } },
] as const satisfies readonly DiagramKindDescriptor[];

export type GeneralKind = (typeof GENERAL_KIND_LIST)[number]["id"];

export function registerDiagramRenderers(): GeneralKind[] {
  return registerGroup(GENERAL_KIND_LIST);
}
