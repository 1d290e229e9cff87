import type { KnowledgeEdge, KnowledgeNode } from "./types";

// The starting graph written into an empty node table, in this order.
export const SEED_KNOWLEDGE_NODES: readonly KnowledgeNode[] = [
  { id: "n1", label: "定语从句", subject: "英语", category: "topic", mastery: 65, description: "Relative clauses" },
  { id: "n2", label: "关系代词", subject: "英语", category: "concept", mastery: 70, description: "who, which, that" },
  { id: "n3", label: "关系副词", subject: "英语", category: "concept", mastery: 55, description: "when, where, why" },
  { id: "n4", label: "二次函数", subject: "数学", category: "topic", mastery: 80, description: "Quadratic functions" },
  { id: "n5", label: "配方法", subject: "数学", category: "skill", mastery: 85, description: "Completing the square" },
  { id: "n6", label: "判别式", subject: "数学", category: "concept", mastery: 60, description: "Discriminant" },
  { id: "n7", label: "牛顿定律", subject: "物理", category: "topic", mastery: 40, description: "Newton's laws" },
  { id: "n8", label: "力学分析", subject: "物理", category: "skill", mastery: 35, description: "Force analysis" },
];

// There is no "e6".
export const SEED_KNOWLEDGE_EDGES: readonly KnowledgeEdge[] = [
  { id: "e1", source: "n1", target: "n2", label: "包含", relation: "contains" },
  { id: "e2", source: "n1", target: "n3", label: "包含", relation: "contains" },
  { id: "e3", source: "n2", target: "n3", label: "对比", relation: "related" },
  { id: "e4", source: "n4", target: "n5", label: "解法", relation: "applies" },
  { id: "e5", source: "n4", target: "n6", label: "包含", relation: "contains" },
  { id: "e7", source: "n7", target: "n8", label: "包含", relation: "contains" },
];
