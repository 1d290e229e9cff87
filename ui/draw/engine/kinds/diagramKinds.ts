// The general diagram kinds and the order in which they register.
//
// Adding a kind: write its renderer in a file of its own in this folder (for
// example flowchart.ts exporting `renderFlowchart`, with flowchart.test.ts
// beside it), importing what it draws with from "../core"; then import it
// here and add it to DIAGRAM_RENDERERS under its kind id. The order below is
// fixed and already lists every general kind; registration follows it.
import { registerGroup } from "../core";
import type { DiagramRenderer } from "../core";
import { renderComparison } from "./comparison";
import { renderConceptMap } from "./conceptMap";
import { renderFlowchart } from "./flowchart";
import { renderMindmap } from "./mindmap";
import { renderNumberLine } from "./numberLine";
import { renderOrgChart } from "./orgChart";
import { renderTable } from "./table";
import { renderTimeline } from "./timeline";
import { renderVenn } from "./venn";

export const DIAGRAM_KINDS = [
  "diagram:flowchart",
  "diagram:mindmap",
  "diagram:concept",
  "diagram:table",
  "diagram:timeline",
  "diagram:orgchart",
  "diagram:compare",
  "diagram:venn",
  "diagram:numberline",
] as const;

export type DiagramKind = (typeof DIAGRAM_KINDS)[number];

const DIAGRAM_RENDERERS: Record<DiagramKind, DiagramRenderer> = {
  "diagram:flowchart": renderFlowchart,
  "diagram:mindmap": renderMindmap,
  "diagram:concept": renderConceptMap,
  "diagram:table": renderTable,
  "diagram:timeline": renderTimeline,
  "diagram:orgchart": renderOrgChart,
  "diagram:compare": renderComparison,
  "diagram:venn": renderVenn,
  "diagram:numberline": renderNumberLine,
};

export function registerDiagramRenderers(): DiagramKind[] {
  return registerGroup(DIAGRAM_KINDS, DIAGRAM_RENDERERS);
}
