import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data/database";
import { applyDrawToolResult, drawApi } from "./drawApi";
import { drawStore, newDrawTabId } from "./drawStore";
import { drawTabRepository } from "./drawTabRepository";
import { openPageDatabase } from "../data/testing/databases";
import { emptyDrawings, settled } from "./testing/drawDatabase";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(() => emptyDrawings(db));
afterEach(() => vi.restoreAllMocks());

const store = () => drawStore.getState();
const geogebra = (title: string, sessionId = "s1") => store().addDrawTab(title, ["A=(0,0)"], [], { settings: {}, elements: [] }, "graphing", sessionId)!;

async function insertRaw(row: Record<string, string | number | null>): Promise<void> {
  const columns = Object.keys(row);
  await db.execute(
    `INSERT INTO draw_tabs (${columns.join(", ")}) VALUES (${columns.map((_, i) => `$${i + 1}`).join(", ")})`,
    Object.values(row),
  );
}

describe("tab ids", () => {
  it("are draw-, the milliseconds and always four base-36 characters", () => {
    const random = vi.spyOn(Math, "random");
    for (const value of [0.5, 0.1, 0.000001, 0.123456789]) {
      random.mockReturnValueOnce(value).mockReturnValue(0.987654321);
      expect(newDrawTabId(1700000000000)).toMatch(/^draw-1700000000000-[0-9a-z]{4}$/);
    }
    random.mockRestore();
    const [a, b] = [newDrawTabId(5), newDrawTabId(5)];
    expect(a.slice(0, -4)).toBe(b.slice(0, -4));
  });
});

describe("the store against the database", () => {
  it("adds tabs that survive a reload, with their lists and script", async () => {
    const id = store().addDrawTab(" 抛物线 ", ["f(x)=x^2"], [{ type: "setColor", name: "f", args: [255, 0, 0] }], { settings: { grid: true }, elements: [{ name: "f" }] }, "3d", "s1");
    const omni = store().addOmniTab("", { kind: "diagram:venn", config: { sets: [] } }, "s2");
    await settled(db);
    expect(store().activeTabId).toBe(omni);
    expect(store().hasNewDraw).toBe(true);
    drawStore.setState({ tabs: [], loaded: false });
    await store().loadFromDB();
    expect(store().tabs).toEqual([
      expect.objectContaining({
        id,
        title: " 抛物线 ",
        engine: "geogebra",
        appType: "3d",
        sessionId: "s1",
        commands: ["f(x)=x^2"],
        styleOps: [{ type: "setColor", name: "f", args: [255, 0, 0] }],
        script: { settings: { grid: true }, elements: [{ name: "f" }] },
        closed: false,
      }),
      expect.objectContaining({ id: omni, engine: "omnidraw", title: "", omniDiagram: { kind: "diagram:venn", config: { sets: [] } } }),
    ]);
  });

  it.each([
    ["a blank title", "  ", ["A"]],
    ["a title that is not text", 5, ["A"]],
    ["commands that are not a list", "t", "A=(0,0)"],
  ])("refuses %s and writes nothing", async (_label, title, commands) => {
    expect(store().addDrawTab(title, commands, [], { settings: {}, elements: [] })).toBeUndefined();
    await settled(db);
    expect(store().tabs).toEqual([]);
    expect(await drawTabRepository.count()).toBe(0);
  });

  it("merges updates: commands and elements appended, settings overlaid, the app type switched", async () => {
    const id = store().addDrawTab("t", ["a", "b"], [{ type: "setFixed", name: "a", args: [true] }], { settings: { x: 1, y: 2 }, elements: [1] });
    store().setActiveTabId(null);
    store().updateDrawTab(id!, ["c"], [{ type: "setCaption", name: "c", args: ["C"] }], { settings: { y: 3 }, elements: [2] }, "3d");
    await settled(db);
    const stored = await drawTabRepository.getTab(id!);
    expect(stored).toMatchObject({
      commands: ["a", "b", "c"],
      styleOps: [expect.objectContaining({ type: "setFixed" }), expect.objectContaining({ type: "setCaption" })],
      script: { settings: { x: 1, y: 3 }, elements: [1, 2] },
      appType: "3d",
    });
    expect(store().getTab(id!)).toEqual(stored);
    expect(store().activeTabId).toBeNull();
  });

  it("keeps updating a tab whose stored script has no elements list", async () => {
    await insertRaw({ id: "draw-1-aaaa", title: "旧", commands: '["a"]', created_at: 1 });
    await insertRaw({ id: "draw-2-bbbb", title: "坏", commands: "not json", style_ops: "[", script: "[1]", omni_diagram: "{", created_at: 2 });
    await store().loadFromDB();
    expect(store().getTab("draw-1-aaaa")!.script).toEqual({ settings: {}, elements: [] });
    expect(store().getTab("draw-2-bbbb")).toMatchObject({ commands: [], styleOps: [], script: { settings: {}, elements: [] } });
    expect(store().getTab("draw-2-bbbb")!.omniDiagram).toBeUndefined();
    store().updateDrawTab("draw-1-aaaa", ["b"], [], { settings: { z: 1 } });
    await settled(db);
    expect(await drawTabRepository.getTab("draw-1-aaaa")).toMatchObject({ commands: ["a", "b"], script: { settings: { z: 1 }, elements: [] } });
  });

  it("makes the last open tab active on load, and reads only once", async () => {
    await insertRaw({ id: "A", title: "A", closed: 0, created_at: 1 });
    await insertRaw({ id: "B", title: "B", closed: 1, created_at: 2 });
    await store().loadFromDB();
    expect(store().activeTabId).toBe("A");
    const read = vi.spyOn(drawTabRepository, "getAllTabs");
    await store().loadFromDB();
    expect(read).not.toHaveBeenCalled();

    await emptyDrawings(db);
    await insertRaw({ id: "C", title: "C", closed: 1, created_at: 1 });
    await store().loadFromDB();
    expect(store().activeTabId).toBeNull();
  });

  it("leaves the store unloaded when the read fails, so that a later call tries again", async () => {
    vi.spyOn(drawTabRepository, "getAllTabs").mockRejectedValueOnce(new Error("disk"));
    await expect(store().loadFromDB()).rejects.toThrow("disk");
    expect(store().loaded).toBe(false);
    await store().loadFromDB();
    expect(store().loaded).toBe(true);
  });

  it("moves the active tab to the last open one on close, and reopens", async () => {
    const [a, b, c] = [geogebra("A"), geogebra("B"), geogebra("C")];
    store().closeDrawTab(a);
    expect(store().activeTabId).toBe(c);
    store().closeDrawTab(c);
    expect(store().activeTabId).toBe(b);
    store().closeDrawTab(b);
    expect(store().activeTabId).toBeNull();
    await settled(db);
    expect((await drawTabRepository.getVisibleTabs()).map((t) => t.id)).toEqual([]);
    store().reopenDrawTabs([a, c]);
    expect(store().activeTabId).toBe(c);
    store().reopenDrawTab(b);
    expect(store().activeTabId).toBe(b);
    await settled(db);
    expect((await drawTabRepository.getVisibleTabs()).map((t) => t.id)).toEqual([a, b, c]);
  });

  it("sends nothing for empty id lists or an empty patch", async () => {
    const execute = vi.spyOn(drawTabRepository, "execute");
    store().reopenDrawTabs([]);
    await drawTabRepository.closeTabs([]);
    await drawTabRepository.updateTab("x", {});
    expect(execute).not.toHaveBeenCalled();
    await drawTabRepository.updateTab("x", { closed: true, title: "t", commands: [] });
    expect(execute.mock.calls[0]).toEqual(["UPDATE draw_tabs SET title = $1, commands = $2, closed = $3 WHERE id = $4", ["t", "[]", 1, "x"]]);
    await drawTabRepository.closeTabs(["a", "b"]);
    expect(execute.mock.calls[1]).toEqual(["UPDATE draw_tabs SET closed = 1 WHERE id IN ($1, $2)", ["a", "b"]]);
  });

  it("logs a failed write and keeps memory as it is", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(drawTabRepository, "createTab").mockRejectedValueOnce(new Error("full"));
    const id = geogebra("A");
    await settled(db);
    expect(warn).toHaveBeenCalledWith("[drawStore] createTab failed", id, expect.any(Error));
    expect(store().getTab(id)).toBeDefined();
  });
});

describe("drawing tool results", () => {
  const script = { settings: {}, elements: [] };

  it("opens tabs with the default titles in the call's session", () => {
    const g = applyDrawToolResult("math_draw", { action: "draw", title: "", commands: ["A=(1,1)"], script }, "s1");
    const o = applyDrawToolResult("omnidraw_draw", { action: "draw", diagram: { kind: "diagram:venn" } }, "s1");
    expect([store().getTab(g!)?.title, store().getTab(o!)?.title]).toEqual(["数学图形", "OmniDraw图形"]);
    expect(store().getTab(g!)).toMatchObject({ sessionId: "s1", appType: "graphing", engine: "geogebra" });
  });

  it.each([
    ["an action it does not know", { action: "erase", commands: [], script }],
    ["a draw without script", { action: "draw", commands: ["A"] }],
    ["a result that is not an object", "draw"],
  ])("changes nothing for %s", (_label, result) => {
    expect(applyDrawToolResult("math_draw", result, "s1")).toBeUndefined();
    expect(store().tabs).toEqual([]);
  });

  it("updates keep the app type unless one is given, and switch to 3d when asked", () => {
    const id = applyDrawToolResult("math_draw", { action: "draw", commands: ["a"], script }, "s1")!;
    applyDrawToolResult("math_draw", { action: "update", commands: ["b"], script }, "s1");
    expect(store().getTab(id)).toMatchObject({ commands: ["a", "b"], appType: "graphing" });
    applyDrawToolResult("math_draw", { action: "update", commands: [], script, appType: "3d" }, "s1");
    expect(store().getTab(id)!.appType).toBe("3d");
  });

  it("does not let an omnidraw update touch a GeoGebra tab", () => {
    const id = applyDrawToolResult("math_draw", { action: "draw", commands: ["a"], script }, "s1")!;
    const update = vi.spyOn(drawApi, "updateOmniDiagram");
    applyDrawToolResult("omnidraw_draw", { action: "update", diagram: { kind: "x" } }, "s1");
    expect(update).not.toHaveBeenCalled();
    expect(store().getTab(id)!.omniDiagram).toBeUndefined();
  });

  it("updates and clears the tab of the call's own session, not another session's active tab", () => {
    const mine = applyDrawToolResult("omnidraw_draw", { action: "draw", diagram: { kind: "a" } }, "s1")!;
    const theirs = applyDrawToolResult("omnidraw_draw", { action: "draw", diagram: { kind: "b" } }, "s2")!;
    expect(store().activeTabId).toBe(theirs);
    applyDrawToolResult("omnidraw_draw", { action: "update", diagram: { kind: "c" } }, "s1");
    expect(store().getTab(mine)!.omniDiagram).toEqual({ kind: "c" });
    expect(store().getTab(theirs)!.omniDiagram).toEqual({ kind: "b" });
    applyDrawToolResult("math_draw", { action: "clear" }, "s1");
    expect([store().getTab(mine)!.closed, store().getTab(theirs)!.closed]).toEqual([true, false]);
    applyDrawToolResult("math_draw", { action: "clear" }, "s3");
    expect(store().getTab(theirs)!.closed).toBe(false);
  });
});
