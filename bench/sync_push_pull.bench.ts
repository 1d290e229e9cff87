// Push and pull of 1,000 changed rows through the sync engine (the bridge's
// HTTP client, the in-page git client and file system, real SQLite files),
// against a loopback `git http-backend` over HTTPS; beside the real git
// program pushing and fetching the same change over the same server in the
// same run, as the floor. Prints seconds; asserts only that each sync worked.
// Usage: make bench, or npx vitest run --config bench/vitest.sync.config.ts
import "../ui/sync/testing/browserStorage";
import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, expect, it } from "vitest";
import { runMigrations, type Database } from "../ui/data";
import { freshDatabase, openPageDatabase } from "../ui/data/testing/databases";
import type { BridgeServer } from "../ui/bridge/testing/bridgeServer";
import { encodeKey } from "../ui/settings";
import { syncPull, syncPush, workingCopy, type SyncConfig, type SyncSite } from "../ui/sync";
import { GIT_USER, startGitServer, type GitServer } from "../tests/fixtures/gitServer.mjs";

const ROWS = Number(process.env.SYNC_BENCH_ROWS ?? 1000);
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

async function device(repo: string, name: string): Promise<{ db: Database; config: SyncConfig; site: SyncSite }> {
  const db = await freshDatabase(bridge, name);
  await runMigrations(db);
  const config = { repoUrl: git.url(repo), tokenEncoded: await encodeKey(TOKEN), branch: "main", deviceName: name, autoIntervalMin: 0 };
  return { db, config, site: { db, copy: workingCopy(`bench-${name}`) } };
}

async function writeRows(db: Database, round: number): Promise<void> {
  await db.transaction(async (tx) => {
    await tx.executeMany(
      Array.from({ length: ROWS }, (_, i) => ({
        sql: "INSERT INTO tasks (id, title, description, created_at, updated_at) VALUES ($1, $2, $3, $4, $5) ON CONFLICT DO UPDATE SET title = excluded.title, updated_at = excluded.updated_at",
        values: [`task-${i}`, `round ${round} task ${i}`, "a description of some length; with 'quotes'", "2025-01-01T00:00:00.000Z", `2025-01-0${round}T00:00:00.000Z`],
      })),
    );
  });
}

async function seconds(work: () => Promise<unknown>): Promise<number> {
  const start = performance.now();
  await work();
  return (performance.now() - start) / 1000;
}

// Asynchronous: the git server runs in this process and must keep answering.
const run = promisify(execFile);

async function gitCli(args: string[], cwd: string): Promise<void> {
  const auth = `Authorization: Basic ${Buffer.from(`${GIT_USER}:${TOKEN}`).toString("base64")}`;
  await run("git", ["-c", `http.extraHeader=${auth}`, "-c", "user.name=b", "-c", "user.email=b@b.invalid", ...args], {
    cwd,
    env: { ...process.env, GIT_SSL_CAINFO: process.env.SSL_CERT_FILE },
  });
}

it(`pushes and pulls ${ROWS} changed rows`, async () => {
  git.createRepo("bench");
  const a = await device("bench", "pc-a");
  const b = await device("bench", "pc-b");
  const figures: string[] = [];
  for (const round of [1, 2]) {
    await writeRows(a.db, round);
    let pushed = false;
    let pulled = false;
    const push = await seconds(async () => (pushed = (await syncPush(a.config, a.site)).success));
    const pull = await seconds(async () => (pulled = (await syncPull(b.config, "merge", b.site)).success));
    expect([pushed, pulled]).toEqual([true, true]);
    const rows = await b.db.select<{ n: number }>("SELECT COUNT(*) AS n FROM tasks WHERE title LIKE $1", [`round ${round} %`]);
    expect(rows[0].n).toBe(ROWS);
    figures.push(`round ${round} (${round === 1 ? "new rows, first sync" : "changed rows"}): push ${push.toFixed(2)} s, pull ${pull.toFixed(2)} s`);
  }

  // The floor: the git program pushes a change of the same 1,000 lines and
  // another clone fetches and checks it out, over the same server.
  const work = mkdtempSync(join(tmpdir(), "quenlow-bench-git-"));
  await gitCli(["clone", "--quiet", git.url("bench"), "up"], work);
  await gitCli(["clone", "--quiet", git.url("bench"), "down"], work);
  const file = join(work, "up/data/tasks.sql");
  writeFileSync(file, readFileSync(file, "utf8").replaceAll("round 2 task", "round 3 task"));
  await gitCli(["commit", "--quiet", "-am", "floor"], join(work, "up"));
  const floorPush = await seconds(async () => gitCli(["push", "--quiet", "origin", "main"], join(work, "up")));
  const floorPull = await seconds(async () => gitCli(["pull", "--quiet", "--ff-only"], join(work, "down")));
  rmSync(work, { recursive: true, force: true });
  figures.push(`floor (git program, same change): push ${floorPush.toFixed(2)} s, pull ${floorPull.toFixed(2)} s`);
  console.log(`sync of ${ROWS} rows\n  ${figures.join("\n  ")}`);
});
