import { spawn } from "node:child_process";
import { mkdtemp, rm, stat } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startBridgeServer, type BridgeServer } from "../bridge/testing/bridgeServer";
import { loadDatabase } from "./database";

const serverPath = fileURLToPath(new URL("../../build/quenlow-bridge", import.meta.url));
const ROWS_SENT = 20000;
const KILL_AFTER = 6000;

let folder: string;

beforeAll(async () => {
  folder = await mkdtemp(join(tmpdir(), "quenlow-crash-"));
});

afterAll(async () => {
  await rm(folder, { recursive: true, force: true });
});

describe("a bridge process killed in the middle of a transaction", () => {
  it("leaves a sound file holding none of that transaction's rows", async () => {
    // The killed process and the one that reads the file afterwards share a
    // home: databases lie only in its application-data folder.
    const home = join(folder, "home");
    const file = join(home, "data", "com.quenlow.app", "quenlow.db");
    const url = `sqlite:${file}`;
    const child = spawn(serverPath, ["--home", home], { stdio: ["pipe", "pipe", "inherit"] });
    const exited = new Promise<NodeJS.Signals | null>((resolve) => child.once("exit", (_, signal) => resolve(signal)));
    // Requests still queued in the pipe when the process dies cannot be written.
    child.stdin.on("error", () => {});
    let answered = 0;
    const failures: string[] = [];
    let reachedMiddle: () => void = () => {};
    const middle = new Promise<void>((resolve) => (reachedMiddle = resolve));
    createInterface({ input: child.stdout }).on("line", (line) => {
      const reply = JSON.parse(line) as { ok: boolean; error?: string };
      if (!reply.ok) failures.push(reply.error ?? "");
      if (++answered === KILL_AFTER) reachedMiddle();
    });
    const send = (id: number, cmd: string, args: Record<string, unknown>) =>
      child.stdin.write(JSON.stringify({ id, cmd: `plugin:sql|${cmd}`, args }) + "\n");

    send(1, "load", { db: url });
    send(2, "execute", { db: url, query: "CREATE TABLE big (id INTEGER PRIMARY KEY, payload TEXT NOT NULL)", values: [] });
    send(3, "execute", { db: url, query: "INSERT INTO big (payload) VALUES ('committed before')", values: [] });
    send(4, "execute", { db: url, query: "BEGIN TRANSACTION", values: [] });
    // About 2 KB a row: the transaction outgrows SQLite's page cache and
    // spills into the write-ahead log before it could ever commit.
    for (let i = 0; i < ROWS_SENT; i++) {
      send(5 + i, "execute", { db: url, query: "INSERT INTO big (payload) VALUES (hex(randomblob(1000)))", values: [] });
    }
    await middle;
    child.kill("SIGKILL");
    expect(await exited).toBe("SIGKILL");
    expect(failures).toEqual([]);
    expect(answered).toBeLessThan(ROWS_SENT);
    expect((await stat(`${file}-wal`)).size).toBeGreaterThan(4 * 1024 * 1024);

    const server: BridgeServer = await startBridgeServer({ home });
    try {
      const db = await loadDatabase(url);
      expect(await db.select("PRAGMA integrity_check")).toEqual([{ integrity_check: "ok" }]);
      expect(await db.select("SELECT payload FROM big")).toEqual([{ payload: "committed before" }]);
    } finally {
      await server.stop();
    }
  });
});
