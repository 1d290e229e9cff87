import { afterAll, beforeAll, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { startBridgeServer, type BridgeServer } from "../bridge/testing/bridgeServer";
import { currentTransport, setTransport } from "../bridge/transport";
import type { Statement } from "./conventions";
import { PIPELINE_DEPTH, type Database, type SqlExecutor } from "./database";
import { runMigrations } from "./migrations";
import { freshDatabase, recording, writeBeside } from "./testing/databases";

let server: BridgeServer;
let db: Database;
const T0 = "2026-01-01T00:00:00.000Z";
const INSERT_TASK = "INSERT INTO tasks (id, title, created_at, updated_at) VALUES ($1, $2, $3, $3)";

function taskInsert(id: string): Statement {
  return { sql: INSERT_TASK, values: [id, `任务 ${id}`, T0] };
}

function addTask(runner: SqlExecutor, id: string) {
  const { sql, values } = taskInsert(id);
  return runner.execute(sql, values);
}

async function taskIds(): Promise<string[]> {
  const rows = await db.select<{ id: string }>("SELECT id FROM tasks ORDER BY rowid");
  return rows.map((row) => row.id);
}

function deferred(): { promise: Promise<void>; release: () => void } {
  let release!: () => void;
  const promise = new Promise<void>((resolve) => (release = resolve));
  return { promise, release };
}

beforeAll(async () => {
  server = await startBridgeServer();
  db = await freshDatabase(server, "transactions");
  await runMigrations(db);
});

afterAll(async () => {
  await server.stop();
});

beforeEach(async () => {
  await db.execute("DELETE FROM tasks");
  await db.execute("DELETE FROM settings");
});

describe("a transaction holds the connection", () => {
  it("keeps a write that other code sent while it was open, when it rolls back", async () => {
    const events: string[] = [];
    let outsideWrite: Promise<unknown> = Promise.resolve();
    const outcome = db.transaction(async (tx) => {
      await addTask(tx, "rolled-back");
      outsideWrite = db
        .execute("INSERT INTO settings (key, value) VALUES ('darkMode', 'true')")
        .then(() => events.push("settings written"));
      await tx.select("SELECT 1");
      events.push("work failed");
      throw new Error("work failed");
    });

    await expect(outcome).rejects.toThrow("work failed");
    await outsideWrite;
    expect(events).toEqual(["work failed", "settings written"]);
    expect(await db.select("SELECT key, value FROM settings")).toEqual([{ key: "darkMode", value: "true" }]);
    expect(await taskIds()).toEqual([]);
  });

  it("runs overlapping transactions one after another", async () => {
    const gate = deferred();
    const events: string[] = [];
    const first = db.transaction(async (tx) => {
      events.push("first begins");
      await addTask(tx, "a");
      await gate.promise;
      await addTask(tx, "b");
      events.push("first ends");
    });
    const second = db.transaction(async (tx) => {
      events.push("second begins");
      await addTask(tx, "c");
      return (await tx.select<{ n: number }>("SELECT count(*) AS n FROM tasks"))[0].n;
    });
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(events).toEqual(["first begins"]);

    gate.release();
    await first;
    expect(await second).toBe(3);
    expect(events).toEqual(["first begins", "first ends", "second begins"]);
    expect(await taskIds()).toEqual(["a", "b", "c"]);
  });

  it("sends waiting statements and transactions in the order they were asked for", async () => {
    const spy = recording(db);
    onTestFinished(spy.stop);
    const gate = deferred();

    const first = db.transaction(async (tx) => {
      await gate.promise;
      await addTask(tx, "in-first");
    });
    const before = addTask(db, "between");
    const second = db.transaction((tx) => addTask(tx, "in-second"));
    const after = addTask(db, "after");
    gate.release();
    await Promise.all([first, before, second, after]);

    expect(spy.calls.map((call) => (call.values[0] as string | undefined) ?? call.sql)).toEqual([
      "BEGIN IMMEDIATE TRANSACTION",
      "in-first",
      "COMMIT",
      "between",
      "BEGIN IMMEDIATE TRANSACTION",
      "in-second",
      "COMMIT",
      "after",
    ]);
  });

  it("says so when statements have waited 10 s for a transaction", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    onTestFinished(() => {
      warn.mockRestore();
      vi.useRealTimers();
    });
    const gate = deferred();
    const begun = deferred();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const held = db.transaction(async () => {
      begun.release();
      await gate.promise;
    });
    await begun.promise;
    const waiting = addTask(db, "waiting");
    vi.advanceTimersByTime(9_999);
    expect(warn).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(warn.mock.calls).toEqual([[expect.stringMatching(/^\[database\] statements have waited 10 s for a transaction to end/)]]);
    gate.release();
    await Promise.all([held, waiting]);
    expect(await taskIds()).toEqual(["waiting"]);
  });

  it("refuses statements through a transaction's handle once it has ended", async () => {
    let kept: SqlExecutor | null = null;
    await db.transaction(async (tx) => {
      kept = tx;
    });
    await expect(addTask(kept!, "late")).rejects.toThrow("the transaction has already ended");
    expect(await taskIds()).toEqual([]);
  });

  it("waits for statements the work did not wait for, and rolls back when one failed", async () => {
    const outcome = db.transaction(async (tx) => {
      void addTask(tx, "sent");
      void tx.execute("INSERT INTO tasks (id, created_at, updated_at) VALUES ('untitled', '', '')").catch(() => {});
    });
    await expect(outcome).rejects.toThrow("NOT NULL constraint failed: tasks.title");
    expect(await taskIds()).toEqual([]);

    await db.transaction(async (tx) => {
      void addTask(tx, "x");
      void addTask(tx, "y");
    });
    expect(await taskIds()).toEqual(["x", "y"]);
  });
});

describe("a transaction beside another program writing to the file", () => {
  it("holds the write lock from its start, so a write between its read and its own write cannot fail it", async () => {
    const beside = await db.transaction(async (tx) => {
      await tx.select("SELECT count(*) AS n FROM tasks");
      const other = writeBeside(db, "INSERT INTO settings (key, value) VALUES ('beside', '1')");
      await addTask(tx, "after-read");
      return other;
    });

    expect(beside).toEqual({ written: false, stderr: expect.stringContaining("database is locked") });
    expect(await taskIds()).toEqual(["after-read"]);
    expect(await db.select("SELECT key FROM settings")).toEqual([]);
    expect(writeBeside(db, "INSERT INTO settings (key, value) VALUES ('beside', '1')").written).toBe(true);
  });
});

describe("executeMany", () => {
  // Counts the statements the bridge has been sent and not yet answered.
  function watchInFlight(): { sent: () => number; most: () => number } {
    const inner = currentTransport()!;
    let inFlight = 0;
    let most = 0;
    let sent = 0;
    setTransport((request) => {
      sent++;
      most = Math.max(most, ++inFlight);
      return inner(request).finally(() => inFlight--);
    });
    onTestFinished(() => setTransport(inner));
    return { sent: () => sent, most: () => most };
  }

  it("runs many statements with many in flight and answers their results in order", async () => {
    const ids = Array.from({ length: 2000 }, (_, i) => `t${i}`);
    const watch = watchInFlight();

    const results = await db.transaction((tx) => tx.executeMany(ids.map(taskInsert)));
    const sent = watch.sent();

    expect(results).toHaveLength(ids.length);
    expect(results.every((result) => result.rowsAffected === 1)).toBe(true);
    const rowids = results.map((result) => result.lastInsertId);
    expect(rowids).toEqual([...rowids].sort((a, b) => a - b));
    expect(await taskIds()).toEqual(ids);
    expect(watch.most()).toBe(PIPELINE_DEPTH);
    expect(sent).toBe(ids.length + 2);
  });

  it("stops sending at the first failure, raises it and leaves nothing behind", async () => {
    const statements = Array.from({ length: 2000 }, (_, i) => taskInsert(`t${i}`));
    statements[500] = taskInsert("t0");
    const watch = watchInFlight();

    const outcome = db.transaction((tx) => tx.executeMany(statements));

    await expect(outcome).rejects.toThrow("UNIQUE constraint failed: tasks.id");
    // BEGIN, the statements up to the failure and those already in flight, ROLLBACK.
    expect(watch.sent()).toBeLessThanOrEqual(1 + 501 + PIPELINE_DEPTH + 1);
    expect(await taskIds()).toEqual([]);
  });

  it("rolls the transaction back even when the work catches the failure", async () => {
    const outcome = db.transaction(async (tx) => {
      await addTask(tx, "before");
      await tx.executeMany([taskInsert("x"), taskInsert("x")]).catch(() => {});
      await addTask(tx, "after");
      return "the work went on";
    });
    await expect(outcome).rejects.toThrow("UNIQUE constraint failed: tasks.id");
    expect(await taskIds()).toEqual([]);
  });

  it("answers nothing for no statements", async () => {
    await expect(db.transaction((tx) => tx.executeMany([]))).resolves.toEqual([]);
  });

  it("with executeEach, sends every statement, answers each outcome and commits the rest", async () => {
    const statements = Array.from({ length: 1000 }, (_, i) => taskInsert(`t${i}`));
    statements[10] = taskInsert("t0");
    statements[700] = { sql: "INSERT INTO tasks (id) VALUES ($1)", values: ["no title"] };
    const watch = watchInFlight();

    const outcomes = await db.transaction((tx) => tx.executeEach(statements));

    expect(outcomes.flatMap((outcome, index) => ("error" in outcome ? [[index, String(outcome.error)]] : []))).toEqual([
      [10, expect.stringContaining("UNIQUE constraint failed: tasks.id")],
      [700, expect.stringContaining("NOT NULL constraint failed: tasks.title")],
    ]);
    expect(watch.most()).toBe(PIPELINE_DEPTH);
    const expected = statements.map((statement) => statement.values[0]).filter((_, i) => i !== 10 && i !== 700);
    expect(await taskIds()).toEqual(expected);
  });
});
