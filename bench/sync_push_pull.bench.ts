// Push and pull of a student's year of data (the M database of
// bench/makeDatabase.mjs; SYNC_BENCH_SIZE=S or L for the others) through the
// sync engine: the bridge's HTTP client, the in-page git client and file
// system, real SQLite files, against a loopback `git http-backend` over HTTPS.
// Beside it, in the same run and over the same server, the git program
// pushing the same files into a new repository and cloning them, and pushing
// and pulling the same change of rows: the floor. Prints seconds and the
// ratios; asserts only that each sync worked and carried every row.
// Usage: make bench, or npx vitest run --config bench/vitest.sync.config.ts
import "../ui/sync/testing/browserStorage";
import { execFile } from "node:child_process";
import { cpSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, expect, it } from "vitest";
import { loadDatabase, runMigrations, type Database } from "../ui/data";
import { freshDatabase, openPageDatabase } from "../ui/data/testing/databases";
import type { BridgeServer } from "../ui/bridge/testing/bridgeServer";
import { encodeKey } from "../ui/settings";
import { SYNC_TABLES, syncPull, syncPush, workingCopy, type SyncConfig, type SyncSite, type WorkingCopy } from "../ui/sync";
import { GIT_USER, startGitServer, type GitServer } from "../tests/fixtures/gitServer.mjs";
import { makeDatabase } from "./makeDatabase.mjs";

const SIZE = process.env.SYNC_BENCH_SIZE ?? "M";
// Tasks edited on one computer between two syncs (all of them in a database with fewer).
const EDITED = 1000;
const TOKEN = "bench-token";
let git: GitServer;
let bridge: BridgeServer;

beforeAll(async () => {
  git = await startGitServer(TOKEN);
  ({ server: bridge } = await openPageDatabase());
});
afterAll(async () => {
  await bridge?.stop();
  await git?.stop();
});

interface Device {
  db: Database;
  config: SyncConfig;
  site: SyncSite;
}

async function device(db: Database, repo: string, name: string): Promise<Device> {
  const config = { repoUrl: git.url(repo), tokenEncoded: await encodeKey(TOKEN), branch: "main", deviceName: name, autoIntervalMin: 0 };
  return { db, config, site: { db, copy: workingCopy(`bench-${name}`) } };
}

async function seconds(work: () => Promise<unknown>): Promise<number> {
  const start = performance.now();
  await work();
  return (performance.now() - start) / 1000;
}

// Asynchronous: the git server runs in this process and must keep answering.
const run = promisify(execFile);

async function gitCli(args: string[], cwd: string): Promise<string> {
  const auth = `Authorization: Basic ${Buffer.from(`${GIT_USER}:${TOKEN}`).toString("base64")}`;
  const { stdout } = await run("git", ["-c", `http.extraHeader=${auth}`, "-c", "user.name=b", "-c", "user.email=b@b.invalid", ...args], {
    cwd,
    env: { ...process.env, GIT_SSL_CAINFO: process.env.SSL_CERT_FILE },
    maxBuffer: 1 << 30,
  });
  return stdout;
}

async function counts(db: Database): Promise<Record<string, number>> {
  const result: Record<string, number> = {};
  for (const { name } of SYNC_TABLES) {
    const [row] = await db.select<{ n: number }>(`SELECT COUNT(*) AS n FROM ${name}`);
    result[name] = row.n;
  }
  // The settings that never leave a computer are no part of the comparison.
  delete result.settings;
  return result;
}

// The bytes of the files of a working copy, git's own included. Under Node the
// copies live in an in-memory IndexedDB, so they count in this process's
// memory; in the program they are in the web view's storage.
async function storedBytes(copy: WorkingCopy, path = copy.dir): Promise<number> {
  const stat = await copy.fs.promises.stat(path);
  if (!stat.isDirectory()) return stat.size;
  let total = 0;
  for (const name of await copy.fs.promises.readdir(path)) total += await storedBytes(copy, `${path}/${name}`);
  return total;
}

const ratio = (ours: number, floor: number) => `${(ours / floor).toFixed(1)}×`;
const mib = (bytes: number) => `${(bytes / (1 << 20)).toFixed(0)} MiB`;

it(`pushes and pulls the ${SIZE} database`, async () => {
  const file = `${bridge.home}/data/com.quenlow.app/bench-${SIZE}.db`;
  await makeDatabase(SIZE, file);
  const source = await loadDatabase(`sqlite:${file}`);
  await runMigrations(source);
  const target = await freshDatabase(bridge, "bench-target");
  await runMigrations(target);
  git.createRepo("bench");
  const a = await device(source, "bench", "pc-a");
  const b = await device(target, "bench", "pc-b");

  let peak = process.memoryUsage().rss;
  const sampler = setInterval(() => (peak = Math.max(peak, process.memoryUsage().rss)), 50);
  const idle = peak;

  const firstPush = await seconds(async () => expect((await syncPush(a.config, a.site)).message).toBe("推送成功"));
  const firstPull = await seconds(async () => expect((await syncPull(b.config, "merge", b.site)).message).toBe("拉取成功"));
  expect(await counts(target)).toEqual(await counts(source));

  // A thousand tasks edited on one computer reach the other.
  const [{ n: taskCount }] = await source.select<{ n: number }>("SELECT COUNT(*) AS n FROM tasks");
  const CHANGED = Math.min(EDITED, taskCount);
  await source.execute(
    `UPDATE tasks SET title = title || '（改）', updated_at = $1 WHERE id IN (SELECT id FROM tasks ORDER BY id LIMIT ${CHANGED})`,
    [new Date().toISOString()],
  );
  const changePush = await seconds(async () => expect((await syncPush(a.config, a.site)).message).toBe("推送成功"));
  const changePull = await seconds(async () => expect((await syncPull(b.config, "merge", b.site)).message).toBe("拉取成功"));
  const [edited] = await target.select<{ n: number }>("SELECT COUNT(*) AS n FROM tasks WHERE title LIKE '%（改）'");
  expect(edited.n).toBe(CHANGED);
  clearInterval(sampler);
  const stored = (await storedBytes(a.site.copy)) + (await storedBytes(b.site.copy));

  // The floor: the git program pushes the same files into a new repository
  // and clones it; then pushes and pulls the same change.
  const work = mkdtempSync(join(tmpdir(), "quenlow-bench-git-"));
  await gitCli(["clone", "--quiet", git.url("bench"), "export"], work);
  git.createRepo("floor");
  const up = join(work, "up");
  await gitCli(["init", "--quiet", "--initial-branch=main", up], work);
  cpSync(join(work, "export/data"), join(up, "data"), { recursive: true });
  await gitCli(["add", "-A"], up);
  await gitCli(["commit", "--quiet", "-m", "floor"], up);
  await gitCli(["remote", "add", "origin", git.url("floor")], up);
  const floorPush = await seconds(async () => gitCli(["push", "--quiet", "origin", "main"], up));
  const floorClone = await seconds(async () => gitCli(["clone", "--quiet", "--depth", "1", git.url("floor"), "down"], work));
  const tasksFile = join(up, "data/tasks.sql");
  await run("sed", ["-i", `1,${CHANGED}s/', '/（改）', '/2`, tasksFile]);
  await gitCli(["commit", "--quiet", "-am", "change"], up);
  const floorChangePush = await seconds(async () => gitCli(["push", "--quiet", "origin", "main"], up));
  const floorChangePull = await seconds(async () => gitCli(["pull", "--quiet", "--ff-only"], join(work, "down")));
  const exportSize = Number((await run("du", ["-sb", join(work, "export/data")])).stdout.split("\t")[0]);
  rmSync(work, { recursive: true, force: true });

  const lines = [
    `sync of the ${SIZE} database (${mib(exportSize)} of table files), seconds, and the ratio to the git program on the same data:`,
    `  first push into an empty repository: ${firstPush.toFixed(2)} s; git push of the same files ${floorPush.toFixed(2)} s: ${ratio(firstPush, floorPush)}`,
    `  first pull into an empty database:   ${firstPull.toFixed(2)} s; git clone of them ${floorClone.toFixed(2)} s: ${ratio(firstPull, floorClone)}`,
    `  push of ${CHANGED} edited tasks:         ${changePush.toFixed(2)} s; git push of the change ${floorChangePush.toFixed(2)} s: ${ratio(changePush, floorChangePush)}`,
    `  pull of them:                        ${changePull.toFixed(2)} s; git pull of the change ${floorChangePull.toFixed(2)} s: ${ratio(changePull, floorChangePull)}`,
    `  resident memory of this process: ${mib(idle)} before, ${mib(peak)} at most while syncing`,
    `  of which the two working copies in the in-memory IndexedDB hold ${mib(stored)} at the end`,
  ];
  console.log(lines.join("\n"));
});
