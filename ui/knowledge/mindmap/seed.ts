import type { Mindmap, MindmapNode } from "./types";

const leaf = (id: string, label: string): MindmapNode => ({ id, label, children: [] });
const loadedAt = new Date().toISOString();

export const SEED_MINDMAPS: readonly Mindmap[] = [
  {
    id: "mm1",
    title: "定语从句",
    createdAt: loadedAt,
    updatedAt: loadedAt,
    root: {
      id: "root",
      label: "定语从句",
      children: [
        {
          id: "c1",
          label: "关系代词",
          color: "#3b82f6",
          children: [leaf("c1a", "who (人)"), leaf("c1b", "which (物)"), leaf("c1c", "that (人/物)"), leaf("c1d", "whose (所属)")],
        },
        {
          id: "c2",
          label: "关系副词",
          color: "#8b5cf6",
          children: [leaf("c2a", "where (地点)"), leaf("c2b", "when (时间)"), leaf("c2c", "why (原因)")],
        },
        { id: "c3", label: "非限定性", color: "#10b981", children: [leaf("c3a", "逗号分隔"), leaf("c3b", "不能用that")] },
      ],
    },
  },
];
