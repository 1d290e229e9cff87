// The table files an export writes, held against the files the export wrote
// of the same fixture before the host came to write them (testing/golden/),
// and against the page's own statement writer for a table many writes long.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import { runMigrations, type Database, type Row } from "../data";
import { freshDatabase, openPageDatabase, watchStatements } from "../data/testing/databases";
import { DUMP_TABLES } from "./dumpTables";
import { exportToDirectory, type TransferProgress } from "./exportFolder";
import { importFromDirectory } from "./importFolder";
import { tableText } from "./tableText";
import { EDGE_REALS, seedFormatFixture } from "./testing/formatFixture";

let server: BridgeServer;
let db: Database;
let documents: string;
let folders = 0;

const GOLDEN = join(__dirname, "testing", "golden");
const newFolder = () => join(documents, `format-${++folders}`);
const dataFiles = (folder: string) =>
  Object.fromEntries(readdirSync(join(folder, "data")).sort().map((name) => [name, readFileSync(join(folder, "data", name))]));
const dumpData = (database: Database) =>
  execFileSync("sqlite3", [database.path.replace(/^sqlite:/, "")], {
    input: DUMP_TABLES.map((table) => `.dump ${table}\n`).join(""),
    encoding: "utf8",
  });

async function emptyTables(database: Database): Promise<void> {
  for (const table of [...DUMP_TABLES].reverse()) await database.execute(`DELETE FROM ${table}`);
}

async function freshTarget(name: string): Promise<Database> {
  const target = await freshDatabase(server, name);
  await runMigrations(target);
  return target;
}

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
  documents = join(server.home, "home", "Documents");
});
afterAll(() => server.stop());
beforeEach(() => emptyTables(db));

describe("the table files", () => {
  it("are byte for byte the files the export wrote of the fixture before", async () => {
    await seedFormatFixture(db);
    const folder = newFolder();
    const metadata = await exportToDirectory(db, folder);
    const golden = Object.fromEntries(readdirSync(GOLDEN).sort().map((name) => [name, readFileSync(join(GOLDEN, name))]));
    expect(Object.keys(dataFiles(folder))).toEqual(Object.keys(golden));
    for (const [name, bytes] of Object.entries(dataFiles(folder))) expect(bytes.equals(golden[name]), name).toBe(true);
    expect(metadata.tables).toEqual(DUMP_TABLES.filter((table) => `${table}.sql` in golden));
    const nodes = readFileSync(join(folder, "data", "knowledge_nodes.sql"), "utf8");
    for (const [, text] of EDGE_REALS) expect(nodes).toContain(`, ${text}, `);
  });

  it("are what the page's own writer makes of the rows, for a table of many writes", async () => {
    const awkward = ["it's", "第一行\n第二行", "a;b)(c", "''", "😀", "\r\n", "长".repeat(3000)];
    await db.transaction((tx) =>
      tx.executeMany(
        Array.from({ length: 4000 }, (_, i) => ({
          sql: "INSERT INTO knowledge_nodes (id, label, description, mastery, x, y) VALUES ($1, $2, $3, $4, $5, $6)",
          values: [`k${i}`, awkward[i % awkward.length], i % 3 === 0 ? "" : awkward[(i * 7) % awkward.length], i, Math.sin(i) * 10 ** (i % 40 - 20), i % 5 === 0 ? null : i / 7],
        })),
      ),
    );
    const folder = newFolder();
    await exportToDirectory(db, folder);
    const rows = await db.select<Row>("SELECT * FROM knowledge_nodes");
    const written = readFileSync(join(folder, "data", "knowledge_nodes.sql"), "utf8");
    expect(Buffer.byteLength(written)).toBeGreaterThan(2 * 1024 * 1024);
    expect(written === tableText("knowledge_nodes", rows)).toBe(true);
  });
});

describe("a round trip", () => {
  it("brings the fixture's rows back as they went, and exports them again byte for byte", async () => {
    await seedFormatFixture(db);
    const first = newFolder();
    await exportToDirectory(db, first);
    const target = await freshTarget("format-round-trip");
    const report = await importFromDirectory(target, first, "merge");
    expect(report.tables.every((table) => Object.keys(table.skipped).length === 0)).toBe(true);
    const notes = await target.select<{ id: string; content: string | null }>("SELECT id, content FROM notes ORDER BY id");
    const source = await db.select<{ id: string; content: string | null }>("SELECT id, content FROM notes ORDER BY id");
    // A blob has no literal: it comes back NULL; every text comes back as it went.
    expect(notes).toEqual(source.map((row) => (row.id === "n3" ? { ...row, content: null } : row)));
    expect(notes.find((row) => row.id === "n4")?.content).toBe("a\u0000b");
    const second = newFolder();
    await exportToDirectory(target, second);
    expect(dataFiles(second)).toEqual(dataFiles(first));
    await target.close();
  });

  it("says where an export and an import are, table by table with the rows so far", async () => {
    await seedFormatFixture(db);
    const folder = newFolder();
    const exported: TransferProgress[] = [];
    await exportToDirectory(db, folder, (progress) => exported.push(progress));
    expect(exported.map((progress) => progress.table)).toEqual([...DUMP_TABLES]);
    expect(exported.at(-1)).toMatchObject({ index: 18, total: 18, rows: 28 });
    const target = await freshTarget("format-progress");
    const imported: TransferProgress[] = [];
    await importFromDirectory(target, folder, "overwrite", (progress) => imported.push(progress));
    expect(imported.at(-1)).toMatchObject({ table: "draw_tabs", index: 8, total: 8, rows: 28 });
    const rows = imported.map((progress) => progress.rows);
    expect(rows).toEqual([...rows].sort((a, b) => a - b));
    await target.close();
  });
});

describe("an overwrite that fails halfway", () => {
  // Local rows, and a folder of several tables whose tasks file goes wrong
  // only after hundreds of its rows were written.
  async function seedAndExport(): Promise<{ folder: string; before: string }> {
    await seedFormatFixture(db);
    await db.transaction((tx) =>
      tx.executeMany(
        Array.from({ length: 700 }, (_, i) => ({
          sql: "INSERT INTO tasks (id, title, created_at, updated_at) VALUES ($1, $2, 'a', 'b')",
          values: [`bulk${i}`, `任务 ${i}`],
        })),
      ),
    );
    const folder = newFolder();
    await exportToDirectory(db, folder);
    await emptyTables(db);
    await db.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('local', '本地任务', 'a', 'b')");
    await db.execute("INSERT INTO subtasks (id, task_id, title) VALUES ('ls', 'local', '本地子任务')");
    await db.execute("INSERT INTO notes (id, title, created_at, updated_at) VALUES ('ln', '本地笔记', 'a', 'b')");
    await db.execute("INSERT INTO settings (key, value) VALUES ('fontSize', '22')");
    return { folder, before: dumpData(db) };
  }

  it("at a statement that does not parse leaves the database as it was", async () => {
    const { folder, before } = await seedAndExport();
    const file = join(folder, "data", "tasks.sql");
    const lines = readFileSync(file, "utf8").split("\n");
    lines.splice(600, 0, "INSERT INTO tasks (id, title) VALUES ('x', 'y') ; DROP TABLE notes;");
    execFileSync("sh", ["-c", 'cat > "$0"', file], { input: lines.join("\n") });
    await expect(importFromDirectory(db, folder, "overwrite")).rejects.toThrow(/tasks\.sql 的第 \d+ 条语句无效/);
    expect(dumpData(db)).toBe(before);
  });

  it("at a failing write leaves the database as it was", async () => {
    const { folder, before } = await seedAndExport();
    // The notes table cannot be emptied: the import must take back the
    // tables it already replaced.
    const stop = watchStatements(db.path, (statement) =>
      statement.sql.startsWith("DELETE FROM notes") ? new Error("disk I/O error") : undefined,
    );
    try {
      await expect(importFromDirectory(db, folder, "overwrite")).rejects.toThrow(/disk I\/O error/);
    } finally {
      stop();
    }
    expect(dumpData(db)).toBe(before);
  });
});
