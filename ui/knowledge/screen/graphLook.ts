// How the knowledge graph looks: fill by subject, size and border by mastery,
// and the style sheet every node and edge starts from.
import type { ElementDefinition, StylesheetJson } from "cytoscape";
import type { KnowledgeEdge, KnowledgeNode } from "../types";

export const SUBJECT_COLORS: Readonly<Record<string, string>> = {
  英语: "#3b82f6",
  数学: "#ef4444",
  物理: "#8b5cf6",
  化学: "#10b981",
  生物: "#f59e0b",
  语文: "#ec4899",
};

const OTHER_SUBJECT_COLOR = "#6366f1";

export function subjectColor(subject: string): string {
  return Object.hasOwn(SUBJECT_COLORS, subject) ? SUBJECT_COLORS[subject] : OTHER_SUBJECT_COLOR;
}

export function masteryBorderColor(mastery: number): string {
  if (mastery >= 80) return "#10b981";
  if (mastery >= 60) return "#f59e0b";
  return "#ef4444";
}

/**
 * The fill and size a node gets when the graph is built: 30 px at mastery 0,
 * 50 px at 100. Its mastery border travels in the node's data instead, so that
 * the style sheet's selection border can still win over it.
 */
export function nodeLook(node: Pick<KnowledgeNode, "subject" | "mastery">) {
  const size = 30 + node.mastery / 5;
  return { "background-color": subjectColor(node.subject), width: size, height: size };
}

export const GRAPH_STYLE: StylesheetJson = [
  {
    selector: "node",
    style: {
      "background-color": OTHER_SUBJECT_COLOR,
      label: "data(label)",
      "text-valign": "bottom",
      "text-halign": "center",
      "font-size": "12px",
      color: "#64748b",
      width: 40,
      height: 40,
      "border-width": 3,
      "border-color": "#e2e8f0",
    },
  },
  { selector: "node[border]", style: { "border-color": "data(border)" } },
  { selector: "node:selected", style: { "border-color": "#6366f1", "border-width": 3 } },
  {
    selector: "edge",
    style: {
      width: 2,
      "line-color": "#cbd5e1",
      "curve-style": "bezier",
      "target-arrow-shape": "triangle",
      "target-arrow-color": "#cbd5e1",
      label: "data(label)",
      "font-size": "10px",
      color: "#94a3b8",
      "text-rotation": "autorotate",
    },
  },
];

/** A stored node as the graph is built with it, its border set by its mastery. */
export function nodeElement(node: KnowledgeNode): ElementDefinition {
  const element: ElementDefinition = {
    group: "nodes",
    data: { id: node.id, label: node.label, subject: node.subject, mastery: node.mastery, border: masteryBorderColor(node.mastery) },
  };
  if (node.x !== undefined && node.y !== undefined) element.position = { x: node.x, y: node.y };
  return element;
}

export function edgeElement(edge: KnowledgeEdge): ElementDefinition {
  return { group: "edges", data: { id: edge.id, source: edge.source, target: edge.target, label: edge.label } };
}
