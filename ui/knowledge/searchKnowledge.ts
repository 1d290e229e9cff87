import { knowledgeStore } from "./knowledgeStore";
import type { KnowledgeNode } from "./types";

/**
 * The nodes held in memory (in store order) whose label or description
 * contains `query`, ignoring case, and, for a non-empty `subject`, whose
 * subject equals it, ignoring case. An empty query matches every node.
 */
export function searchKnowledge(query: string, subject?: string): KnowledgeNode[] {
  const wanted = query.toLowerCase();
  const wantedSubject = subject ? subject.toLowerCase() : null;
  return knowledgeStore
    .getState()
    .nodes.filter(
      (node) =>
        (node.label.toLowerCase().includes(wanted) || node.description.toLowerCase().includes(wanted)) &&
        (wantedSubject === null || node.subject.toLowerCase() === wantedSubject),
    );
}
