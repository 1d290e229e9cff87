import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../../bridge/testing/bridgeServer";
import type { Database } from "../../data/database";
import { openPageDatabase } from "../../data/testing/databases";
import { mindmapRepository } from "./mindmapRepository";
import { mindmapStore } from "./mindmapStore";
import { MINDMAP_PALETTE, mindmapNodeColor, type MindmapNode } from "./types";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(async () => {
  vi.restoreAllMocks();
  for (const { name } of await db.select<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'trigger'"))
    await db.execute(`DROP TRIGGER "${name}"`);
  await db.execute("DELETE FROM mindmaps");
  mindmapStore.setState({ maps: [], loaded: false });
});

const store = () => mindmapStore.getState();
const ids = (node: MindmapNode): string[] => [node.id, ...node.children.flatMap(ids)];
const find = (node: MindmapNode, id: string): MindmapNode | undefined =>
  node.id === id ? node : node.children.map((c) => find(c, id)).find(Boolean);
/** The seed as the file holds it, read afresh. */
async function storedSeed() {
  return (await mindmapRepository.findById("mm1"))!;
}

describe("mindmapStore", () => {
  it("seeds an empty table with 定语从句, and seeds it again once every map is gone", async () => {
    await store().loadFromDB();
    expect(store().loaded).toBe(true);
    expect(store().maps.map((m) => m.title)).toEqual(["定语从句"]);
    expect(ids(store().maps[0].root)).toEqual(["root", "c1", "c1a", "c1b", "c1c", "c1d", "c2", "c2a", "c2b", "c2c", "c3", "c3a", "c3b"]);
    await store().remove("mm1");
    expect(store().maps).toEqual([]);
    await store().loadFromDB();
    expect(store().maps.map((m) => m.id)).toEqual(["mm1"]);
  });

  it("leaves the root alone and removes a node with its whole subtree", async () => {
    await store().loadFromDB();
    await store().removeNode("mm1", "root");
    expect(ids((await storedSeed()).root)).toHaveLength(13);
    await store().removeNode("mm1", "c1");
    expect(ids((await storedSeed()).root)).toEqual(["root", "c2", "c2a", "c2b", "c2c", "c3", "c3a", "c3b"]);
  });

  it("stores a collapsed node, and a child added under it while it stays collapsed", async () => {
    await store().loadFromDB();
    await store().toggleCollapse("mm1", "c2");
    await store().addChild("mm1", "c2", "how");
    mindmapStore.setState({ maps: [], loaded: false });
    await store().loadFromDB();
    const c2 = find(store().maps[0].root, "c2")!;
    expect(c2.collapsed).toBe(true);
    expect(c2.children.map((c) => c.label)).toEqual(["where (地点)", "when (时间)", "why (原因)", "how"]);
  });

  it("renames a node and stores the trimmed label, refusing a blank one; a rename and an add in a row both stay", async () => {
    await store().loadFromDB();
    await store().renameNode("mm1", "c2", "   ");
    expect(find((await storedSeed()).root, "c2")!.label).toBe("关系副词");
    await Promise.all([store().renameNode("mm1", "c2", " 关系副词们 "), store().addChild("mm1", "c2", "how")]);
    const c2 = find((await storedSeed()).root, "c2")!;
    expect([c2.label, c2.children.map((c) => c.label)]).toEqual(["关系副词们", ["where (地点)", "when (时间)", "why (原因)", "how"]]);
    expect(find(store().maps[0].root, "c2")!.label).toBe("关系副词们");
  });

  it("keeps every one of five children added without waiting", async () => {
    await store().loadFromDB();
    await Promise.all(["一", "二", "三", "四", "五"].map((label) => store().addChild("mm1", "c3", label)));
    const labels = find((await storedSeed()).root, "c3")!.children.map((c) => c.label);
    expect(labels).toEqual(["逗号分隔", "不能用that", "一", "二", "三", "四", "五"]);
    expect(find(store().maps[0].root, "c3")!.children).toHaveLength(7);
  });

  it("creates a map with its root only and refuses a blank title, on creation and on renaming", async () => {
    await store().loadFromDB();
    expect(await store().create("   ")).toBeUndefined();
    expect(await store().create(42)).toBeUndefined();
    const map = (await store().create("三角函数"))!;
    expect(map.root).toEqual({ id: "root", label: "三角函数", children: [] });
    await store().updateTitle(map.id, "  ");
    await store().updateTitle(map.id, "三角函数公式");
    expect((await mindmapRepository.findById(map.id))!.title).toBe("三角函数公式");
    expect((await mindmapRepository.findAll()).map((m) => m.id)[0]).toBe(map.id);
  });

  it("keeps memory as it was when a write fails, and says so", async () => {
    await store().loadFromDB();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await db.execute("CREATE TRIGGER refuse BEFORE UPDATE ON mindmaps BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    const before = store().maps[0];
    await store().addChild("mm1", "root", "x");
    expect(store().maps[0]).toBe(before);
    expect(warn).toHaveBeenCalledWith("[mindmapStore] UpdateRoot failed:", expect.anything());
  });

  it.each([
    ["is not JSON", "{not json"],
    ["is JSON but not a tree", "3"],
  ])("leaves out and logs a map whose stored tree %s, and reads the others", async (_, root) => {
    await db.execute("INSERT INTO mindmaps VALUES ('good', '好', '{\"id\":\"root\",\"label\":\"好\",\"children\":[]}', 'a', 'b')");
    await db.execute("INSERT INTO mindmaps VALUES ('bad', 't', $1, 'a', 'a')", [root]);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await store().loadFromDB();
    expect(store().loaded).toBe(true);
    expect(store().maps.map((map) => map.id)).toEqual(["good"]);
    expect(warn).toHaveBeenCalledWith('[mindmapRepository] skipped an unreadable row of mindmaps (id "bad"):', expect.any(Error));
  });
});

describe("mind map colours", () => {
  it.each([
    [{}, 0, "#3b82f6"],
    [{}, 2, "#10b981"],
    [{}, 7, "#3b82f6"],
    [{ color: "#8b5cf6" }, 1, "#8b5cf6"],
  ])("%o at depth %i is %s", (node, depth, color) => {
    expect(mindmapNodeColor(node, depth)).toBe(color);
    expect(MINDMAP_PALETTE).toHaveLength(7);
  });
});
