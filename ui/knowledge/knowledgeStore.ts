// The knowledge graph in memory. Every write goes to the database first and
// memory changes only after it succeeded; a failure is logged and memory stays
// as it was. Loads and writes run one after another, so a load never answers
// with rows older than a write that finished meanwhile.
import { create } from "zustand";
import { presentFields } from "../data/conventions";
import { createSerialQueue } from "../data/serialQueue";
import { knowledgeEdgeRepository } from "./edgeRepository";
import { knowledgeNodeRepository, NODE_UPDATE_FIELDS } from "./nodeRepository";
import { SEED_KNOWLEDGE_EDGES, SEED_KNOWLEDGE_NODES } from "./seed";
import type {
  KnowledgeEdge,
  KnowledgeNode,
  KnowledgeNodePatch,
  NewKnowledgeEdge,
  NewKnowledgeNode,
  NodePositions,
} from "./types";

export interface KnowledgeState {
  nodes: KnowledgeNode[];
  edges: KnowledgeEdge[];
  loaded: boolean;
  selectedNode: string | null;
  load: () => Promise<void>;
  // Each write answers whether it was stored, so that a screen can say so.
  addNode: (node: NewKnowledgeNode) => Promise<boolean>;
  updateNode: (id: string, patch: KnowledgeNodePatch) => Promise<boolean>;
  removeNode: (id: string) => Promise<boolean>;
  addEdge: (edge: NewKnowledgeEdge) => Promise<boolean>;
  removeEdge: (id: string) => Promise<boolean>;
  selectNode: (id: string | null) => void;
  setPositions: (positions: NodePositions) => Promise<boolean>;
}

async function readGraph(): Promise<{ nodes: KnowledgeNode[]; edges: KnowledgeEdge[] }> {
  const nodes = await knowledgeNodeRepository.findAll();
  const edges = await knowledgeEdgeRepository.findAll();
  if (nodes.length > 0) return { nodes, edges };
  for (const node of SEED_KNOWLEDGE_NODES) await knowledgeNodeRepository.create(node);
  for (const edge of SEED_KNOWLEDGE_EDGES) await knowledgeEdgeRepository.create(edge);
  return { nodes: await knowledgeNodeRepository.findAll(), edges: await knowledgeEdgeRepository.findAll() };
}

const serial = createSerialQueue();
let loadInFlight: Promise<void> | null = null;

export const knowledgeStore = create<KnowledgeState>()((set, get) => {
  // Runs one write in its turn; `work` changes memory after its statements
  // succeeded.
  function write(name: string, work: () => Promise<void>): Promise<boolean> {
    return serial(async () => {
      try {
        await work();
        return true;
      } catch (error) {
        console.warn(`[knowledgeStore] ${name} failed:`, error);
        return false;
      }
    });
  }

  return {
    nodes: [],
    edges: [],
    loaded: false,
    selectedNode: null,

    load() {
      loadInFlight ??= serial(async () => {
        try {
          set({ ...(await readGraph()), loaded: true });
        } catch (error) {
          console.warn("[knowledgeStore] load failed:", error);
          set({ loaded: true });
        }
      }).finally(() => {
        loadInFlight = null;
      });
      return loadInFlight;
    },

    addNode: (input) =>
      write("addNode", async () => {
        const node = await knowledgeNodeRepository.create(input);
        set({ nodes: [...get().nodes, node] });
      }),

    updateNode: (id, patch) =>
      write("updateNode", async () => {
        // Memory takes what the table stores, and nothing else of the patch.
        const change = presentFields<KnowledgeNode>(patch, NODE_UPDATE_FIELDS);
        await knowledgeNodeRepository.update(id, change);
        set({ nodes: get().nodes.map((node) => (node.id === id ? { ...node, ...change } : node)) });
      }),

    removeNode: (id) =>
      write("removeNode", async () => {
        await knowledgeEdgeRepository.removeByNode(id);
        await knowledgeNodeRepository.remove(id);
        const { nodes, edges, selectedNode } = get();
        set({
          nodes: nodes.filter((node) => node.id !== id),
          edges: edges.filter((edge) => edge.source !== id && edge.target !== id),
          selectedNode: selectedNode === id ? null : selectedNode,
        });
      }),

    addEdge: (input) =>
      write("addEdge", async () => {
        const edge = await knowledgeEdgeRepository.create(input);
        set({ edges: [...get().edges, edge] });
      }),

    removeEdge: (id) =>
      write("removeEdge", async () => {
        await knowledgeEdgeRepository.remove(id);
        set({ edges: get().edges.filter((edge) => edge.id !== id) });
      }),

    selectNode(id) {
      set({ selectedNode: id });
    },

    // A node missing from `positions` loses its place in memory; its stored
    // place stays.
    setPositions: (positions) =>
      write("setPositions", async () => {
        await knowledgeNodeRepository.setPositions(positions);
        set({
          nodes: get().nodes.map((node) => {
            const { x: _x, y: _y, ...rest } = node;
            if (!Object.hasOwn(positions, node.id)) return rest;
            const place = positions[node.id];
            return { ...rest, x: place.x, y: place.y };
          }),
        });
      }),
  };
});
