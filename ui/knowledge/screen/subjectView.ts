// A graph of more points than the screen can build and draw at once is shown
// one subject at a time: the shown subject's points, and the relations
// between two of them.
import type { KnowledgeEdge, KnowledgeNode } from "../types";

export interface SubjectCount {
  subject: string;
  count: number;
}

/** The subjects of `nodes`, the one with most points first (ties by name). */
export function subjectCounts(nodes: readonly Pick<KnowledgeNode, "subject">[]): SubjectCount[] {
  const counts = new Map<string, number>();
  for (const { subject } of nodes) counts.set(subject, (counts.get(subject) ?? 0) + 1);
  return [...counts]
    .map(([subject, count]) => ({ subject, count }))
    .sort((a, b) => b.count - a.count || a.subject.localeCompare(b.subject, "zh-CN"));
}

/**
 * The subjects to choose from when the graph has more than `limit` points in
 * more than one subject, and none otherwise (the whole graph is shown).
 */
export function subjectChoices(nodes: readonly Pick<KnowledgeNode, "subject">[], limit: number): SubjectCount[] {
  if (nodes.length <= limit) return [];
  const counts = subjectCounts(nodes);
  return counts.length > 1 ? counts : [];
}

/** The subject shown first: the selected point's, or the one with most points. */
export function firstSubject(choices: readonly SubjectCount[], nodes: readonly KnowledgeNode[], selectedNode: string | null): string | null {
  if (choices.length === 0) return null;
  const selected = selectedNode === null ? undefined : nodes.find((node) => node.id === selectedNode);
  return selected?.subject ?? choices[0].subject;
}

/** The points of `subject` and the relations between two of them; all of the graph for null. */
export function subjectPart(
  nodes: readonly KnowledgeNode[],
  edges: readonly KnowledgeEdge[],
  subject: string | null,
): { nodes: readonly KnowledgeNode[]; edges: readonly KnowledgeEdge[] } {
  if (subject === null) return { nodes, edges };
  const shown = nodes.filter((node) => node.subject === subject);
  const ids = new Set(shown.map((node) => node.id));
  return { nodes: shown, edges: edges.filter((edge) => ids.has(edge.source) && ids.has(edge.target)) };
}
