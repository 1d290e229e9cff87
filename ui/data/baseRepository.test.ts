import { afterAll, beforeAll, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import { BaseRepository } from "./baseRepository";
import { buildPartialUpdate, type UpdateField } from "./conventions";
import type { Database, SqlExecutor } from "./database";
import { openPageDatabase, recording } from "./testing/databases";

let server: BridgeServer;
let db: Database;
const repo = new BaseRepository("tasks");
const T0 = "2026-01-01T00:00:00.000Z";

async function count(table: string): Promise<number> {
  const rows = await db.select<{ n: number }>(`SELECT count(*) AS n FROM ${table}`);
  return rows[0].n;
}

const INSERT_TASK = "INSERT INTO tasks (id, title, created_at, updated_at) VALUES ($1, $2, $3, $3)";

function addTask(id: string): Promise<void> {
  return repo.execute(INSERT_TASK, [id, `任务 ${id}`, T0]);
}

async function addTaskIn(tx: SqlExecutor, id: string): Promise<void> {
  await tx.execute(INSERT_TASK, [id, `任务 ${id}`, T0]);
}

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});

afterAll(async () => {
  await server.stop();
});

beforeEach(async () => {
  for (const table of ["tasks", "sessions", "deferred_child"]) {
    if ((await db.select("SELECT name FROM sqlite_master WHERE name = $1", [table])).length) await db.execute(`DELETE FROM ${table}`);
  }
});

describe("BaseRepository", () => {
  it("serves its table through the one handle", async () => {
    expect(repo.tableName).toBe("tasks");
    expect(await repo.db()).toBe(db);
    await expect(repo.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('a', 'x', $1, $1)", [T0])).resolves.toBeUndefined();
    expect(await repo.query("SELECT id, title FROM tasks")).toEqual([{ id: "a", title: "x" }]);
    await expect(repo.query("SELECT * FROM nope")).rejects.toMatchObject({ kind: "failed", message: "plugin:sql|select: no such table: nope" });
  });

  it("applies a partial update from its field list, or sends nothing", async () => {
    await addTask("p");
    const fields: readonly UpdateField<{ title: string; dueDate: string }>[] = [
      ["title", "title"],
      ["dueDate", "due_date"],
    ];
    const update = buildPartialUpdate("tasks", fields, "p", { dueDate: "2026-02-01" }, "2026-01-05T00:00:00.000Z");
    if (!update) throw new Error("a present field must give a statement");
    await repo.execute(update.sql, update.values);
    expect(await repo.query("SELECT title, due_date, updated_at FROM tasks")).toEqual([
      { title: "任务 p", due_date: "2026-02-01", updated_at: "2026-01-05T00:00:00.000Z" },
    ]);
    expect(buildPartialUpdate("tasks", fields, "p", {})).toBeNull();
  });
});

describe("BaseRepository.transaction", () => {
  it("commits the work and answers its result", async () => {
    const result = await repo.transaction(async (tx) => {
      await addTaskIn(tx, "a");
      await addTaskIn(tx, "b");
      return "done";
    });
    expect(result).toBe("done");
    expect(await count("tasks")).toBe(2);
  });

  it("leaves no trace of a failing work and raises its error", async () => {
    const failure = new Error("work failed");
    const outcome = repo.transaction(async (tx) => {
      await addTaskIn(tx, "a");
      await addTaskIn(tx, "b");
      throw failure;
    });
    await expect(outcome).rejects.toBe(failure);
    expect(await count("tasks")).toBe(0);
  });

  it("raises the work's error when the ROLLBACK fails too", async () => {
    const failure = new Error("work failed");
    const outcome = repo.transaction(async (tx) => {
      await addTaskIn(tx, "a");
      // Ending the transaction here makes the ROLLBACK that follows fail.
      await tx.execute("ROLLBACK");
      throw failure;
    });
    await expect(outcome).rejects.toBe(failure);
    expect(await count("tasks")).toBe(0);
  });

  it("rolls back and raises a failing COMMIT's error", async () => {
    await db.execute(
      "CREATE TABLE IF NOT EXISTS deferred_child (id TEXT PRIMARY KEY, task_id TEXT NOT NULL " +
        "REFERENCES tasks(id) DEFERRABLE INITIALLY DEFERRED)",
    );
    const outcome = repo.transaction(async (tx) => {
      await addTaskIn(tx, "a");
      await tx.execute("INSERT INTO deferred_child (id, task_id) VALUES ('c', 'missing')");
    });
    await expect(outcome).rejects.toMatchObject({ kind: "failed", message: "plugin:sql|execute: FOREIGN KEY constraint failed" });
    expect(await count("tasks")).toBe(0);
    expect(await count("deferred_child")).toBe(0);
    await expect(repo.transaction((tx) => addTaskIn(tx, "b"))).resolves.toBeUndefined();
  });

  it("raises a failing BEGIN unchanged, sends no ROLLBACK and leaves the transaction already open alone", async () => {
    const spy = recording(db);
    onTestFinished(spy.stop);
    await db.execute("BEGIN TRANSACTION");
    await addTask("outer");
    const work = vi.fn((tx: SqlExecutor) => addTaskIn(tx, "inner"));
    await expect(repo.transaction(work)).rejects.toMatchObject({
      kind: "failed",
      message: "plugin:sql|execute: cannot start a transaction within a transaction",
    });
    expect(work).not.toHaveBeenCalled();
    await db.execute("COMMIT");
    expect(await repo.query("SELECT id FROM tasks")).toEqual([{ id: "outer" }]);
    expect(spy.calls.map((call) => call.sql)).not.toContain("ROLLBACK");
  });
});

describe("cascades", () => {
  it("deleting a session deletes its messages", async () => {
    await repo.execute("INSERT INTO sessions (id, created_at, updated_at) VALUES ('s', 1, 1)");
    for (const id of ["m1", "m2"]) {
      await repo.execute("INSERT INTO messages (id, session_id, role, timestamp) VALUES ($1, 's', 'user', 1)", [id]);
    }
    await repo.execute("DELETE FROM sessions WHERE id = $1", ["s"]);
    expect(await count("messages")).toBe(0);
  });

  it("deleting a task, or replacing it with INSERT OR REPLACE, deletes its children", async () => {
    const addChildren = async () => {
      await repo.execute("INSERT INTO subtasks (id, task_id, title) VALUES ('s1', 't', 'a'), ('s2', 't', 'b')");
      await repo.execute(
        "INSERT INTO task_dependencies (id, task_id, subtask_id, depends_on_subtask_id, created_at) VALUES ('d', 't', 's2', 's1', $1)",
        [T0],
      );
      await repo.execute("INSERT INTO task_plans (id, task_id, title, created_at, updated_at) VALUES ('p', 't', 'x', $1, $1)", [T0]);
    };
    const children = async () => [await count("subtasks"), await count("task_dependencies"), await count("task_plans")];

    await addTask("t");
    await addChildren();
    expect(await children()).toEqual([2, 1, 1]);
    await repo.execute("DELETE FROM tasks WHERE id = 't'");
    expect(await children()).toEqual([0, 0, 0]);

    await addTask("t");
    await addChildren();
    await repo.execute("INSERT OR REPLACE INTO tasks (id, title, created_at, updated_at) VALUES ('t', '替换', $1, $1)", [T0]);
    expect(await children()).toEqual([0, 0, 0]);
    expect(await repo.query("SELECT title FROM tasks")).toEqual([{ title: "替换" }]);
  });

  it("deleting a subtask deletes the dependencies on either side of it", async () => {
    await addTask("t");
    await repo.execute("INSERT INTO subtasks (id, task_id, title) VALUES ('s1', 't', 'a'), ('s2', 't', 'b'), ('s3', 't', 'c')");
    await repo.execute(
      "INSERT INTO task_dependencies (id, task_id, subtask_id, depends_on_subtask_id, created_at) " +
        "VALUES ('d1', 't', 's2', 's1', $1), ('d2', 't', 's3', 's2', $1), ('d3', 't', 's3', 's1', $1)",
      [T0],
    );
    await repo.execute("DELETE FROM subtasks WHERE id = 's2'");
    expect(await repo.query("SELECT id FROM task_dependencies")).toEqual([{ id: "d3" }]);
  });
});
