// The mind maps in memory. Every write goes to the database first and memory
// changes only after it succeeded; a failure is logged and memory stays as it
// was. Writes run one after another, and a tree edit starts from the tree the
// edit before it left, so quick edits are all kept.
import { create } from "zustand";
import { newId, nowIso } from "../../data/conventions";
import { createSerialQueue } from "../../data/serialQueue";
import { mindmapRepository } from "./mindmapRepository";
import { SEED_MINDMAPS } from "./seed";
import { withChild, withCollapseToggled, withLabel, withoutNode } from "./tree";
import type { Mindmap, MindmapNode } from "./types";

export interface MindmapState {
  maps: Mindmap[];
  loaded: boolean;
  loadFromDB: () => Promise<void>;
  create: (title: unknown) => Promise<Mindmap | undefined>;
  remove: (id: string) => Promise<void>;
  updateTitle: (id: string, title: string) => Promise<void>;
  updateRoot: (id: string, root: MindmapNode) => Promise<void>;
  addChild: (mapId: string, parentId: string, label: string) => Promise<void>;
  removeNode: (mapId: string, nodeId: string) => Promise<void>;
  toggleCollapse: (mapId: string, nodeId: string) => Promise<void>;
  /** Gives a node a new label; a blank one is refused, as when adding. */
  renameNode: (mapId: string, nodeId: string, label: string) => Promise<void>;
}

async function readMaps(): Promise<Mindmap[]> {
  const maps = await mindmapRepository.findAll();
  if (maps.length > 0) return maps;
  for (const map of SEED_MINDMAPS) await mindmapRepository.insertFull(map);
  return mindmapRepository.findAll();
}

const serial = createSerialQueue();

export const mindmapStore = create<MindmapState>()((set, get) => {
  function patchMap(id: string, patch: Partial<Mindmap>) {
    set({ maps: get().maps.map((map) => (map.id === id ? { ...map, ...patch } : map)) });
  }

  async function writeRoot(id: string, root: MindmapNode) {
    try {
      const now = nowIso();
      await mindmapRepository.updateRoot(id, root, now);
      patchMap(id, { root, updatedAt: now });
    } catch (error) {
      console.warn("[mindmapStore] UpdateRoot failed:", error);
    }
  }

  // Queues an edit of one map's tree against the tree as it stands when the
  // edit's turn comes; `edit` answers null to leave the tree alone.
  function editTree(mapId: string, edit: (root: MindmapNode) => MindmapNode | null): Promise<void> {
    return serial(async () => {
      const map = get().maps.find((m) => m.id === mapId);
      const root = map ? edit(map.root) : null;
      if (root) await writeRoot(mapId, root);
    });
  }

  return {
    maps: [],
    loaded: false,

    loadFromDB: () =>
      serial(async () => {
        try {
          set({ maps: await readMaps(), loaded: true });
        } catch (error) {
          console.warn("[mindmapStore] Load failed:", error);
          set({ loaded: true });
        }
      }),

    create(title) {
      if (typeof title !== "string" || title.trim() === "") return Promise.resolve(undefined);
      return serial(async () => {
        try {
          const map = await mindmapRepository.create(title);
          set({ maps: [...get().maps, map] });
          return map;
        } catch (error) {
          console.warn("[mindmapStore] Create failed:", error);
          return undefined;
        }
      });
    },

    remove: (id) =>
      serial(async () => {
        try {
          await mindmapRepository.remove(id);
          set({ maps: get().maps.filter((map) => map.id !== id) });
        } catch (error) {
          console.warn("[mindmapStore] Remove failed:", error);
        }
      }),

    // A blank title is refused, as on creation.
    updateTitle(id, title) {
      if (title.trim() === "") return Promise.resolve();
      return serial(async () => {
        try {
          const now = nowIso();
          await mindmapRepository.updateTitle(id, title, now);
          patchMap(id, { title, updatedAt: now });
        } catch (error) {
          console.warn("[mindmapStore] UpdateTitle failed:", error);
        }
      });
    },

    updateRoot: (id, root) => serial(() => writeRoot(id, root)),

    addChild: (mapId, parentId, label) =>
      editTree(mapId, (root) => withChild(root, parentId, { id: newId(), label, children: [] })),

    removeNode: (mapId, nodeId) => editTree(mapId, (root) => (nodeId === "root" ? null : withoutNode(root, nodeId))),

    toggleCollapse: (mapId, nodeId) => editTree(mapId, (root) => withCollapseToggled(root, nodeId)),

    renameNode(mapId, nodeId, label) {
      if (label.trim() === "") return Promise.resolve();
      return editTree(mapId, (root) => withLabel(root, nodeId, label.trim()));
    },
  };
});
