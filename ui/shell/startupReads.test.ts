// @vitest-environment jsdom
// What start-up reads, counted at the bridge on a real database file: the
// number of statements must not grow with the number of rows, and the notes'
// content and their versions stay in the table until a note is opened.
import { afterAll, beforeAll, expect, it } from "vitest";
import { sessionStore } from "../chat";
import { drawStore } from "../draw";
import { weakPointStore } from "../exercise";
import { openPageDatabase, recording, type PageDatabase, type Recorded } from "../data/testing/databases";
import { noteStore } from "../notes";
import { taskStore } from "../tasks";
import { DATA_STARTUP_STORES, SETTINGS_STORE } from "./startupStores";

let t: PageDatabase;
const T = "2026-03-01T08:00:00.000Z";
let seeded = 0;

beforeAll(async () => {
  t = await openPageDatabase();
});
afterAll(() => t?.stop());

// Adds rows to every table start-up reads, up to `total` of each kind: a
// task with three subtasks, a session with four messages, a note with five
// versions, a mind map, a drawing tab and a weak point.
async function seedUpTo(total: number): Promise<void> {
  await t.db.transaction(async (tx) => {
    for (let i = seeded; i < total; i++) {
      await tx.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ($1, $2, $3, $3)", [`t${i}`, `任务 ${i}`, T]);
      for (let s = 0; s < 3; s++) {
        await tx.execute("INSERT INTO subtasks (id, task_id, title, sort_order) VALUES ($1, $2, $3, $4)", [`s${i}-${s}`, `t${i}`, `子任务 ${s}`, s]);
      }
      await tx.execute("INSERT INTO sessions (id, title, created_at, updated_at) VALUES ($1, $2, $3, $3)", [`c${i}`, `对话 ${i}`, i]);
      for (let m = 0; m < 4; m++) {
        await tx.execute("INSERT INTO messages (id, session_id, role, content, timestamp) VALUES ($1, $2, 'user', '问', $3)", [`m${i}-${m}`, `c${i}`, m]);
      }
      await tx.execute("INSERT INTO notes (id, title, content, created_at, updated_at) VALUES ($1, $2, '<p>x</p>', $3, $3)", [`n${i}`, `笔记 ${i}`, T]);
      for (let v = 0; v < 5; v++) {
        await tx.execute("INSERT INTO note_versions (id, note_id, content, saved_at, label) VALUES ($1, $2, $3, $4, 'Snapshot')", [
          `v${i}-${v}`,
          `n${i}`,
          `<p>${"旧内容".repeat(50)}</p>`,
          `2026-03-0${v + 1}T08:00:00.000Z`,
        ]);
      }
      await tx.execute("INSERT INTO mindmaps (id, title, root, created_at, updated_at) VALUES ($1, 'm', '{\"id\":\"root\",\"label\":\"m\",\"children\":[]}', $2, $2)", [`mm${i}`, T]);
      await tx.execute("INSERT INTO draw_tabs (id, title, created_at) VALUES ($1, 'd', $2)", [`draw-${i}`, i]);
      await tx.execute("INSERT INTO weak_points (id, knowledge_node_id, last_practiced, created_at) VALUES ($1, $2, $3, $3)", [`w${i}`, `点 ${i}`, T]);
    }
  });
  seeded = total;
}

// The statements of one start-up's loads, every store reading afresh.
async function startupStatements(): Promise<Recorded[]> {
  drawStore.setState({ loaded: false });
  weakPointStore.setState({ loaded: false });
  const spy = recording(t.db);
  try {
    await SETTINGS_STORE.loadFromDB();
    await Promise.all(DATA_STARTUP_STORES.map((store) => store.loadFromDB()));
  } finally {
    spy.stop();
  }
  return spy.calls;
}

it("issues the same statements for 3 rows of each kind as for 30", async () => {
  await seedUpTo(3);
  const few = await startupStatements();
  expect(taskStore.getState().tasks.map((task) => task.subtasks.length)).toEqual([3, 3, 3]);
  expect(noteStore.getState().notes.map((note) => note.excerpt)).toEqual(["<p>x</p>", "<p>x</p>", "<p>x</p>"]);

  await seedUpTo(30);
  const many = await startupStatements();

  expect(taskStore.getState().tasks).toHaveLength(30);
  expect(taskStore.getState().tasks.every((task) => task.subtasks.length === 3)).toBe(true);
  expect(sessionStore.getState().sessions).toHaveLength(30);
  expect(noteStore.getState().notes).toHaveLength(30);
  expect(drawStore.getState().tabs).toHaveLength(30);
  expect(weakPointStore.getState().weakPoints).toHaveLength(30);
  const texts = (calls: Recorded[]) => calls.map((call) => call.sql).sort();
  expect(texts(many)).toEqual(texts(few));
  // One read per table, and the file's write count, by which a later visit
  // home knows whether another program wrote the tasks.
  expect(many.map((call) => /FROM (\w+)/.exec(call.sql)?.[1] ?? call.sql).sort()).toEqual([
    "PRAGMA data_version",
    "draw_tabs",
    "mindmaps",
    "models",
    "notes",
    "sessions",
    "settings",
    "subtasks",
    "tasks",
    "weak_points",
  ]);
});

it("reads the notes without their content or versions", async () => {
  const calls = await startupStatements();
  expect(calls.filter((call) => /\bnote_versions\b/.test(call.sql))).toEqual([]);
  const noteReads = calls.filter((call) => /\bFROM notes\b/.test(call.sql));
  expect(noteReads).toHaveLength(1);
  // The content only as the start the list's preview needs, and its length.
  expect(noteReads[0].sql).not.toMatch(/\*/);
  expect(noteReads[0].sql.replace(/substr\(content, 1, \d+\)|length\(content\)/g, "")).not.toMatch(/\bcontent\b/);
});
