// Import of an exported table of 10,000 rows through the headless bridge
// server (the program's own router and SQL plugin), beside the sqlite3 tool
// reading the same file into a copy of the same database in one transaction.
// Both replace the table's rows ("overwrite"). Run after `make build`:
//   npx vitest bench --run bench/backup/
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, bench, describe } from "vitest";
import { startBridgeServer, type BridgeServer } from "../../ui/bridge/testing/bridgeServer";
import { exportToDirectory, importFromDirectory } from "../../ui/backup";
import { loadDatabase, runMigrations, type Database } from "../../ui/data";

const ROWS = 10_000;
const ROUNDS = 5;

let server: BridgeServer;
let db: Database;
let folder: string;
let copy: string;
const seconds = { import: [] as number[], sqlite3: [] as number[] };

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The tool's time for a script, less its time for an empty one (process start).
function sqliteSeconds(file: string, script: string): number {
  const run = (input: string) => {
    const start = performance.now();
    const result = spawnSync("sqlite3", [file], { input, maxBuffer: 1 << 28 });
    if (result.status !== 0) throw new Error(`sqlite3 failed: ${String(result.stderr)}`);
    return (performance.now() - start) / 1000;
  };
  const empty = Math.min(run(""), run(""), run(""));
  return Math.max(run(script) - empty, 1e-6);
}

beforeAll(async () => {
  server = await startBridgeServer();
  const appData = join(server.home, "data", "com.quenlow.app");
  db = await loadDatabase(`sqlite:${appData}/quenlow.db`);
  await runMigrations(db);
  await db.transaction((tx) =>
    tx.executeMany(
      Array.from({ length: ROWS }, (_, i) => ({
        sql: "INSERT INTO tasks (id, title, description, progress, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6)",
        values: [`task-${i}`, `复习第 ${i} 章`, `要点：'公式' (${i}); 第二行\n完`, i % 101, "2026-03-01T08:00:00.000Z", "2026-03-01T08:00:00.000Z"],
      })),
    ),
  );
  folder = join(server.home, "home", "Documents", "bench-export");
  await exportToDirectory(db, folder);
  // A complete copy of the database (the live file may lack what is still in its log).
  mkdirSync(join(appData, "backups"), { recursive: true });
  copy = join(appData, "backups", "sqlite3-copy.db");
  await db.execute("VACUUM INTO $1", [copy]);
}, 120_000);

afterAll(async () => {
  const rate = (values: number[]) => Math.round(ROWS / median(values));
  console.log(
    `import of ${ROWS} rows, median of ${ROUNDS}: ${rate(seconds.import)} rows/s through the bridge; ` +
      `sqlite3 reading the same file: ${rate(seconds.sqlite3)} rows/s ` +
      `(${(median(seconds.import) / median(seconds.sqlite3)).toFixed(1)}x its time)`,
  );
  await db.close();
  await server.stop();
}, 60_000);

describe(`import of ${ROWS} rows`, () => {
  bench(
    "importFromDirectory (overwrite) through the bridge",
    async () => {
      const start = performance.now();
      await importFromDirectory(db, folder, "overwrite");
      seconds.import.push((performance.now() - start) / 1000);
    },
    { iterations: ROUNDS, time: 0, warmupIterations: 0, warmupTime: 0 },
  );

  bench(
    "sqlite3 reading the same file",
    () => {
      const text = readFileSync(join(folder, "data", "tasks.sql"), "utf8");
      seconds.sqlite3.push(sqliteSeconds(copy, `BEGIN TRANSACTION;\nDELETE FROM tasks;\n${text}\nCOMMIT;\n`));
    },
    { iterations: ROUNDS, time: 0, warmupIterations: 0, warmupTime: 0 },
  );
});
