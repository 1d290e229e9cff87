import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data/database";
import { openPageDatabase } from "../data/testing/databases";
import { knowledgeEdgeRepository } from "./edgeRepository";
import { knowledgeStore } from "./knowledgeStore";
import { knowledgeNodeRepository } from "./nodeRepository";
import { searchKnowledge } from "./searchKnowledge";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());

beforeEach(async () => {
  await db.execute("DELETE FROM knowledge_edges");
  await db.execute("DELETE FROM knowledge_nodes");
  knowledgeStore.setState({ nodes: [], edges: [], loaded: false, selectedNode: null });
});
afterEach(() => vi.restoreAllMocks());

const ids = (list: readonly { id: string }[]) => list.map((item) => item.id);
const count = async (table: string) => (await db.select<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`))[0].n;

// Subjects and labels in SQLite's binary order: 数学 < 物理 < 英语.
const SEED_ORDER = ["n4", "n6", "n5", "n8", "n7", "n2", "n3", "n1"];

describe("knowledgeStore.load", () => {
  it("seeds an empty database with eight nodes and six edges, nodes ordered by subject then label", async () => {
    await knowledgeStore.getState().load();
    const { nodes, edges, loaded } = knowledgeStore.getState();
    expect(loaded).toBe(true);
    expect(ids(nodes)).toEqual(SEED_ORDER);
    expect(ids(edges)).toEqual(["e1", "e2", "e3", "e4", "e5", "e7"]);
    expect(nodes.find((n) => n.id === "n2")).toEqual({
      id: "n2",
      label: "关系代词",
      subject: "英语",
      category: "concept",
      mastery: 70,
      description: "who, which, that",
    });
    expect(await count("knowledge_nodes")).toBe(8);
  });

  it("seeds once when two loads run at the same time", async () => {
    const warn = vi.spyOn(console, "warn");
    await Promise.all([knowledgeStore.getState().load(), knowledgeStore.getState().load()]);
    expect(warn).not.toHaveBeenCalled();
    expect(await count("knowledge_nodes")).toBe(8);
    expect(await count("knowledge_edges")).toBe(6);
    expect(knowledgeStore.getState().nodes).toHaveLength(8);
  });

  it("reads again on every call and seeds again once every node is gone", async () => {
    await knowledgeStore.getState().load();
    await db.execute("INSERT INTO knowledge_nodes (id, label, subject) VALUES ('extra', '导数', '数学')");
    await knowledgeStore.getState().load();
    expect(knowledgeStore.getState().nodes).toHaveLength(9);
    await db.execute("DELETE FROM knowledge_nodes");
    await knowledgeStore.getState().load();
    expect(ids(knowledgeStore.getState().nodes)).toEqual(SEED_ORDER);
    expect(await count("knowledge_edges")).toBe(6);
  });

  it("normalises stored values outside the lists and reads NULLs as their defaults", async () => {
    await db.execute(
      "INSERT INTO knowledge_nodes (id, label, subject, category, mastery, description, x, y) " +
        "VALUES ('a', 'A', NULL, 'opinion', NULL, NULL, NULL, NULL), ('b', 'B', '化学', 'skill', 50, 'd', 1.5, -2)",
    );
    await db.execute("INSERT INTO knowledge_edges (id, source, target, label, relation) VALUES ('x', 'a', 'b', NULL, 'causes')");
    await knowledgeStore.getState().load();
    const { nodes, edges } = knowledgeStore.getState();
    expect(nodes).toEqual([
      { id: "a", label: "A", subject: "", category: "topic", mastery: 0, description: "" },
      { id: "b", label: "B", subject: "化学", category: "skill", mastery: 50, description: "d", x: 1.5, y: -2 },
    ]);
    expect(edges).toEqual([{ id: "x", source: "a", target: "b", label: "", relation: "related" }]);
  });

  it("marks the store loaded and keeps its lists when the read fails", async () => {
    await knowledgeStore.getState().load();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(knowledgeNodeRepository, "findAll").mockRejectedValueOnce(new Error("disk gone"));
    knowledgeStore.setState({ loaded: false });
    await knowledgeStore.getState().load();
    expect(knowledgeStore.getState().loaded).toBe(true);
    expect(knowledgeStore.getState().nodes).toHaveLength(8);
    expect(warn).toHaveBeenCalledWith("[knowledgeStore] load failed:", expect.any(Error));
  });
});

describe("knowledgeStore writes", () => {
  beforeEach(() => knowledgeStore.getState().load());

  it("removing a node drops its edges in the table and in memory and clears its selection", async () => {
    const store = knowledgeStore.getState();
    store.selectNode("n1");
    expect(await store.removeNode("n1")).toBe(true);
    expect(ids(knowledgeStore.getState().edges)).toEqual(["e3", "e4", "e5", "e7"]);
    expect(knowledgeStore.getState().nodes.some((n) => n.id === "n1")).toBe(false);
    expect(knowledgeStore.getState().selectedNode).toBeNull();
    expect(ids(await knowledgeEdgeRepository.findAll())).toEqual(["e3", "e4", "e5", "e7"]);
    expect(await knowledgeNodeRepository.findById("n1")).toBeNull();

    store.selectNode("n4");
    await store.removeNode("n2");
    expect(knowledgeStore.getState().selectedNode).toBe("n4");
  });

  it("appends added nodes and edges as stored, with a new id when none is given", async () => {
    const store = knowledgeStore.getState();
    expect(await store.addNode({ label: "导数", subject: "数学", category: "skill", mastery: 20 })).toBe(true);
    const added = knowledgeStore.getState().nodes.at(-1)!;
    expect(added).toEqual({ id: expect.stringMatching(/^[0-9a-f-]{36}$/), label: "导数", subject: "数学", category: "skill", mastery: 20, description: "" });
    await store.addEdge({ id: "e100", source: "n4", target: added.id, relation: "prerequisite" });
    expect(knowledgeStore.getState().edges.at(-1)).toEqual({ id: "e100", source: "n4", target: added.id, label: "", relation: "prerequisite" });
    expect(await knowledgeNodeRepository.findById(added.id)).toEqual(added);
  });

  it("leaves memory as it was and warns when a write fails", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const before = knowledgeStore.getState().edges;
    expect(await knowledgeStore.getState().addEdge({ source: "n1", target: "missing" })).toBe(false);
    expect(knowledgeStore.getState().edges).toBe(before);
    expect(warn).toHaveBeenCalledWith("[knowledgeStore] addEdge failed:", expect.any(Error));
  });

  it("updates only the listed columns, in their order, with nothing for an empty patch", async () => {
    const execute = vi.spyOn(knowledgeNodeRepository, "execute");
    const hostile = { mastery: 90, label: "二次函数与图像", "label = 'x', id": "y", id: "n9" };
    await knowledgeStore.getState().updateNode("n4", hostile as never);
    expect(execute.mock.calls[0]).toEqual(["UPDATE knowledge_nodes SET label = $1, mastery = $2 WHERE id = $3", ["二次函数与图像", 90, "n4"]]);
    await knowledgeStore.getState().updateNode("n4", {});
    expect(execute).toHaveBeenCalledTimes(1);
    expect(knowledgeStore.getState().nodes.find((n) => n.id === "n4")).toMatchObject({ id: "n4", label: "二次函数与图像", mastery: 90 });
    expect(await knowledgeNodeRepository.findById("n4")).toMatchObject({ label: "二次函数与图像", mastery: 90 });
  });

  it("setPositions stores the given places and takes places in memory from the map only", async () => {
    await knowledgeStore.getState().setPositions({ n2: { x: 5, y: 6 } });
    await knowledgeStore.getState().setPositions({ n1: { x: 10, y: 20 } });
    const nodes = knowledgeStore.getState().nodes;
    expect(nodes.find((n) => n.id === "n1")).toMatchObject({ x: 10, y: 20 });
    expect(nodes.filter((n) => n.x !== undefined || n.y !== undefined).map((n) => n.id)).toEqual(["n1"]);
    expect(await knowledgeNodeRepository.findById("n2")).toMatchObject({ x: 5, y: 6 });
  });
});

describe("searchKnowledge", () => {
  beforeEach(() => knowledgeStore.getState().load());

  it.each<[string, string, string | undefined, string[]]>([
    ["a capitalised query finds a description in lower case", "WHO", undefined, ["n2"]],
    ["a subject that does not match filters everything out", "WHO", "数学", []],
    ["the label is searched too", "函数", undefined, ["n4"]],
    ["a subject alone narrows an empty query", "", "物理", ["n8", "n7"]],
    ["an empty query and subject match every node", "", "", SEED_ORDER],
    ["the subject is compared whole, not contained", "", "数", []],
  ])("%s", (_, query, subject, expected) => {
    expect(ids(searchKnowledge(query, subject))).toEqual(expected);
  });

  it("ignores case by full Unicode mapping in labels and subjects", async () => {
    await knowledgeStore.getState().addNode({ id: "u", label: "ÉNERGIE", subject: "Physique" });
    expect(ids(searchKnowledge("énergie", "PHYSIQUE"))).toEqual(["u"]);
    await knowledgeStore.getState().addNode({ id: "i", label: "İSTANBUL" });
    expect(ids(searchKnowledge("i̇stanbul"))).toEqual(["i"]);
  });

  it("finds nothing before the store has loaded", () => {
    knowledgeStore.setState({ nodes: [], loaded: false });
    expect(searchKnowledge("")).toEqual([]);
  });
});
