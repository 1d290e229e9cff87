// @vitest-environment jsdom
// A row without a text id, as an import or a sync may bring, is left out of
// its list and logged; the rows beside it read as usual.
import { afterAll, afterEach, beforeAll, expect, it, vi } from "vitest";
import { sessionStore } from "../chat";
import { openPageDatabase, type PageDatabase } from "../data/testing/databases";
import { drawStore } from "../draw";
import { exerciseRecordRepository, weakPointStore } from "../exercise";
import { knowledgeStore } from "../knowledge";

let t: PageDatabase;
const T = "2026-03-01T08:00:00.000Z";

beforeAll(async () => {
  t = await openPageDatabase();
});
afterAll(() => t?.stop());
afterEach(() => vi.restoreAllMocks());

// Each table, its three rows (the middle one without an id) and the ids its reader lists.
const CASES: [table: string, rows: string, read: () => Promise<string[]>][] = [
  ["sessions", "(id, created_at, updated_at) VALUES ('a', 3, 3), (NULL, 2, 2), ('c', 1, 1)", async () => {
    await sessionStore.getState().loadFromDB();
    return sessionStore.getState().sessions.map((row) => row.id);
  }],
  ["draw_tabs", "(id, title, created_at) VALUES ('a', 't', 1), (NULL, 't', 2), ('c', 't', 3)", async () => {
    drawStore.setState({ loaded: false });
    await drawStore.getState().loadFromDB();
    return drawStore.getState().tabs.map((row) => row.id);
  }],
  ["weak_points", `(id, knowledge_node_id, last_practiced, created_at) VALUES ('a', 'k1', '${T}', '1'), (NULL, 'k2', '${T}', '2'), ('c', 'k3', '${T}', '3')`, async () => {
    weakPointStore.setState({ loaded: false });
    await weakPointStore.getState().loadFromDB();
    return weakPointStore.getState().weakPoints.map((row) => row.id);
  }],
  ["knowledge_nodes", "(id, label, subject) VALUES ('a', 'x', '1'), (NULL, 'y', '2'), ('c', 'z', '3')", async () => {
    await knowledgeStore.getState().load();
    return knowledgeStore.getState().nodes.map((row) => row.id);
  }],
  ["exercise_records", `(id, title, question_type, questions, created_at) VALUES ('a', 't', 'choice', '[]', '3'), (NULL, 't', 'choice', '[]', '2'), ('c', 't', 'choice', '[]', '1')`, async () =>
    (await exerciseRecordRepository.findAll()).map((row) => row.id)],
];

it.each(CASES)("%s: the row without an id is left out and logged, its neighbours read", async (table, rows, read) => {
  const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
  await t.db.execute(`INSERT INTO ${table} ${rows}`);
  expect(await read()).toEqual(["a", "c"]);
  expect(warn.mock.calls.some(([line]) => String(line).includes(`skipped an unreadable row of ${table} (id null)`))).toBe(true);
});
