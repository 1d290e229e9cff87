// @vitest-environment jsdom
import { afterAll, beforeAll, expect, it } from "vitest";
import { sessionStore } from "../chat";
import { drawStore } from "../draw";
import { weakPointStore } from "../exercise";
import { knowledgeStore, mindmapStore } from "../knowledge";
import { noteStore } from "../notes";
import { openPageDatabase, type PageDatabase } from "../data/testing/databases";
import { taskStore, todoStore } from "../tasks";
import { reloadDataStores } from "./dataStores";

let t: PageDatabase;
const T = "2026-03-01T08:00:00.000Z";

// Each store, a row written behind its back, and the ids the store holds.
const STORES: [string, string, () => string[]][] = [
  ["tasks", `INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('x', 't', '${T}', '${T}')`, () => taskStore.getState().tasks.map((row) => row.id)],
  ["todos", `INSERT INTO todos (id, text, created_at, updated_at) VALUES ('x', 't', '${T}', '${T}')`, () => todoStore.getState().todos.map((row) => row.id)],
  ["sessions", "INSERT INTO sessions (id, created_at, updated_at) VALUES ('x', 1, 1)", () => sessionStore.getState().sessions.map((row) => row.id)],
  ["notes", `INSERT INTO notes (id, title, created_at, updated_at) VALUES ('x', 't', '${T}', '${T}')`, () => noteStore.getState().notes.map((row) => row.id)],
  ["mindmaps", `INSERT INTO mindmaps (id, title, root, created_at, updated_at) VALUES ('x', 't', '{"id":"r","text":"r","children":[]}', '${T}', '${T}')`, () => mindmapStore.getState().maps.map((row) => row.id)],
  ["knowledge", "INSERT INTO knowledge_nodes (id, label) VALUES ('x', 't')", () => knowledgeStore.getState().nodes.map((row) => row.id)],
  ["drawing", "INSERT INTO draw_tabs (id, title, created_at) VALUES ('x', 't', 1)", () => drawStore.getState().tabs.map((row) => row.id)],
  ["weak points", `INSERT INTO weak_points (id, knowledge_node_id, last_practiced, created_at) VALUES ('x', 'k', '${T}', '${T}')`, () => weakPointStore.getState().weakPoints.map((row) => row.id)],
];

beforeAll(async () => {
  t = await openPageDatabase();
});
afterAll(() => t?.stop());

it("leaves the stores that never loaded alone, so that no starter rows are written", async () => {
  await reloadDataStores();
  expect([knowledgeStore.getState().loaded, mindmapStore.getState().loaded, taskStore.getState().loaded]).toEqual([false, false, false]);
  expect(await t.db.select("SELECT (SELECT COUNT(*) FROM knowledge_nodes) AS nodes, (SELECT COUNT(*) FROM mindmaps) AS maps")).toEqual([{ nodes: 0, maps: 0 }]);
});

it("reads every store's rows again, also of the stores that load only once", async () => {
  await Promise.all([
    taskStore.getState().loadFromDB(),
    todoStore.getState().loadFromDB(),
    sessionStore.getState().loadFromDB(),
    noteStore.getState().loadFromDB(),
    mindmapStore.getState().loadFromDB(),
    knowledgeStore.getState().load(),
    drawStore.getState().loadFromDB(),
    weakPointStore.getState().loadFromDB(),
  ]);
  for (const [, , ids] of STORES) expect(ids()).not.toContain("x");
  for (const [, insert] of STORES) await t.db.execute(insert);
  await reloadDataStores();
  expect(STORES.filter(([, , ids]) => !ids().includes("x")).map(([name]) => name)).toEqual([]);
});
