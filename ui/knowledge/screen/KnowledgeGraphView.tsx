import cytoscape, { type Core, type Layouts } from "cytoscape";
import { Link2, Maximize2, Plus, Trash2, ZoomIn, ZoomOut } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { Button, useToast } from "../../kit";
import { knowledgeStore } from "../knowledgeStore";
import { useKnowledge } from "../useKnowledge";
import { AddEdgeDialog, AddNodeDialog, type EdgeDraft, type NodeDraft } from "./GraphDialogs";
import { GRAPH_STYLE, edgeElement, nodeElement, nodeLook, subjectColor } from "./graphLook";
import { NodeCard } from "./NodeCard";
import { timeId } from "./timeIds";

const LAYOUT_DELAY_MS = 100;
const LAYOUT_DURATION_MS = 800;

export interface KnowledgeGraphViewProps {
  /** "null" lays the graph out without drawing it, for a document that has no canvas. */
  renderer?: "canvas" | "null";
  /** Told of each graph the view builds, and of null when it is destroyed. */
  onGraph?: (graph: Core | null) => void;
}

/** Builds the graph from the store as it stands, in `container`. */
function buildGraph(container: HTMLElement, renderer: "canvas" | "null"): Core {
  const { nodes, edges } = knowledgeStore.getState();
  const graph = cytoscape({
    container,
    elements: [...nodes.map(nodeElement), ...edges.map(edgeElement)],
    style: GRAPH_STYLE,
    layout: { name: "preset" },
    wheelSensitivity: 0.3,
    ...(renderer === "null" ? { renderer: { name: "null" } } : {}),
  });
  graph.on("tap", "node", (event) => knowledgeStore.getState().selectNode(event.target.id()));
  graph.on("tap", (event) => {
    if (event.target === graph) knowledgeStore.getState().selectNode(null);
  });
  for (const node of nodes) graph.$id(node.id).style(nodeLook(node));
  return graph;
}

function zoomAboutCentre(graph: Core, factor: number) {
  graph.zoom({ level: graph.zoom() * factor, renderedPosition: { x: graph.width() / 2, y: graph.height() / 2 } });
}

export function KnowledgeGraphView({ renderer = "canvas", onGraph }: KnowledgeGraphViewProps) {
  const { loaded, nodes, selectedNode, addNode, addEdge, removeNode, selectNode } = useKnowledge();
  const { toast } = useToast();
  const containerRef = useRef<HTMLDivElement>(null);
  const graphRef = useRef<Core | null>(null);
  const onGraphRef = useRef(onGraph);
  useLayoutEffect(() => {
    onGraphRef.current = onGraph;
  });
  const [dialog, setDialog] = useState<"node" | "edge" | null>(null);

  useEffect(() => {
    const container = containerRef.current;
    if (!loaded || !container) return;
    const graph = buildGraph(container, renderer);
    graphRef.current = graph;
    onGraphRef.current?.(graph);
    let running: Layouts | null = null;
    const timer = setTimeout(() => {
      running = graph.layout({ name: "cose", animate: true, animationDuration: LAYOUT_DURATION_MS });
      running.one("layoutstop", () => (running = null));
      running.run();
    }, LAYOUT_DELAY_MS);
    // A layout still moving the nodes places them once more in the frame it
    // has already asked for, so its graph goes in the frame after that.
    return () => {
      clearTimeout(timer);
      const layout: Layouts | null = running;
      if (layout) {
        layout.stop();
        requestAnimationFrame(() => graph.destroy());
      } else {
        graph.destroy();
      }
      graphRef.current = null;
      onGraphRef.current?.(null);
    };
  }, [loaded, renderer]);

  // The graph shows the store's selection, whichever way it was made or cleared.
  useEffect(() => {
    const graph = graphRef.current;
    if (!graph) return;
    graph.nodes().unselect();
    if (selectedNode) graph.$id(selectedNode).select();
  }, [loaded, selectedNode]);

  const selected = nodes.find((node) => node.id === selectedNode) ?? null;

  // The graph takes each change only once the database has it.
  async function onAddNode({ label, subject }: NodeDraft) {
    setDialog(null);
    const node = { id: timeId("n"), label, subject: subject || "Other", category: "concept" as const, mastery: 50, description: "" };
    if (!(await addNode(node))) return toast("error", "添加知识节点失败");
    graphRef.current?.add({ group: "nodes", data: { id: node.id, label: node.label, subject: node.subject, mastery: node.mastery } })
      .style("background-color", subjectColor(node.subject));
  }

  async function onAddEdge({ source, target, label }: EdgeDraft) {
    setDialog(null);
    const edge = { id: timeId("e"), source, target, label: label || "related", relation: "related" as const };
    if (!(await addEdge(edge))) return toast("error", "添加关联失败");
    graphRef.current?.add(edgeElement(edge));
  }

  async function onDelete() {
    if (!selectedNode) return;
    const id = selectedNode;
    if (!(await removeNode(id))) return toast("error", "删除知识节点失败");
    graphRef.current?.$id(id).remove();
  }

  if (!loaded) return <div className="flex h-full items-center justify-center text-sm text-text-tertiary">Loading...</div>;

  const graph = () => graphRef.current;
  return (
    <div className="flex h-full min-h-0">
      <div className="flex min-w-0 flex-1 flex-col">
        <div className="flex items-center gap-1 border-b border-border px-3 py-1.5">
          <Button variant="ghost" size="sm" aria-label="放大" onClick={() => graph() && zoomAboutCentre(graph()!, 1.2)}>
            <ZoomIn size={14} />
          </Button>
          <Button variant="ghost" size="sm" aria-label="缩小" onClick={() => graph() && zoomAboutCentre(graph()!, 0.8)}>
            <ZoomOut size={14} />
          </Button>
          <Button variant="ghost" size="sm" aria-label="适应画布" onClick={() => graph()?.fit(undefined, 50)}>
            <Maximize2 size={14} />
          </Button>
          <span className="mx-1 h-4 w-px bg-border" role="separator" />
          <Button variant="ghost" size="sm" aria-label="添加知识节点" onClick={() => setDialog("node")}>
            <Plus size={14} />
          </Button>
          <Button variant="ghost" size="sm" aria-label="添加关联" onClick={() => setDialog("edge")}>
            <Link2 size={14} />
          </Button>
          <Button variant="ghost" size="sm" aria-label="删除节点" disabled={!selectedNode} onClick={() => void onDelete()}>
            <Trash2 size={14} />
          </Button>
        </div>
        <div ref={containerRef} className="min-h-0 flex-1" data-knowledge-graph="" />
      </div>
      {selected && <NodeCard node={selected} onClose={() => selectNode(null)} />}
      <AddNodeDialog open={dialog === "node"} onClose={() => setDialog(null)} onAdd={(draft) => void onAddNode(draft)} />
      <AddEdgeDialog
        open={dialog === "edge"}
        nodes={nodes}
        onClose={() => setDialog(null)}
        onConnect={(draft) => void onAddEdge(draft)}
      />
    </div>
  );
}
