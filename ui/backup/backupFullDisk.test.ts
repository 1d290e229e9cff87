import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it, vi } from "vitest";
import { startBridgeServer, type BridgeServer } from "../bridge/testing/bridgeServer";
import { getDb, loadDatabase, runMigrations } from "../data";
import { createBackup, listBackups } from "./backupFiles";

// The disk holds this much of any one file the program writes: less than the
// database, so a snapshot of it cannot be written whole.
const LIMIT_KIB = 256;
const home = mkdtempSync(join(tmpdir(), "quenlow-full-disk-"));
const appData = join(home, "data", "com.quenlow.app");
const backups = join(appData, "backups");
let server: BridgeServer;

beforeAll(async () => {
  // The student's database, written before the disk filled up.
  const seeding = await startBridgeServer({ home });
  const db = await loadDatabase(`sqlite:${join(appData, "quenlow.db")}`);
  await runMigrations(db);
  await db.close();
  await seeding.stop();
  const note = "复习笔记".repeat(250);
  execFileSync("sqlite3", [
    join(appData, "quenlow.db"),
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)
     INSERT INTO notes (id, title, content, created_at, updated_at) SELECT 'n' || i, '笔记', '${note}' || i, 'a', 'b' FROM n;`,
  ]);
  expect(statSync(join(appData, "quenlow.db")).size).toBeGreaterThan(LIMIT_KIB * 1024 * 2);
  server = await startBridgeServer({ home, fileSizeLimitKiB: LIMIT_KIB });
});

afterAll(async () => {
  await server?.stop();
  rmSync(home, { recursive: true, force: true });
});

it("a backup on a full disk fails and leaves no file behind", async () => {
  vi.spyOn(console, "warn").mockImplementation(() => {});
  await expect(createBackup()).rejects.toThrow(/disk/i);
  vi.restoreAllMocks();
  expect(existsSync(backups)).toBe(true);
  expect(readdirSync(backups)).toEqual([]);
  expect(await listBackups()).toEqual([]);
  // The database itself is untouched and still answers.
  const db = await getDb();
  expect(await db.select<{ n: number }>("SELECT COUNT(*) AS n FROM notes")).toEqual([{ n: 400 }]);
});
