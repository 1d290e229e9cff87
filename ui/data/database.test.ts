import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startBridgeServer, type BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database, SqlValue } from "./database";
import { runMigrations } from "./migrations";
import { freshDatabase } from "./testing/databases";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  server = await startBridgeServer();
  db = await freshDatabase(server, "values");
  await runMigrations(db);
  await db.execute("CREATE TABLE cells (x)");
});

afterAll(async () => {
  await server.stop();
});

describe("values through the bridge", () => {
  it.each<[string, SqlValue, unknown, string]>([
    ["an integer past 2^31", 2147483648, 2147483648, "integer"],
    ["the largest safe integer", 9007199254740991, 9007199254740991, "integer"],
    ["a negative integer past -2^32", -4294967297, -4294967297, "integer"],
    ["a real", 3.14159, 3.14159, "real"],
    ["a sum that is no short decimal", 0.1 + 0.2, 0.1 + 0.2, "real"],
    ["Chinese and emoji", "学习计划 ✅ 🚀 𝒳", "学习计划 ✅ 🚀 𝒳", "text"],
    ["text that looks like SQL", "x'); DROP TABLE tasks; --", "x'); DROP TABLE tasks; --", "text"],
    ["empty text", "", "", "text"],
    ["null", null, null, "null"],
    ["true", true, 1, "integer"],
    ["false", false, 0, "integer"],
    ["bytes", new Uint8Array([0, 1, 254, 255]), new Uint8Array([0, 1, 254, 255]), "blob"],
  ])("%s is stored and read back", async (_, value, read, type) => {
    await db.execute("DELETE FROM cells");
    await db.execute("INSERT INTO cells (x) VALUES ($1)", [value]);
    const rows = await db.select<{ x: unknown; t: string }>("SELECT x, typeof(x) AS t FROM cells");
    expect(rows).toEqual([{ x: read, t: type }]);
    expect(await db.select("SELECT name FROM sqlite_master WHERE name = 'tasks'")).toHaveLength(1);
  });

  it("answers MAX over no rows as null and integer aggregates as integers", async () => {
    expect(await db.select("SELECT MAX(sort_order) as m FROM tasks")).toEqual([{ m: null }]);
    await db.execute("INSERT INTO tasks (id, title, sort_order, created_at, updated_at) VALUES ('a', 'x', 7, '', '')");
    const [row] = await db.select<{ m: number; n: number }>("SELECT MAX(sort_order) as m, COUNT(*) AS n FROM tasks");
    expect(row).toEqual({ m: 7, n: 1 });
    expect(Number.isInteger(row.m)).toBe(true);
    await db.execute("DELETE FROM tasks");
  });

  it("keeps the column order of SELECT * rows", async () => {
    await db.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('a', 'x', '', '')");
    const [row] = await db.select("SELECT * FROM tasks");
    const columns = await db.select<{ name: string }>("PRAGMA table_info(tasks)");
    expect(Object.keys(row)).toEqual(columns.map((c) => c.name));
    expect(Object.keys(row)[0]).toBe("id");
    await db.execute("DELETE FROM tasks");
  });

  it("answers execute with rows affected and the last insert id", async () => {
    await db.execute("DELETE FROM cells");
    const inserted = await db.execute("INSERT INTO cells (x) VALUES ($1), ($2), ($3)", [1, 2, 3]);
    expect(inserted.rowsAffected).toBe(3);
    const [{ id }] = await db.select<{ id: number }>("SELECT MAX(rowid) AS id FROM cells");
    expect(inserted.lastInsertId).toBe(id);
    expect(await db.execute("UPDATE cells SET x = x + 1 WHERE x >= $1", [2])).toEqual({ rowsAffected: 2, lastInsertId: id });
    expect((await db.execute("UPDATE cells SET x = 0 WHERE x > 99")).rowsAffected).toBe(0);
  });

  it.each([
    ["SELECT * FROM nope", [], "failed", "no such table: nope"],
    ["INSERT INTO tasks (id, created_at, updated_at) VALUES ('a', '', '')", [], "failed", "NOT NULL constraint failed: tasks.title"],
    ["INSERT INTO messages (id, session_id, role, timestamp) VALUES ('m', 'none', 'user', 1)", [], "failed", "FOREIGN KEY constraint failed"],
    ["SELECT $1, $2", [1], "invalid", "the statement takes 2 values, 1 were given"],
  ])("rejects %s with the database's message after the command", async (sql, values, kind, message) => {
    await expect(db.execute(sql, values)).rejects.toMatchObject({ kind, message: `plugin:sql|execute: ${message}` });
    await expect(db.select(sql, values)).rejects.toMatchObject({ kind, message: `plugin:sql|select: ${message}` });
  });
});
