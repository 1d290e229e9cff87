// Times SQL statements sent through the host bridge (the headless bridge
// server, the same router and SQL plugin as the program) beside the same
// statements run by the sqlite3 command-line tool on the same file.
// Run after `make build`: node bench/sql.mjs
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const SEQUENTIAL = 2000;
const BULK = 10000;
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
    else done.reject(new Error(reply.error));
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

// The command-line tool's time for a script, less its time for an empty one.
function cliTime(script) {
  const run = (input) => {
    const start = process.hrtime.bigint();
    const result = spawnSync("sqlite3", [file], { input, maxBuffer: 1 << 28 });
    if (result.status !== 0) throw new Error(`sqlite3 failed: ${result.stderr}`);
    return Number(process.hrtime.bigint() - start) / 1e3;
  };
  const empty = Math.min(run(""), run(""), run(""));
  return Math.max(run(script) - empty, 1);
}

const lines = (count, make) => Array.from({ length: count }, (_, i) => make(i)).join("\n") + "\n";

const bridge = startBridge();
await bridge.load();
await bridge.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL)");
await bridge.execute("BEGIN TRANSACTION");
for (let i = 1; i <= 1000; i++) await bridge.execute("INSERT INTO t (id, v) VALUES ($1, $2)", [i, `row ${i}`]);
await bridge.execute("COMMIT");

const results = [];
results.push({
  name: `${SEQUENTIAL} sequential one-row selects`,
  count: SEQUENTIAL,
  bridge: await timed(async () => {
    for (let i = 0; i < SEQUENTIAL; i++) await bridge.select("SELECT id, v FROM t WHERE id = $1", [(i % 1000) + 1]);
  }),
  cli: () => cliTime(lines(SEQUENTIAL, (i) => `SELECT id, v FROM t WHERE id = ${(i % 1000) + 1};`)),
});
results.push({
  name: `${SEQUENTIAL} sequential one-row inserts (each its own commit)`,
  count: SEQUENTIAL,
  bridge: await timed(async () => {
    for (let i = 0; i < SEQUENTIAL; i++) await bridge.execute("INSERT INTO t (v) VALUES ($1)", [`seq ${i}`]);
  }),
  cli: () => cliTime(lines(SEQUENTIAL, (i) => `INSERT INTO t (v) VALUES ('seq ${i}');`)),
});
results.push({
  name: `${BULK} inserts in one transaction`,
  count: BULK,
  bridge: await timed(async () => {
    await bridge.execute("BEGIN TRANSACTION");
    for (let i = 0; i < BULK; i++) await bridge.execute("INSERT INTO t (v) VALUES ($1)", [`bulk ${i}`]);
    await bridge.execute("COMMIT");
  }),
  cli: () => cliTime(`BEGIN TRANSACTION;\n${lines(BULK, (i) => `INSERT INTO t (v) VALUES ('bulk ${i}');`)}COMMIT;\n`),
});
await bridge.stop();

console.log("SQL through the headless bridge server vs. the sqlite3 tool, same file (WAL)");
for (const result of results) {
  const cli = result.cli();
  const perBridge = result.bridge / result.count;
  const perCli = cli / result.count;
  console.log(
    `${result.name}: bridge ${perBridge.toFixed(1)} µs/statement, sqlite3 ${perCli.toFixed(1)} µs/statement, ` +
      `ratio ${(perBridge / perCli).toFixed(1)}x`,
  );
}
rmSync(folder, { recursive: true, force: true });
