// The real database for the settings tests: the headless bridge server with a
// private home, the schema migrated, and helpers to look at the stored rows.
import { execFileSync } from "node:child_process";
import { startBridgeServer, type BridgeServer } from "../../bridge/testing/bridgeServer";
import { getDb, runMigrations, type Database, type SqlValue } from "../../data";

export interface TestDatabase {
  server: BridgeServer;
  db: Database;
  /** The database file's path on disk. */
  file: string;
  stop: () => Promise<void>;
}

export async function openTestDatabase(): Promise<TestDatabase> {
  const server = await startBridgeServer();
  const db = await getDb();
  await runMigrations(db);
  return { server, db, file: db.path.replace(/^sqlite:/, ""), stop: () => server.stop() };
}

/** Lets every write that was sent without waiting reach the connection first. */
export function settle(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

export async function clearTables(db: Database): Promise<void> {
  await settle();
  await db.execute("DELETE FROM models");
  await db.execute("DELETE FROM settings");
}

export async function storedSettings(db: Database): Promise<Record<string, string>> {
  await settle();
  const rows = await db.select<{ key: string; value: string }>("SELECT key, value FROM settings");
  return Object.fromEntries(rows.map(({ key, value }) => [key, value]));
}

export async function putSettings(db: Database, entries: Record<string, string>): Promise<void> {
  for (const [key, value] of Object.entries(entries)) {
    await db.execute("INSERT OR REPLACE INTO settings (key, value) VALUES ($1, $2)", [key, value]);
  }
}

export async function insertModelRow(db: Database, row: Record<string, SqlValue>): Promise<void> {
  const columns = Object.keys(row);
  const placeholders = columns.map((_, index) => `$${index + 1}`);
  await db.execute(
    `INSERT INTO models (${columns.join(", ")}) VALUES (${placeholders.join(", ")})`,
    Object.values(row),
  );
}

/** The whole database as the sqlite3 tool reads it from the file. */
export function dumpWithSqliteTool(file: string): string {
  return execFileSync("sqlite3", [file, ".dump"], { encoding: "utf8" });
}
