// Times SQL statements sent through the headless bridge server (the same
// router and SQL plugin as the program, over its JSON line protocol) beside
// the same statements run by the sqlite3 tool on the same file.
// Run after `make build`: node bench/sql.mjs
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { BULK, cliTimes, INSERT_ONE, report, SEED, SELECT_ONE, SEQUENTIAL, SETUP } from "./sql-common.mjs";

const server = fileURLToPath(new URL("../build/quenlow-bridge", import.meta.url));
const folder = mkdtempSync(join(tmpdir(), "quenlow-bench-"));
const file = join(folder, "bench.db");
const url = `sqlite:${file}`;

function startBridge() {
  const child = spawn(server, ["--home", join(folder, "home")], { stdio: ["pipe", "pipe", "inherit"] });
  const waiting = new Map();
  let nextId = 1;
  createInterface({ input: child.stdout }).on("line", (line) => {
    const reply = JSON.parse(line);
    const done = waiting.get(reply.id);
    waiting.delete(reply.id);
    if (reply.ok) done.resolve(reply.value);
    else done.reject(new Error(`${reply.error.kind}: ${reply.error.message}`));
  });
  const call = (cmd, args) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      waiting.set(id, { resolve, reject });
      child.stdin.write(JSON.stringify({ id, cmd: `plugin:sql|${cmd}`, args }) + "\n");
    });
  return {
    select: (query, values = []) => call("select", { db: url, query, values }),
    execute: (query, values = []) => call("execute", { db: url, query, values }),
    load: () => call("load", { db: url }),
    noop: () => new Promise((resolve, reject) => {
      const id = nextId++;
      waiting.set(id, { resolve, reject });
      child.stdin.write(JSON.stringify({ id, cmd: "plugin:app|version", args: {} }) + "\n");
    }),
    stop: () =>
      new Promise((resolve) => {
        child.once("exit", resolve);
        child.stdin.end();
      }),
  };
}

async function timed(run) {
  const start = process.hrtime.bigint();
  await run();
  return Number(process.hrtime.bigint() - start) / 1e3;
}

const bridge = startBridge();
await bridge.load();
await bridge.execute(SETUP);
await bridge.execute("BEGIN TRANSACTION");
for (let i = 1; i <= SEED; i++) await bridge.execute("INSERT INTO t (id, v) VALUES ($1, $2)", [i, `row ${i}`]);
await bridge.execute("COMMIT");

const times = {
  noop: await timed(async () => {
    for (let i = 0; i < SEQUENTIAL; i++) await bridge.noop();
  }),
  selects: await timed(async () => {
    for (let i = 0; i < SEQUENTIAL; i++) await bridge.select(SELECT_ONE, [(i % SEED) + 1]);
  }),
  inserts: await timed(async () => {
    for (let i = 0; i < SEQUENTIAL; i++) await bridge.execute(INSERT_ONE, [`seq ${i}`]);
  }),
  bulk: await timed(async () => {
    await bridge.execute("BEGIN TRANSACTION");
    for (let i = 0; i < BULK; i++) await bridge.execute(INSERT_ONE, [`bulk ${i}`]);
    await bridge.execute("COMMIT");
  }),
};
await bridge.stop();

report("SQL through the headless bridge server vs. the sqlite3 tool, same file (WAL)", times, cliTimes(file));
rmSync(folder, { recursive: true, force: true });
