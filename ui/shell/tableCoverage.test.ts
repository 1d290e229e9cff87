// The table declaration (ui/data/tables.ts) against the real thing: the
// tables a migrated database file holds, read from the file itself, and what
// the real export, import, sync and "清除数据" do with a row in each of
// them. A table that a migration creates and nobody declares fails here, and
// so does a declaration that the operations do not honour.
import "../sync/testing/browserStorage";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { startGitServer, type GitServer } from "../../tests/fixtures/gitServer.mjs";
import { clearAllData, DUMP_TABLES, exportToDirectory, importFromDirectory } from "../backup";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import { declaredTable, runMigrations, SCHEMA_VERSION, TABLES, toSqlLiteral, type Database, type SqlValue } from "../data";
import { encodeKey } from "../data/keyCodec";
import { freshDatabase, openPageDatabase } from "../data/testing/databases";
import { SYNC_TABLES, syncPull, syncPush, workingCopy, type SyncConfig } from "../sync";

// A push and a pull make several HTTPS round trips each.
vi.setConfig({ testTimeout: 120_000 });

const TOKEN = "tok-tables-5d2e";
let git: GitServer;
let server: BridgeServer;
let tokenEncoded: string;

beforeAll(async () => {
  git = await startGitServer(TOKEN);
  ({ server } = await openPageDatabase());
  tokenEncoded = await encodeKey(TOKEN);
}, 60_000);

afterAll(async () => {
  await server?.stop();
  await git?.stop();
});

interface ColumnInfo {
  name: string;
  type: string;
  pk: number;
}

interface ForeignKeyInfo {
  table: string;
  from: string;
  to: string | null;
}

/** A table as the database file holds it. */
interface FileTable {
  name: string;
  columns: ColumnInfo[];
  key: string[];
  foreignKeys: ForeignKeyInfo[];
  parents: string[];
}

async function migratedDatabase(name: string): Promise<Database> {
  const db = await freshDatabase(server, name);
  await runMigrations(db);
  return db;
}

// Every table of the file, from sqlite_master and the table's pragmas.
async function fileTables(db: Database): Promise<FileTable[]> {
  const names = await db.select<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
  const tables: FileTable[] = [];
  for (const { name } of names) {
    const columns = await db.select<ColumnInfo>(`PRAGMA table_info(${name})`);
    const foreignKeys = await db.select<ForeignKeyInfo>(`PRAGMA foreign_key_list(${name})`);
    const key = columns.filter((column) => column.pk > 0).sort((a, b) => a.pk - b.pk).map((column) => column.name);
    tables.push({ name, columns, key, foreignKeys, parents: [...new Set(foreignKeys.map((foreignKey) => foreignKey.table))].sort() });
  }
  return tables;
}

// Parents before children, by the file's own foreign keys.
function parentsFirst(tables: readonly FileTable[]): FileTable[] {
  const ordered: FileTable[] = [];
  const placed = new Set<string>();
  while (ordered.length < tables.length) {
    const ready = tables.filter((table) => !placed.has(table.name) && table.parents.every((parent) => parent === table.name || placed.has(parent)));
    if (ready.length === 0) throw new Error("the foreign keys go round in a circle");
    for (const table of ready) {
      ordered.push(table);
      placed.add(table.name);
    }
  }
  return ordered;
}

/** The row written into each table, by its key column's value. */
type Keys = Map<string, SqlValue>;

// One row in every table of the file, whatever the declaration says: each
// foreign key points at the row of its parent, every other column holds a
// value of its type (4242, 0.5, or the table and column name as text; 4242
// is no schema version, so the row in `migrations` stands apart from the
// versions' own).
async function fillEveryTable(db: Database, tables: readonly FileTable[]): Promise<Keys> {
  const keys: Keys = new Map();
  for (const table of parentsFirst(tables)) {
    const values = table.columns.map((column): SqlValue => {
      const foreignKey = table.foreignKeys.find((candidate) => candidate.from === column.name);
      if (foreignKey) return keys.get(foreignKey.table) ?? null;
      if (/INT/i.test(column.type)) return 4242;
      if (/REAL/i.test(column.type)) return 0.5;
      return `${table.name}:${column.name}`;
    });
    const names = table.columns.map((column) => column.name);
    await db.execute(`INSERT INTO ${table.name} (${names.join(", ")}) VALUES (${names.map((_, i) => `$${i + 1}`).join(", ")})`, values);
    keys.set(table.name, values[names.indexOf(table.key[0])]);
  }
  return keys;
}

async function holdsRow(db: Database, table: FileTable, keys: Keys): Promise<boolean> {
  const rows = await db.select(`SELECT 1 FROM ${table.name} WHERE ${table.key[0]} = $1`, [keys.get(table.name) ?? null]);
  return rows.length > 0;
}

// Whether a table file (export or repository) holds the row written into its table.
function fileHoldsRow(file: string, table: string, keys: Keys): boolean {
  return existsSync(file) && readFileSync(file, "utf8").includes(toSqlLiteral(keys.get(table) ?? null));
}

// Per table of the file: whether the check saw its row.
async function seen(tables: readonly FileTable[], check: (table: FileTable) => boolean | Promise<boolean>): Promise<Record<string, boolean>> {
  const entries: [string, boolean][] = [];
  for (const table of tables) entries.push([table.name, await check(table)]);
  return Object.fromEntries(entries);
}

// Per table of the file: whether its declaration says the operation carries it.
function declared(tables: readonly FileTable[], carried: "exported" | "synced" | "cleared"): Record<string, boolean> {
  return Object.fromEntries(tables.map((table) => {
    const declaration = declaredTable(table.name);
    return [table.name, carried === "synced" ? declaration?.synced != null : declaration?.[carried] === true];
  }));
}

describe("the table declaration", () => {
  it("declares every table the migrations create, with the file's own key and foreign keys", async () => {
    const tables = await fileTables(await migratedDatabase("declared"));
    const names = tables.map((table) => table.name);
    expect(names.filter((name) => !declaredTable(name)), "tables the migrations create that ui/data/tables.ts does not declare").toEqual([]);
    expect(TABLES.map((table) => table.name).sort(), "each table declared once, none that the file lacks").toEqual(names);
    expect(Object.fromEntries(TABLES.map((table) => [table.name, [table.key]]))).toEqual(Object.fromEntries(tables.map((table) => [table.name, table.key])));
    expect(Object.fromEntries(TABLES.map((table) => [table.name, [...table.parents].sort()]))).toEqual(
      Object.fromEntries(tables.map((table) => [table.name, table.parents])),
    );
  });

  it.each([
    ["export, import and counting", DUMP_TABLES],
    ["sync", SYNC_TABLES.map((table) => table.name)],
  ])("gives %s each table after the tables its foreign keys point at", async (_, order: readonly string[]) => {
    const tables = await fileTables(await migratedDatabase("order"));
    const misplaced = tables.flatMap((table) => {
      const at = order.indexOf(table.name);
      if (at < 0) return [];
      return table.parents
        .filter((parent) => parent !== table.name && !order.slice(0, at).includes(parent))
        .map((parent) => (order.includes(parent) ? `${table.name} before its parent ${parent}` : `${table.name} without its parent ${parent}`));
    });
    expect(misplaced).toEqual([]);
  });

  it("is what the real export, import, sync and clearing do with a row in each table", async () => {
    const db = await migratedDatabase("carried");
    const tables = await fileTables(db);
    const keys = await fillEveryTable(db, tables);

    const folder = join(server.home, "home", "Documents", "tables-export");
    await exportToDirectory(db, folder);
    expect(await seen(tables, (table) => fileHoldsRow(join(folder, "data", `${table.name}.sql`), table.name, keys)), "exported").toEqual(
      declared(tables, "exported"),
    );

    git.createRepo("tables");
    const config = (deviceName: string): SyncConfig => ({ repoUrl: git.url("tables"), tokenEncoded, branch: "main", deviceName, autoIntervalMin: 0 });
    expect(await syncPush(config("pc-a"), { db, copy: workingCopy("tables-a") })).toMatchObject({ success: true });
    const clone = mkdtempSync(join(tmpdir(), "quenlow-tables-"));
    try {
      execFileSync("git", ["clone", "--quiet", git.repoPath("tables"), clone]);
      expect(await seen(tables, (table) => fileHoldsRow(join(clone, "data", `${table.name}.sql`), table.name, keys)), "pushed").toEqual(
        declared(tables, "synced"),
      );
    } finally {
      rmSync(clone, { recursive: true, force: true });
    }
    const other = await migratedDatabase("carried-b");
    expect(await syncPull(config("pc-b"), "merge", { db: other, copy: workingCopy("tables-b") })).toMatchObject({ success: true });
    expect(await seen(tables, (table) => holdsRow(other, table, keys)), "pulled").toEqual(declared(tables, "synced"));

    await clearAllData(db);
    expect(await seen(tables, async (table) => (await db.select(`SELECT 1 FROM ${table.name}`)).length === 0), "cleared").toEqual(declared(tables, "cleared"));
    expect(await db.select("SELECT version FROM migrations WHERE version <= $1", [SCHEMA_VERSION])).toHaveLength(SCHEMA_VERSION);

    await importFromDirectory(db, folder, "merge");
    const exported = declared(tables, "exported");
    const cleared = declared(tables, "cleared");
    expect(await seen(tables, (table) => holdsRow(db, table, keys)), "imported back, or never cleared").toEqual(
      Object.fromEntries(tables.map(({ name }) => [name, exported[name] || !cleared[name]])),
    );
  });
});
