// What the SQL benchmarks share: the statements, the sqlite3 command-line
// tool's timings of them on the same file, and the printed comparison.
import { spawnSync } from "node:child_process";

export const SEQUENTIAL = 2000;
export const BULK = 10000;
export const SEED = 1000;

export const SETUP = "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL)";
export const SELECT_ONE = "SELECT id, v FROM t WHERE id = $1";
export const INSERT_ONE = "INSERT INTO t (v) VALUES ($1)";

// The tool's time for a script, less its time for an empty one (process start).
function cliTime(file, script) {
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

// The same three runs as the bridge's, literal values in place of $1.
export function cliTimes(file) {
  return {
    selects: cliTime(file, lines(SEQUENTIAL, (i) => `SELECT id, v FROM t WHERE id = ${(i % SEED) + 1};`)),
    inserts: cliTime(file, lines(SEQUENTIAL, (i) => `INSERT INTO t (v) VALUES ('seq ${i}');`)),
    bulk: cliTime(file, `BEGIN TRANSACTION;\n${lines(BULK, (i) => `INSERT INTO t (v) VALUES ('bulk ${i}');`)}COMMIT;\n`),
  };
}

// `bridge` and `cli` hold total microseconds of each run; `bridge.noop` is
// the same number of calls of a command that does no work (the transport's
// own share).
export function report(title, bridge, cli) {
  const runs = [
    ["selects", `${SEQUENTIAL} sequential one-row selects`, SEQUENTIAL],
    ["inserts", `${SEQUENTIAL} sequential one-row inserts (each its own commit)`, SEQUENTIAL],
    ["bulk", `${BULK} inserts in one transaction`, BULK],
  ];
  console.log(title);
  console.log(`  bridge round trip of a command that does no work: ${(bridge.noop / SEQUENTIAL).toFixed(1)} µs/call`);
  for (const [key, name, count] of runs) {
    const perBridge = bridge[key] / count;
    const perCli = cli[key] / count;
    console.log(
      `  ${name}: bridge ${perBridge.toFixed(1)} µs/statement, sqlite3 ${perCli.toFixed(1)} µs/statement, ` +
        `ratio ${(perBridge / perCli).toFixed(1)}x`,
    );
  }
}
