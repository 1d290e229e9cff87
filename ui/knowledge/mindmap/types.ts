export interface MindmapNode {
  /** "root" for a map's root; unique within its map. */
  id: string;
  label: string;
  color?: string;
  /** Absent means expanded. */
  collapsed?: boolean;
  children: MindmapNode[];
}

export interface Mindmap {
  id: string;
  title: string;
  root: MindmapNode;
  createdAt: string;
  updatedAt: string;
}

/** Node colours by depth, the root at 0; a node's own colour comes first. */
export const MINDMAP_PALETTE = ["#3b82f6", "#ef4444", "#10b981", "#f59e0b", "#8b5cf6", "#ec4899", "#06b6d4"] as const;

export function mindmapNodeColor(node: Pick<MindmapNode, "color">, depth: number): string {
  return node.color ?? MINDMAP_PALETTE[depth % MINDMAP_PALETTE.length];
}
