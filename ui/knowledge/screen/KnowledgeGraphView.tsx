import cytoscape, { type Core, type Layouts } from "cytoscape";
import { Link2, Maximize2, Plus, Trash2, ZoomIn, ZoomOut } from "lucide-react";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { Button, useToast } from "../../kit";
import { cx } from "../../kit/cx";
import { knowledgeStore } from "../knowledgeStore";
import { useKnowledge } from "../useKnowledge";
import { createForceLayout } from "./forceLayout";
import { AddEdgeDialog, AddNodeDialog, type EdgeDraft, type NodeDraft } from "./GraphDialogs";
import { addedNodeElement, edgeElement, graphStyle, nodeElement } from "./graphLook";
import { layoutInSlices } from "./layoutInSlices";
import { NodeCard } from "./NodeCard";
import { freePlace, startPositions, type Point } from "./startPositions";
import { firstSubject, subjectChoices, subjectPart } from "./subjectView";
import { timeId } from "./timeIds";

const LAYOUT_DELAY_MS = 100;
const LAYOUT_DURATION_MS = 800;
// Above this many nodes the graph moves to its laid-out places at once, is
// drawn at one pixel per point, and leaves its edges out while the view is
// panned or zoomed: moving or drawing every node in every frame would cost
// more than a frame.
const ANIMATED_NODES = 500;
// A graph larger than this is shown one subject at a time; a subject larger
// than this keeps its clusters and is not laid out: drawing it costs so much
// per frame that a layout sharing the frames would not end in a time a
// student waits.
export const LAID_OUT_NODES = 3000;
// The graph's scratch key for the places a running layout moves its nodes to.
const DESTINATIONS = "laidOutPlaces";

export interface KnowledgeGraphViewProps {
  /** "null" lays the graph out without drawing it, for a document that has no canvas. */
  renderer?: "canvas" | "null";
  /** Told of each graph the view builds, and of null when it is destroyed. */
  onGraph?: (graph: Core | null) => void;
}

/**
 * Builds the graph from the store as it stands, in `container`: the points of
 * `subject` (all of them for null), every node at its saved place or a free
 * place in its subject's cluster.
 */
function buildGraph(container: HTMLElement, renderer: "canvas" | "null", subject: string | null): Core {
  const { nodes, edges } = subjectPart(knowledgeStore.getState().nodes, knowledgeStore.getState().edges, subject);
  const places = startPositions(nodes, edges);
  const large = nodes.length > ANIMATED_NODES;
  const graph = cytoscape({
    container,
    elements: [...nodes.map((node) => nodeElement(node, places.get(node.id)!)), ...edges.map(edgeElement)],
    style: graphStyle(getComputedStyle(container).backgroundColor),
    layout: { name: "preset" },
    wheelSensitivity: 0.3,
    hideEdgesOnViewport: large,
    textureOnViewport: large,
    ...(large ? { pixelRatio: 1 } : {}),
    ...(renderer === "null" ? { renderer: { name: "null" } } : {}),
  });
  graph.on("tap", "node", (event) => knowledgeStore.getState().selectNode(event.target.id()));
  graph.on("tap", (event) => {
    if (event.target === graph) knowledgeStore.getState().selectNode(null);
  });
  return graph;
}

/**
 * Lays the graph out in short slices, from where its nodes stand,
 * then moves them to their places: over LAYOUT_DURATION_MS for a graph of up
 * to ANIMATED_NODES nodes, at once for a larger one. A node added meanwhile
 * keeps its place when that stays clear of the laid-out nodes, and moves to
 * the nearest clear place otherwise. `onMove` is told of the layout that moves
 * the nodes.
 */
function startLayout(graph: Core, onMove: (layout: Layouts) => void): () => void {
  const nodes = graph.nodes();
  const ids = nodes.map((node) => node.id());
  const start = new Map(nodes.map((node) => [node.id(), { ...node.position() }]));
  const links = graph.edges().map((edge) => ({ source: edge.data("source") as string, target: edge.data("target") as string }));
  const layout = createForceLayout(ids, start, links);
  return layoutInSlices(layout, () => {
    const places = layout.positions();
    const known = graph.nodes().filter((node) => places.has(node.id()));
    const taken = [...places.values()];
    for (const node of graph.nodes().filter((n) => !places.has(n.id()))) {
      const place = freePlace(node.position(), taken);
      node.position(place);
      taken.push(place);
    }
    graph.scratch(DESTINATIONS, places);
    const animate = known.length <= ANIMATED_NODES;
    const move = known.layout({
      name: "preset",
      positions: Object.fromEntries(places),
      animate,
      animationDuration: LAYOUT_DURATION_MS,
      fit: true,
      padding: 30,
    });
    move.one("layoutstop", () => graph.removeScratch(DESTINATIONS));
    onMove(move);
    move.run();
  });
}

/** Where each node stands, or will stand once the layout moving it ends. */
function standingPlaces(graph: Core): Point[] {
  const destinations = graph.scratch(DESTINATIONS) as ReadonlyMap<string, Point> | undefined;
  return graph.nodes().map((node) => destinations?.get(node.id()) ?? node.position());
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
  const choices = useMemo(() => subjectChoices(nodes, LAID_OUT_NODES), [nodes]);
  const [chosenSubject, setChosenSubject] = useState<string | null>(null);
  const shownSubject =
    chosenSubject !== null && choices.some((choice) => choice.subject === chosenSubject)
      ? chosenSubject
      : firstSubject(choices, nodes, selectedNode);
  if (shownSubject !== chosenSubject) setChosenSubject(shownSubject);

  useEffect(() => {
    const container = containerRef.current;
    if (!loaded || !container) return;
    const graph = buildGraph(container, renderer, shownSubject);
    graphRef.current = graph;
    onGraphRef.current?.(graph);
    let running: Layouts | null = null;
    let stopLayout = () => {};
    // The container says how far the layout is: "running", "done", or
    // "static" for a graph too large to lay out.
    const timer = setTimeout(() => {
      if (graph.nodes().length > LAID_OUT_NODES) {
        container.dataset.layout = "static";
        return;
      }
      container.dataset.layout = "running";
      stopLayout = startLayout(graph, (move) => {
        container.dataset.layout = "done";
        running = move;
        move.one("layoutstop", () => (running = null));
      });
    }, LAYOUT_DELAY_MS);
    // A layout still moving the nodes places them once more in the frame it
    // has already asked for, so its graph goes in the frame after that.
    return () => {
      clearTimeout(timer);
      stopLayout();
      delete container.dataset.layout;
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
  }, [loaded, renderer, shownSubject]);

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
    // Shown one subject at a time, the graph turns to the new point's subject.
    if (shownSubject !== null && node.subject !== shownSubject) return setChosenSubject(node.subject);
    const graph = graphRef.current;
    if (!graph) return;
    const centre = graph.extent();
    const place = freePlace({ x: (centre.x1 + centre.x2) / 2, y: (centre.y1 + centre.y2) / 2 }, standingPlaces(graph));
    graph.add(addedNodeElement(node, place));
  }

  async function onAddEdge({ source, target, label }: EdgeDraft) {
    setDialog(null);
    const edge = { id: timeId("e"), source, target, label: label || "related", relation: "related" as const };
    if (!(await addEdge(edge))) return toast("error", "添加关联失败");
    const graph = graphRef.current;
    if (graph?.$id(source).nonempty() && graph.$id(target).nonempty()) graph.add(edgeElement(edge));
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
          {choices.length > 0 && (
            <div role="group" aria-label="按科目显示" className="ml-2 flex min-w-0 items-center gap-1 overflow-x-auto text-xs">
              <span className="shrink-0 text-text-tertiary">知识点较多，按科目显示：</span>
              {choices.map(({ subject, count }) => (
                <button
                  key={subject}
                  type="button"
                  aria-pressed={subject === shownSubject}
                  onClick={() => setChosenSubject(subject)}
                  className={cx(
                    "shrink-0 cursor-pointer rounded-md px-2 py-0.5",
                    subject === shownSubject ? "bg-brand-solid text-white" : "text-text-secondary hover:bg-bg-secondary",
                  )}
                >
                  {subject || "未分科目"} {count}
                </button>
              ))}
            </div>
          )}
        </div>
        <div ref={containerRef} className="min-h-0 flex-1 bg-bg-primary" data-knowledge-graph="" />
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
