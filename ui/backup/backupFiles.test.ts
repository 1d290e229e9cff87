import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import { SCHEMA_VERSION, type Database } from "../data";
import { openPageDatabase } from "../data/testing/databases";
import { backupName, createBackup, createdAtOf, isCompleteBackup, listBackups, listCompleteBackups, pruneBackups } from "./backupFiles";

let server: BridgeServer;
let db: Database;
let folder: string;
// A small database of this program's form, and files that look like backups but are not.
let completeBytes: Buffer;
let damagedBytes: Buffer;

const sqlite = (file: string, sql: string) => execFileSync("sqlite3", [file, sql], { encoding: "utf8" }).trim();
const HOUR = 3_600_000;
const hoursAgo = (hours: number) => backupName(new Date(Date.now() - hours * HOUR));

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
  folder = join(server.home, "data", "com.quenlow.app", "backups");
  const scratch = mkdtempSync(join(tmpdir(), "quenlow-backup-fixture-"));
  try {
    const file = join(scratch, "complete.db");
    sqlite(file, "CREATE TABLE migrations (version INTEGER PRIMARY KEY, applied_at TEXT); INSERT INTO migrations VALUES (1, 'x');" +
      "CREATE TABLE notes (id TEXT PRIMARY KEY, content TEXT);" +
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) INSERT INTO notes SELECT i, printf('%.500c', 'x') FROM n;");
    completeBytes = readFileSync(file);
    // The same file with a page in the middle overwritten, as a failing disk leaves one.
    damagedBytes = Buffer.from(completeBytes);
    damagedBytes.fill(0xa5, 4096 * 5, 4096 * 6);
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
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
    for (const name of [...older, "quenlow-manual.db"]) writeFileSync(join(folder, name), completeBytes);
    const name = await createBackup();
    expect((await listBackups()).map((backup) => backup.filename)).toEqual([name, ...older.slice(0, 4)]);
    expect(await isCompleteBackup(name)).toBe(true);
  });

  it("writes under a temporary name that is never listed, and clears what a crash left under it", async () => {
    mkdirSync(folder, { recursive: true });
    const stale = `${hoursAgo(9 * 24)}.partial`;
    const young = `${hoursAgo(1)}.partial`;
    writeFileSync(join(folder, stale), "half a backup");
    writeFileSync(join(folder, young), "half a backup");
    expect(await listBackups()).toEqual([]);
    const name = await createBackup();
    expect(readdirSync(folder).sort()).toEqual([name, young].sort());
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

  // Backups that open as complete databases, and other files beside them.
  const put = (names: string[], content: Buffer = completeBytes) => {
    for (const name of names) writeFileSync(join(folder, name), isBackupLike(name) ? content : "x");
  };
  const isBackupLike = (name: string) => name.startsWith("quenlow-") && name.endsWith(".db");

  it("lists backups newest first, names without a time last, and nothing else", async () => {
    const [newer, older] = [hoursAgo(1), hoursAgo(3)];
    put([older, "quenlow-manual.db", newer, "notes.txt", "quenlow-x.txt", "other.db"]);
    mkdirSync(join(folder, "quenlow-folder.db"));
    const listed = await listBackups();
    expect(listed.map((backup) => backup.filename)).toEqual([newer, older, "quenlow-manual.db"]);
    expect(listed[2]).toEqual({ filename: "quenlow-manual.db", createdAt: "", sizeBytes: completeBytes.length });
  });

  it("answers an empty list when the folder does not exist", async () => {
    rmSync(folder, { recursive: true, force: true });
    expect(await listBackups()).toEqual([]);
    expect(await pruneBackups()).toBe(0);
  });

  // Names made once, so that every case and its expectation agree.
  const young = [1, 2, 3, 4, 5, 6, 7].map(hoursAgo);
  const [recent, twoHours, eightDays, nineDays, tenDays] = [1, 2, 8 * 24, 9 * 24, 10 * 24].map(hoursAgo);
  const others = ["notes.txt", "quenlow-x.txt", "backup.db"];
  it.each([
    ["seven young backups: the two oldest go", young, 2, young.slice(0, 5)],
    ["one eight days old goes by age though fewer than five exist", [recent, eightDays], 1, [recent]],
    ["the manual one is never too old", ["quenlow-manual.db", twoHours], 0, [twoHours, "quenlow-manual.db"]],
    ["the manual one is the first beyond five", ["quenlow-manual.db", ...young.slice(0, 5)], 1, young.slice(0, 5)],
    ["all rules together", [...young, eightDays, "quenlow-manual.db"], 4, young.slice(0, 5)],
    ["when every backup is too old, the newest stays", [eightDays, nineDays, tenDays], 2, [eightDays]],
  ])("%s", async (_, names, deleted, kept) => {
    put([...names, ...others]);
    mkdirSync(join(folder, "quenlow-folder.db"));
    expect(await pruneBackups()).toBe(deleted);
    expect((await listBackups()).map((backup) => backup.filename)).toEqual(kept);
    expect(readdirSync(folder).filter((name) => !kept.includes(name)).sort()).toEqual([...others, "quenlow-folder.db"].sort());
  });
});

describe("backups that are not complete databases", () => {
  beforeEach(() => {
    rmSync(folder, { recursive: true, force: true });
    mkdirSync(folder, { recursive: true });
  });

  const BROKEN = ["empty", "cut off", "a page overwritten", "not a database", "another program's database"] as const;

  function brokenContent(kind: (typeof BROKEN)[number]): Buffer {
    switch (kind) {
      case "empty":
        return Buffer.alloc(0);
      case "cut off":
        return completeBytes.subarray(0, 3000);
      case "a page overwritten":
        return damagedBytes;
      case "not a database":
        return Buffer.from("SQLite format 3\0 but then nothing of the kind ".repeat(200));
      case "another program's database": {
        const scratch = mkdtempSync(join(tmpdir(), "quenlow-other-db-"));
        try {
          sqlite(join(scratch, "other.db"), "CREATE TABLE things (id INTEGER); INSERT INTO things VALUES (1);");
          return readFileSync(join(scratch, "other.db"));
        } finally {
          rmSync(scratch, { recursive: true, force: true });
        }
      }
    }
  }

  it.each(BROKEN)("one that is %s does not open as complete", async (kind) => {
    const [broken, complete] = [hoursAgo(1), hoursAgo(2)];
    writeFileSync(join(folder, broken), brokenContent(kind));
    writeFileSync(join(folder, complete), completeBytes);
    expect(await isCompleteBackup(broken)).toBe(false);
    expect(await isCompleteBackup(complete)).toBe(true);
    expect((await listCompleteBackups()).map((backup) => backup.filename)).toEqual([complete]);
    // The check leaves the connection as it found it: nothing stays attached.
    expect(await db.select("PRAGMA database_list")).toHaveLength(1);
  });

  it("a file written again since its check is checked again", async () => {
    const name = hoursAgo(1);
    writeFileSync(join(folder, name), completeBytes);
    expect(await isCompleteBackup(name)).toBe(true);
    // Damaged in place: the same size, a later time.
    writeFileSync(join(folder, name), damagedBytes);
    const later = new Date(Date.now() + 60_000);
    utimesSync(join(folder, name), later, later);
    expect(await isCompleteBackup(name)).toBe(false);
  });

  it("do not count towards the five, and never push a good one out", async () => {
    const damaged = [1, 2, 3, 4, 5, 6].map(hoursAgo);
    const good = [7, 8, 9].map(hoursAgo);
    damaged.forEach((name, index) => writeFileSync(join(folder, name), brokenContent(BROKEN[index % BROKEN.length])));
    for (const name of good) writeFileSync(join(folder, name), completeBytes);
    expect(await pruneBackups()).toBe(0);
    expect(readdirSync(folder).sort()).toEqual([...damaged, ...good].sort());
  });

  it("beyond five good ones, only good ones go; damaged ones go by age alone", async () => {
    const good = [1, 3, 5, 7, 9, 11, 13].map(hoursAgo);
    const damaged = [2, 4].map(hoursAgo);
    const oldDamaged = hoursAgo(8 * 24);
    for (const name of good) writeFileSync(join(folder, name), completeBytes);
    for (const name of [...damaged, oldDamaged]) writeFileSync(join(folder, name), damagedBytes);
    expect(await pruneBackups()).toBe(3);
    expect(readdirSync(folder).sort()).toEqual([...good.slice(0, 5), ...damaged].sort());
  });

  it("after days of failures, the last good backup stays however old it is", async () => {
    const lastGood = hoursAgo(12 * 24);
    const olderGood = hoursAgo(13 * 24);
    const failures = [1, 2, 3].map((days) => hoursAgo(days * 24 - 1));
    writeFileSync(join(folder, lastGood), completeBytes);
    writeFileSync(join(folder, olderGood), completeBytes);
    for (const name of failures) writeFileSync(join(folder, name), Buffer.alloc(0));
    expect(await pruneBackups()).toBe(1);
    expect(readdirSync(folder).sort()).toEqual([...failures, lastGood].sort());
  });
});
