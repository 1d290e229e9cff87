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

/** A node's width and height: 30 px at mastery 0, 50 px at 100. */
export function nodeSize(mastery: number): number {
  return 30 + mastery / 5;
}

/**
 * The style sheet every node and edge starts from. A stored node's fill, size
 * and mastery border travel in its data, so that the selection border can
 * still win over the mastery border. Labels sit on a patch of the canvas's
 * own colour, so that no edge runs through their text, and edge labels stay
 * level whichever way their edge runs. Text too small to read at the zoom
 * shown is not drawn.
 */
export function graphStyle(canvasColor: string): StylesheetJson {
  const labelPatch = {
    "text-background-color": canvasColor,
    "text-background-opacity": 0.85,
    "text-background-padding": "2px",
    "min-zoomed-font-size": 7,
  };
  return [
    {
      selector: "node",
      style: {
        "background-color": OTHER_SUBJECT_COLOR,
        label: "data(label)",
        "text-valign": "bottom",
        "text-halign": "center",
        "text-margin-y": 4,
        "font-size": "12px",
        color: "#64748b",
        width: 40,
        height: 40,
        "border-width": 3,
        "border-color": "#e2e8f0",
        ...labelPatch,
      },
    },
    { selector: "node[fill]", style: { "background-color": "data(fill)" } },
    { selector: "node[size]", style: { width: "data(size)", height: "data(size)" } },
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
        "text-rotation": "none",
        ...labelPatch,
      },
    },
  ];
}

/** A stored node as the graph is built with it: fill by subject, size and border by mastery. */
export function nodeElement(node: KnowledgeNode, position: { x: number; y: number }): ElementDefinition {
  return {
    group: "nodes",
    data: {
      id: node.id,
      label: node.label,
      subject: node.subject,
      mastery: node.mastery,
      fill: subjectColor(node.subject),
      size: nodeSize(node.mastery),
      border: masteryBorderColor(node.mastery),
    },
    position: { ...position },
  };
}

/** A node added on the screen: its subject's fill, the sheet's size and grey border. */
export function addedNodeElement(node: KnowledgeNode, position: { x: number; y: number }): ElementDefinition {
  return {
    group: "nodes",
    data: { id: node.id, label: node.label, subject: node.subject, mastery: node.mastery, fill: subjectColor(node.subject) },
    position: { ...position },
  };
}

export function edgeElement(edge: KnowledgeEdge): ElementDefinition {
  return { group: "edges", data: { id: edge.id, source: edge.source, target: edge.target, label: edge.label } };
}
