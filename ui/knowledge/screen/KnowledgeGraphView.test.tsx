// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Core, NodeSingular } from "cytoscape";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../../bridge/testing/bridgeServer";
import type { Database } from "../../data/database";
import { openPageDatabase } from "../../data/testing/databases";
import { ToastProvider } from "../../kit";
import { knowledgeStore } from "../knowledgeStore";
import { knowledgeNodeRepository } from "../nodeRepository";
import { KnowledgeGraphView, LAID_OUT_NODES } from "./KnowledgeGraphView";
import { KnowledgePage } from "./KnowledgePage";
import { NODE_SPACING } from "./startPositions";

let server: BridgeServer;
let db: Database;
let graph: Core | null = null;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());

beforeEach(async () => {
  for (const { name } of await db.select<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'trigger'"))
    await db.execute(`DROP TRIGGER "${name}"`);
  await db.execute("DELETE FROM knowledge_edges");
  await db.execute("DELETE FROM knowledge_nodes");
  knowledgeStore.setState({ nodes: [], edges: [], loaded: false, selectedNode: null });
  graph = null;
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function open() {
  return render(
    <ToastProvider>
      <KnowledgeGraphView renderer="null" onGraph={(g) => (graph = g)} />
    </ToastProvider>,
  );
}

async function shown(): Promise<Core> {
  await waitFor(() => expect(graph).not.toBeNull());
  return graph!;
}

const button = (name: string) => screen.getByRole("button", { name });
const storedNodes = () => db.select<Record<string, unknown>>("SELECT * FROM knowledge_nodes ORDER BY id");
const storedEdges = () => db.select<Record<string, unknown>>("SELECT * FROM knowledge_edges ORDER BY id");

function tap(target: { emit: (event: string) => unknown }) {
  act(() => void target.emit("tap"));
}

function addNode(label: string, subject = "") {
  fireEvent.click(button("添加知识节点"));
  const dialog = within(screen.getByRole("dialog"));
  fireEvent.change(dialog.getByLabelText("标签"), { target: { value: label } });
  fireEvent.change(dialog.getByLabelText("科目"), { target: { value: subject } });
  fireEvent.click(dialog.getByRole("button", { name: "添加" }));
}

describe("the knowledge graph", () => {
  it("shows Loading... and then the seed with size and border by mastery", async () => {
    open();
    expect(screen.getByText("Loading...")).toBeTruthy();
    const g = await shown();
    const look = (id: string) => [g.$id(id).style("border-color"), g.$id(id).style("width")];
    const green = "rgb(16,185,129)";
    const amber = "rgb(245,158,11)";
    const red = "rgb(239,68,68)";
    expect(Object.fromEntries(["n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8"].map((id) => [id, look(id)]))).toEqual({
      n1: [amber, "43px"],
      n2: [amber, "44px"],
      n3: [red, "41px"],
      n4: [green, "46px"],
      n5: [green, "47px"],
      n6: [amber, "42px"],
      n7: [red, "38px"],
      n8: [red, "37px"],
    });
    expect(g.edges()).toHaveLength(6);
  });

  it("fills a node by its subject, and a node with another subject in the default colour; a saved place is used", async () => {
    await knowledgeNodeRepository.create({ id: "c1", label: "氧化还原", subject: "化学", mastery: 90, x: 10, y: 20 });
    await knowledgeNodeRepository.create({ id: "c2", label: "无科目", subject: "", mastery: 0 });
    open();
    const g = await shown();
    expect(g.$id("c1").style("background-color")).toBe("rgb(16,185,129)");
    expect(g.$id("c2").style("background-color")).toBe("rgb(99,102,241)");
    expect(g.$id("c2").style("width")).toBe("30px");
    expect(g.$id("c1").position()).toEqual({ x: 10, y: 20 });
    expect(Math.hypot(g.$id("c2").position().x - 10, g.$id("c2").position().y - 20)).toBeGreaterThanOrEqual(NODE_SPACING);
  });

  it("zooms in by 1.2 and out by 0.8", async () => {
    open();
    const g = await shown();
    const start = g.zoom();
    fireEvent.click(button("放大"));
    fireEvent.click(button("缩小"));
    expect(g.zoom()).toBeCloseTo(start * 0.96, 10);
  });

  it("starts every node apart from the others, then moves them to the force layout's places over 800 ms", async () => {
    open();
    const g = await shown();
    const places = () => new Map(g.nodes().map((n) => [n.id(), { ...n.position() }]));
    const closest = (at: Map<string, { x: number; y: number }>) =>
      Math.min(...[...at.values()].flatMap((a, i) => [...at.values()].slice(i + 1).map((b) => Math.hypot(a.x - b.x, a.y - b.y))));
    const before = places();
    expect(closest(before)).toBeGreaterThanOrEqual(NODE_SPACING);
    const moves: Record<string, unknown>[] = [];
    g.on("layoutstart", (event) => void moves.push((event.layout as unknown as { options: Record<string, unknown> }).options));
    const stopped = new Promise((resolve) => g.one("layoutstop", resolve));
    await waitFor(() => expect(document.querySelector("[data-knowledge-graph]")!.getAttribute("data-layout")).toMatch(/running|done/));
    await stopped;
    expect(document.querySelector("[data-knowledge-graph]")!.getAttribute("data-layout")).toBe("done");
    expect(moves).toHaveLength(1);
    expect(moves[0]).toMatchObject({ name: "preset", animate: true, animationDuration: 800 });
    const after = places();
    expect([...after].some(([id, place]) => place.x !== before.get(id)!.x || place.y !== before.get(id)!.y)).toBe(true);
    // Related seed nodes end nearer each other than the two subjects' roots.
    const gap = (a: string, b: string) => Math.hypot(after.get(a)!.x - after.get(b)!.x, after.get(a)!.y - after.get(b)!.y);
    expect(gap("n1", "n2")).toBeLessThan(gap("n1", "n4"));
    expect(closest(after)).toBeGreaterThan(50);
  });

  it("puts a node added while the layout runs or moves the nodes clear of the places they end at", async () => {
    open();
    const g = await shown();
    const seed = new Set(g.nodes().map((n) => n.id()));
    const started = new Promise((resolve) => g.one("layoutstart", resolve));
    const stopped = new Promise((resolve) => g.one("layoutstop", resolve));
    // Added in the same turn as the layout begins to be computed, so the
    // layout knows only the seed however busy the machine is.
    const container = document.querySelector("[data-knowledge-graph]")!;
    await new Promise<void>((resolve) => {
      const addEarly = () => {
        if (container.getAttribute("data-layout") !== "running") return false;
        g.add({ group: "nodes", data: { id: "early", label: "早" }, position: { ...g.$id("n1").position() } });
        resolve();
        return true;
      };
      if (addEarly()) return;
      const watch = new MutationObserver(() => addEarly() && watch.disconnect());
      watch.observe(container, { attributes: true, attributeFilter: ["data-layout"] });
    });
    await started;
    addNode("中途");
    await waitFor(() => expect(g.nodes()).toHaveLength(10));
    await stopped;
    const at = g.nodes().map((n) => ({ id: n.id(), ...n.position() }));
    for (const a of at.filter((p) => !seed.has(p.id))) {
      const gap = Math.min(...at.filter((b) => b.id !== a.id).map((b) => Math.hypot(a.x - b.x, a.y - b.y)));
      expect(gap, a.id).toBeGreaterThanOrEqual(NODE_SPACING);
    }
  });

  it("keeps a subject of more points than it lays out in its clusters, each point on a place of its own", async () => {
    await db.execute(`WITH RECURSIVE i(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM i WHERE n < ${LAID_OUT_NODES})
      INSERT INTO knowledge_nodes (id, label, subject, category, mastery, description)
      SELECT 'k' || n, '知识点 ' || n, '数学', 'concept', n % 101, '' FROM i`);
    open();
    const g = await shown();
    expect(g.nodes()).toHaveLength(LAID_OUT_NODES + 1);
    expect(screen.queryByRole("group", { name: "按科目显示" })).toBeNull();
    const layout = vi.fn();
    g.on("layoutstart", layout);
    const before = g.nodes().map((n) => ({ ...n.position() }));
    await waitFor(() => expect(document.querySelector("[data-knowledge-graph]")!.getAttribute("data-layout")).toBe("static"));
    expect(layout).not.toHaveBeenCalled();
    expect(g.nodes().map((n) => ({ ...n.position() }))).toEqual(before);
    const cells = new Set(before.map((p) => `${Math.round(p.x)},${Math.round(p.y)}`));
    expect(cells.size).toBe(LAID_OUT_NODES + 1);
  });

  describe("with more points than it lays out, in several subjects", () => {
    // Points in three subjects, 数学 the largest; each point under the one
    // before it of its subject, and one relation from every 英语 point to a 数学 one.
    const SUBJECTS = ["数学", "数学", "英语", "物理"];
    beforeEach(async () => {
      await db.execute(`WITH RECURSIVE i(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM i WHERE n < ${LAID_OUT_NODES})
        INSERT INTO knowledge_nodes (id, label, subject, category, mastery, description)
        SELECT 'k' || n, '知识点 ' || n, CASE n % 4 ${SUBJECTS.map((name, i) => `WHEN ${i} THEN '${name}'`).join(" ")} END, 'concept', n % 101, '' FROM i`);
      await db.execute(`INSERT INTO knowledge_edges (id, source, target, label, relation)
        SELECT 'r' || id, id, 'k' || (CAST(substr(id, 2) AS INTEGER) - 4), '包含', 'contains' FROM knowledge_nodes WHERE CAST(substr(id, 2) AS INTEGER) >= 4`);
      await db.execute(`INSERT INTO knowledge_edges (id, source, target, label, relation)
        SELECT 'x' || id, id, 'k0', '相关', 'related' FROM knowledge_nodes WHERE subject = '英语'`);
    });
    const counts = { 数学: 1501, 英语: 750, 物理: 750 };
    const shownSubjects = (g: Core) => new Set(g.nodes().map((n) => n.data("subject") as string));
    const choice = (name: string) => within(screen.getByRole("group", { name: "按科目显示" })).getByRole("button", { name });

    it("shows the largest subject's points and the relations between them, laid out, and another subject when it is chosen", async () => {
      open();
      let g = await shown();
      expect([...shownSubjects(g)]).toEqual(["数学"]);
      expect(g.nodes()).toHaveLength(counts.数学);
      expect(g.edges()).toHaveLength(counts.数学 - 2);
      expect(choice("数学 1501").getAttribute("aria-pressed")).toBe("true");
      expect(choice("英语 750").getAttribute("aria-pressed")).toBe("false");
      await waitFor(() => expect(document.querySelector("[data-knowledge-graph]")!.getAttribute("data-layout")).toMatch(/running|done/));
      const first = g;
      fireEvent.click(choice("英语 750"));
      await waitFor(() => expect(graph).not.toBe(first));
      g = graph!;
      expect(first.destroyed()).toBe(true);
      expect([...shownSubjects(g)]).toEqual(["英语"]);
      expect(g.nodes()).toHaveLength(counts.英语);
      // The 英语 points' relations to 数学 are not drawn: their other end is not shown.
      expect(g.edges().map((e) => e.id()).filter((id) => id.startsWith("x"))).toEqual([]);
      expect(g.edges()).toHaveLength(counts.英语 - 1);
    });

    it("shows the selected point's subject first", async () => {
      knowledgeStore.setState({ selectedNode: "k3" });
      open();
      const g = await shown();
      expect([...shownSubjects(g)]).toEqual(["物理"]);
      expect(g.$id("k3").selected()).toBe(true);
    });

    it("turns to the subject of a point added in another subject, and keeps a relation to a point not shown", async () => {
      open();
      const first = await shown();
      addNode("新的点", "化学");
      await waitFor(() => expect(graph).not.toBe(first));
      const g = await shown();
      expect(g.nodes().map((n) => n.data("label") as string)).toEqual(["新的点"]);
      expect(choice("化学 1").getAttribute("aria-pressed")).toBe("true");
      const added = g.nodes()[0].id();
      fireEvent.click(button("添加关联"));
      const dialog = within(screen.getByRole("dialog"));
      fireEvent.change(dialog.getByLabelText("来源"), { target: { value: added } });
      fireEvent.change(dialog.getByLabelText("目标"), { target: { value: "k0" } });
      fireEvent.click(dialog.getByRole("button", { name: "连接" }));
      await waitFor(async () => expect(await db.select("SELECT id FROM knowledge_edges WHERE source = ? AND target = 'k0'", [added])).toHaveLength(1));
      expect(g.edges()).toHaveLength(0);
      fireEvent.click(choice("数学 1501"));
      await waitFor(() => expect([...shownSubjects(graph!)]).toEqual(["数学"]));
    });
  });

  it("does not lay out a graph whose view has gone", async () => {
    const view = open();
    const g = await shown();
    const layout = vi.fn();
    g.on("layoutstart", layout);
    view.unmount();
    expect(g.destroyed()).toBe(true);
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(layout).not.toHaveBeenCalled();
  });

  it("destroys a graph left while its layout is still moving the nodes, without an error", async () => {
    const view = open();
    const g = await shown();
    await new Promise((resolve) => g.one("layoutstart", resolve));
    view.unmount();
    await waitFor(() => expect(g.destroyed()).toBe(true));
  });

  it("selects a tapped node, shows its card, and clears the selection on the background or the card's close button", async () => {
    open();
    const g = await shown();
    expect((button("删除节点") as HTMLButtonElement).disabled).toBe(true);
    tap(g.$id("n5"));
    expect(knowledgeStore.getState().selectedNode).toBe("n5");
    expect((button("删除节点") as HTMLButtonElement).disabled).toBe(false);
    const card = within(document.querySelector<HTMLElement>("[data-node-card]")!);
    expect(card.getByText("85%")).toBeTruthy();
    expect(document.querySelector<HTMLElement>("[data-mastery-bar]")!.style.width).toBe("85%");
    tap(g);
    expect(document.querySelector("[data-node-card]")).toBeNull();
    tap(g.$id("n1"));
    fireEvent.click(within(document.querySelector<HTMLElement>("[data-node-card]")!).getByRole("button", { name: "关闭" }));
    expect(knowledgeStore.getState().selectedNode).toBeNull();
  });

  it("draws the selection border over the mastery border, on the node the store has selected", async () => {
    knowledgeStore.setState({ selectedNode: "n4" });
    open();
    const g = await shown();
    const borders = () => ["n4", "n5", "n3"].map((id) => g.$id(id).style("border-color"));
    const selection = "rgb(99,102,241)";
    expect(borders()).toEqual([selection, "rgb(16,185,129)", "rgb(239,68,68)"]);
    tap(g.$id("n5"));
    expect(borders()).toEqual(["rgb(16,185,129)", selection, "rgb(239,68,68)"]);
    tap(g);
    expect(borders()).toEqual(["rgb(16,185,129)", "rgb(16,185,129)", "rgb(239,68,68)"]);
  });

  it("deletes the selected node with its edges, on the graph and in the file", async () => {
    open();
    const g = await shown();
    const touching = g.$id("n1").connectedEdges().length;
    expect(touching).toBeGreaterThan(0);
    tap(g.$id("n1"));
    fireEvent.click(button("删除节点"));
    await waitFor(() => expect(g.$id("n1").length).toBe(0));
    expect(g.edges()).toHaveLength(6 - touching);
    expect((await storedNodes()).map((n) => n.id)).not.toContain("n1");
    expect((await storedEdges()).some((e) => e.source === "n1" || e.target === "n1")).toBe(false);
    expect(document.querySelector("[data-node-card]")).toBeNull();
  });

  it("adds a node as Other, concept, mastery 50, with distinct ids when two come in one millisecond; a blank label adds nothing", async () => {
    vi.spyOn(Date, "now").mockReturnValue(1_900_000_000_000);
    open();
    const g = await shown();
    addNode("   ");
    expect(screen.getByRole("dialog")).toBeTruthy();
    fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "取消" }));
    addNode("  三角函数 ");
    addNode("正弦定理", "数学");
    await waitFor(() => expect(g.nodes()).toHaveLength(10));
    const added = (await storedNodes()).filter((n) => String(n.id).startsWith("n19"));
    expect(added.map((n) => [n.label, n.subject, n.category, n.mastery, n.description])).toEqual([
      ["三角函数", "Other", "concept", 50, ""],
      ["正弦定理", "数学", "concept", 50, ""],
    ]);
    expect(new Set(added.map((n) => n.id)).size).toBe(2);
    const fresh = g.$id(String(added[0].id));
    expect([fresh.style("background-color"), fresh.style("width"), fresh.style("border-color")]).toEqual([
      "rgb(99,102,241)",
      "40px",
      "rgb(226,232,240)",
    ]);
    expect(g.$id(String(added[1].id)).style("background-color")).toBe("rgb(239,68,68)");
    // Each added node takes a place of its own, clear of every other node.
    for (const { id } of added) {
      const at = g.$id(String(id)).position();
      const others = g.nodes().filter((n) => n.id() !== id).map((n) => (n as NodeSingular).position());
      expect(Math.min(...others.map((p) => Math.hypot(p.x - at.x, p.y - at.y)))).toBeGreaterThanOrEqual(NODE_SPACING);
    }
    fireEvent.click(button("添加知识节点"));
    expect((within(screen.getByRole("dialog")).getByLabelText("标签") as HTMLInputElement).value).toBe("");
  });

  it("keeps a node whose write failed off the graph and says so", async () => {
    open();
    const g = await shown();
    await db.execute(
      "CREATE TRIGGER refuse_node BEFORE INSERT ON knowledge_nodes BEGIN SELECT RAISE(ABORT, 'refused by test'); END",
    );
    addNode("不会保存");
    expect(await screen.findByText("添加知识节点失败")).toBeTruthy();
    expect(g.nodes()).toHaveLength(8);
    expect(knowledgeStore.getState().nodes).toHaveLength(8);
  });

  it("connects two nodes with the typed relation or \"related\", and does nothing without both ends", async () => {
    open();
    const g = await shown();
    const connect = (source: string, target: string, label: string) => {
      fireEvent.click(button("添加关联"));
      const dialog = within(screen.getByRole("dialog"));
      expect(dialog.getAllByRole("option", { name: "Select node..." })).toHaveLength(2);
      fireEvent.change(dialog.getByLabelText("来源"), { target: { value: source } });
      fireEvent.change(dialog.getByLabelText("目标"), { target: { value: target } });
      fireEvent.change(dialog.getByLabelText("关系"), { target: { value: label } });
      fireEvent.click(dialog.getByRole("button", { name: "连接" }));
    };
    connect("n1", "", "x");
    expect(screen.getByRole("dialog")).toBeTruthy();
    fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "取消" }));
    connect("n3", "n3", "");
    connect("n7", "n8", "包含");
    await waitFor(() => expect(g.edges()).toHaveLength(8));
    const added = (await storedEdges()).filter((e) => String(e.id).length > 3);
    expect(added.map((e) => [e.source, e.target, e.label, e.relation])).toEqual([
      ["n3", "n3", "related", "related"],
      ["n7", "n8", "包含", "related"],
    ]);
  });
});

describe("the knowledge screen", () => {
  it("confirms either dialog with Enter in a field, as its button does", async () => {
    const user = userEvent.setup({ delay: null });
    open();
    const g = await shown();
    fireEvent.click(button("添加知识节点"));
    await user.type(within(screen.getByRole("dialog")).getByLabelText("标签"), "  ");
    await user.keyboard("{Enter}");
    expect(screen.getByRole("dialog")).toBeTruthy();
    await user.type(within(screen.getByRole("dialog")).getByLabelText("科目"), "数学{Enter}");
    expect(screen.getByRole("dialog")).toBeTruthy();
    await user.type(within(screen.getByRole("dialog")).getByLabelText("标签"), "三角函数{Enter}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(async () => expect((await storedNodes()).map((n) => n.label)).toContain("三角函数"));

    fireEvent.click(button("添加关联"));
    const dialog = within(screen.getByRole("dialog"));
    fireEvent.change(dialog.getByLabelText("来源"), { target: { value: "n1" } });
    fireEvent.change(dialog.getByLabelText("目标"), { target: { value: "n2" } });
    await user.type(dialog.getByLabelText("关系"), "包含{Enter}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(g.edges().map((e) => e.data("label"))).toContain("包含"));
  });

  it("opens on the graph tab and switches to the mind maps", async () => {
    render(
      <ToastProvider>
        <KnowledgePage graph={{ renderer: "null", onGraph: (g) => (graph = g) }} />
      </ToastProvider>,
    );
    const tab = (name: string) => screen.getByRole("tab", { name });
    expect(tab("知识图谱").getAttribute("aria-selected")).toBe("true");
    const g = await shown();
    fireEvent.click(tab("思维导图"));
    expect(tab("思维导图").getAttribute("aria-selected")).toBe("true");
    await waitFor(() => expect(g.destroyed()).toBe(true));
  });
});
