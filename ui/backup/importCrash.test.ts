import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, expect, it, vi } from "vitest";
import { startBridgeServer } from "../bridge/testing/bridgeServer";
import { loadDatabase, runMigrations, SCHEMA_VERSION } from "../data";
import { watchStatements } from "../data/testing/databases";
import { importFromDirectory } from "./importFolder";

const ROWS = 5000;
// The rows go many to a statement: the server dies at the tenth of them.
const KILL_AT = 10;
const home = mkdtempSync(join(tmpdir(), "quenlow-import-crash-"));

afterAll(() => rmSync(home, { recursive: true, force: true }));

it("a process killed in the middle of an import leaves the database as it was", async () => {
  const file = join(home, "data", "com.quenlow.app", "quenlow.db");
  const server = await startBridgeServer({ home });
  const db = await loadDatabase(`sqlite:${file}`);
  await runMigrations(db);
  await db.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('local', '本地任务', 'a', 'b')");
  await db.execute("INSERT INTO subtasks (id, task_id, title) VALUES ('s', 'local', '子任务')");
  const dump = () => execFileSync("sqlite3", [file, ".dump"], { encoding: "utf8" });
  const before = dump();

  const folder = join(home, "home", "Documents", "big-export");
  mkdirSync(join(folder, "data"), { recursive: true });
  writeFileSync(join(folder, "metadata.json"), JSON.stringify({ schemaVersion: SCHEMA_VERSION, exportedAt: "", deviceName: "", tables: ["tasks"] }));
  const rows = Array.from(
    { length: ROWS },
    (_, i) => `INSERT OR REPLACE INTO tasks (id, title, created_at, updated_at) VALUES ('t${i}', '导入 ${i}', 'a', 'b');`,
  );
  writeFileSync(join(folder, "data", "tasks.sql"), rows.join("\n"));

  let upserts = 0;
  let killed: Promise<void> | null = null;
  watchStatements(db.path, (statement) => {
    if (statement.sql.startsWith("INSERT INTO tasks") && ++upserts === KILL_AT) killed = server.kill();
  });
  const warnings: string[] = [];
  vi.spyOn(console, "warn").mockImplementation((first: unknown) => void warnings.push(String(first)));
  await expect(importFromDirectory(db, folder, "overwrite")).rejects.toThrow();
  vi.restoreAllMocks();
  expect(warnings).toContain("[import] import failed, rolling back:");
  expect(killed).not.toBeNull();
  await killed;

  // The next start finds the file as it was before the import began.
  expect(execFileSync("sqlite3", [file, "PRAGMA integrity_check"], { encoding: "utf8" }).trim()).toBe("ok");
  expect(dump()).toBe(before);
  await server.stop();
});
