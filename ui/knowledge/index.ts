// What other features use of the knowledge graph.
export { knowledgeStore, type KnowledgeState } from "./knowledgeStore";
export { searchKnowledge } from "./searchKnowledge";
export { useKnowledge } from "./useKnowledge";
export { SEED_KNOWLEDGE_EDGES, SEED_KNOWLEDGE_NODES } from "./seed";
export {
  KNOWLEDGE_CATEGORIES,
  KNOWLEDGE_RELATIONS,
  normalizeCategory,
  normalizeRelation,
  type KnowledgeCategory,
  type KnowledgeEdge,
  type KnowledgeNode,
  type KnowledgeNodePatch,
  type KnowledgeRelation,
  type NewKnowledgeEdge,
  type NewKnowledgeNode,
  type NodePositions,
} from "./types";
export { mindmapStore, type MindmapState } from "./mindmap/mindmapStore";
export { MINDMAP_PALETTE, type Mindmap, type MindmapNode } from "./mindmap/types";
