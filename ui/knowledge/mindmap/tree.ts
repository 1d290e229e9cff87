// Tree edits that return a new tree and leave the one given untouched.
import type { MindmapNode } from "./types";

export function withChild(node: MindmapNode, parentId: string, child: MindmapNode): MindmapNode {
  const children = node.children.map((c) => withChild(c, parentId, child));
  return { ...node, children: node.id === parentId ? [...children, child] : children };
}

export function withoutNode(node: MindmapNode, nodeId: string): MindmapNode {
  return { ...node, children: node.children.filter((c) => c.id !== nodeId).map((c) => withoutNode(c, nodeId)) };
}

export function withCollapseToggled(node: MindmapNode, nodeId: string): MindmapNode {
  const children = node.children.map((c) => withCollapseToggled(c, nodeId));
  return node.id === nodeId ? { ...node, collapsed: !node.collapsed, children } : { ...node, children };
}

export function withLabel(node: MindmapNode, nodeId: string, label: string): MindmapNode {
  const children = node.children.map((c) => withLabel(c, nodeId, label));
  return node.id === nodeId ? { ...node, label, children } : { ...node, children };
}
