import { enumOrDefault } from "../data/conventions";

export const KNOWLEDGE_CATEGORIES = ["concept", "skill", "fact", "topic"] as const;
export type KnowledgeCategory = (typeof KNOWLEDGE_CATEGORIES)[number];

export const KNOWLEDGE_RELATIONS = ["prerequisite", "related", "contains", "applies"] as const;
export type KnowledgeRelation = (typeof KNOWLEDGE_RELATIONS)[number];

export interface KnowledgeNode {
  id: string;
  label: string;
  subject: string;
  category: KnowledgeCategory;
  /** Mastery in percent, 0 to 100. */
  mastery: number;
  description: string;
  /** The node's saved place on the graph; absent until the graph stores one. */
  x?: number;
  y?: number;
}

export interface KnowledgeEdge {
  id: string;
  /** The node the edge starts at. */
  source: string;
  /** The node it points to. */
  target: string;
  label: string;
  relation: KnowledgeRelation;
}

/** A node to add: only the label is required; a missing id becomes a new UUID. */
export type NewKnowledgeNode = Pick<KnowledgeNode, "label"> & Partial<Omit<KnowledgeNode, "label">>;

/** An edge to add: a missing id becomes a new UUID. */
export type NewKnowledgeEdge = Pick<KnowledgeEdge, "source" | "target"> &
  Partial<Omit<KnowledgeEdge, "source" | "target">>;

export type KnowledgeNodePatch = Partial<Omit<KnowledgeNode, "id">>;

/** Graph places by node id. */
export type NodePositions = Readonly<Record<string, { x: number; y: number }>>;

export function normalizeCategory(value: unknown): KnowledgeCategory {
  return enumOrDefault(value, KNOWLEDGE_CATEGORIES, "topic");
}

export function normalizeRelation(value: unknown): KnowledgeRelation {
  return enumOrDefault(value, KNOWLEDGE_RELATIONS, "related");
}
