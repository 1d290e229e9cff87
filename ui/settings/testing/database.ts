// The settings tests' look at the stored rows of the page's database.
import { execFileSync } from "node:child_process";
import type { Database } from "../../data";
import { settle } from "../../data/testing/databases";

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

/** The whole database as the sqlite3 tool reads it from the file. */
export function dumpWithSqliteTool(file: string): string {
  return execFileSync("sqlite3", [file, ".dump"], { encoding: "utf8" });
}
