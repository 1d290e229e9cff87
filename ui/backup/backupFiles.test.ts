import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import { SCHEMA_VERSION, type Database } from "../data";
import { openPageDatabase } from "../data/testing/databases";
import { backupName, createBackup, createdAtOf, listBackups, pruneBackups } from "./backupFiles";

let server: BridgeServer;
let db: Database;
let folder: string;

const sqlite = (file: string, sql: string) => execFileSync("sqlite3", [file, sql], { encoding: "utf8" }).trim();
const HOUR = 3_600_000;
const hoursAgo = (hours: number) => backupName(new Date(Date.now() - hours * HOUR));

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
  folder = join(server.home, "data", "com.quenlow.app", "backups");
});

afterAll(() => server.stop());

describe("backup names", () => {
  it("carry the local date and time, and only timed names give a creation time", () => {
    expect(backupName(new Date(2025, 2, 14, 9, 5, 2))).toBe("quenlow-20250314-090502.db");
    expect(createdAtOf("quenlow-20250314-090502.db")).toBe("2025-03-14T09:05:02");
    expect(createdAtOf("quenlow-manual.db")).toBe("");
    expect(createdAtOf("quenlow-20250314-0905.db")).toBe("");
  });
});

describe("createBackup", () => {
  beforeEach(() => rmSync(folder, { recursive: true, force: true }));

  it("creates the folder and holds rows that are still only in the write-ahead log", async () => {
    await db.execute("CREATE TABLE IF NOT EXISTS wal_probe (id INTEGER PRIMARY KEY, text TEXT)");
    await db.execute("INSERT INTO wal_probe (text) VALUES ('在日志里 ''quoted''')");
    // The main file alone does not hold the row yet: it is in the log.
    const scratch = mkdtempSync(join(tmpdir(), "quenlow-main-only-"));
    try {
      copyFileSync(db.path.replace(/^sqlite:/, ""), join(scratch, "copy.db"));
      expect(sqlite(join(scratch, "copy.db"), "SELECT name FROM sqlite_master WHERE name = 'wal_probe'")).toBe("");
    } finally {
      rmSync(scratch, { recursive: true, force: true });
    }

    const name = await createBackup();
    expect(name).toMatch(/^quenlow-\d{8}-\d{6}\.db$/);
    const file = join(folder, name);
    expect(sqlite(file, "PRAGMA integrity_check")).toBe("ok");
    expect(sqlite(file, "SELECT text FROM wal_probe")).toBe("在日志里 'quoted'");
    expect(sqlite(file, "SELECT COUNT(*) FROM migrations")).toBe(String(SCHEMA_VERSION));
  });

  it("leaves at most five backups, none older than a week, the new one among them", async () => {
    mkdirSync(folder, { recursive: true });
    const older = [hoursAgo(1), hoursAgo(2), hoursAgo(3), hoursAgo(4), hoursAgo(5), hoursAgo(8 * 24)];
    for (const name of [...older, "quenlow-manual.db"]) writeFileSync(join(folder, name), "x");
    const name = await createBackup();
    expect((await listBackups()).map((backup) => backup.filename)).toEqual([name, ...older.slice(0, 4)]);
  });

  it("fails for a second backup in the same second and keeps the first file", async () => {
    // Two backups right after each other fall into one second unless the
    // clock turns between them; then both succeed under two names, and the
    // pair is made again.
    for (let attempt = 1; ; attempt++) {
      rmSync(folder, { recursive: true, force: true });
      const first = await createBackup();
      const second = await createBackup().then(
        (name) => ({ name }),
        (error: unknown) => ({ error }),
      );
      if ("error" in second) {
        expect(readdirSync(folder)).toEqual([first]);
        expect(sqlite(join(folder, first), "PRAGMA integrity_check")).toBe("ok");
        return;
      }
      expect(second.name).not.toBe(first);
      expect(attempt).toBeLessThan(5);
    }
  });
});

describe("listing and pruning", () => {
  beforeEach(() => {
    rmSync(folder, { recursive: true, force: true });
    mkdirSync(folder, { recursive: true });
  });

  const put = (names: string[]) => {
    for (const name of names) writeFileSync(join(folder, name), "x".repeat(name.length));
  };

  it("lists backups newest first, names without a time last, and nothing else", async () => {
    const [newer, older] = [hoursAgo(1), hoursAgo(3)];
    put([older, "quenlow-manual.db", newer, "notes.txt", "quenlow-x.txt", "other.db"]);
    mkdirSync(join(folder, "quenlow-folder.db"));
    const listed = await listBackups();
    expect(listed.map((backup) => backup.filename)).toEqual([newer, older, "quenlow-manual.db"]);
    expect(listed[2]).toEqual({ filename: "quenlow-manual.db", createdAt: "", sizeBytes: "quenlow-manual.db".length });
  });

  it("answers an empty list when the folder does not exist", async () => {
    rmSync(folder, { recursive: true, force: true });
    expect(await listBackups()).toEqual([]);
  });

  // Names made once, so that every case and its expectation agree.
  const young = [1, 2, 3, 4, 5, 6, 7].map(hoursAgo);
  const [recent, twoHours, eightDays] = [hoursAgo(1), hoursAgo(2), hoursAgo(8 * 24)];
  const others = ["notes.txt", "quenlow-x.txt", "backup.db"];
  it.each([
    ["seven young backups: the two oldest go", young, 2, young.slice(0, 5)],
    ["one eight days old goes by age though fewer than five exist", [recent, eightDays], 1, [recent]],
    ["the manual one is never too old", ["quenlow-manual.db", twoHours], 0, [twoHours, "quenlow-manual.db"]],
    ["the manual one is the first beyond five", ["quenlow-manual.db", ...young.slice(0, 5)], 1, young.slice(0, 5)],
    [
      "all rules together",
      [...young, eightDays, "quenlow-manual.db"],
      4,
      young.slice(0, 5),
    ],
  ])("%s", async (_, names, deleted, kept) => {
    put([...names, ...others]);
    mkdirSync(join(folder, "quenlow-folder.db"));
    expect(await pruneBackups()).toBe(deleted);
    expect((await listBackups()).map((backup) => backup.filename)).toEqual(kept);
    expect(readdirSync(folder).filter((name) => !kept.includes(name)).sort()).toEqual([...others, "quenlow-folder.db"].sort());
  });
});
