// Helpers for the data layer's tests: real database files through the real
// bridge server.
import { spawnSync } from "node:child_process";
import { startBridgeServer, type BridgeServer } from "../../bridge/testing/bridgeServer";
import { currentTransport, setTransport } from "../../bridge/transport";
import { loadDatabase, type Database, type SqlValue } from "../database";
import { getDb } from "../getDb";
import { runMigrations } from "../migrations";
import { MIGRATIONS } from "../schema";

let counter = 0;

export interface PageDatabase {
  server: BridgeServer;
  db: Database;
  /** The database file's path on disk. */
  file: string;
  stop: () => Promise<void>;
}

// The page's own database (the one every repository uses), opened through a
// new bridge server and brought to the current schema. A feature's tests empty
// its own tables and stores themselves.
export async function openPageDatabase(): Promise<PageDatabase> {
  const server = await startBridgeServer();
  const db = await getDb();
  await runMigrations(db);
  return { server, db, file: db.path.replace(/^sqlite:/, ""), stop: () => server.stop() };
}

/** Lets every write that was sent without waiting reach the connection first. */
export function settle(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** Inserts a row as another program might have written it. */
export async function insertRow(db: Database, table: string, row: Record<string, SqlValue>): Promise<void> {
  const columns = Object.keys(row);
  await db.execute(
    `INSERT INTO ${table} (${columns.join(", ")}) VALUES (${columns.map((_, i) => `$${i + 1}`).join(", ")})`,
    Object.values(row),
  );
}

// A new database file of its own inside the server's application-data
// folder, the only folder the host opens databases in.
export function freshDatabase(server: BridgeServer, name = "test"): Promise<Database> {
  counter += 1;
  return loadDatabase(`sqlite:${server.home}/data/com.quenlow.app/${name}-${counter}.db`);
}

// The file as a program that stopped at `version` left it: the steps of the
// versions up to it, each recorded in `migrations`.
export async function migrateTo(db: Database, version: number): Promise<void> {
  for (let v = 1; v <= version; v++) {
    for (const step of MIGRATIONS.get(v) ?? []) await db.execute(step.sql);
    await db.execute("INSERT INTO migrations (version, applied_at) VALUES ($1, $2)", [v, new Date().toISOString()]);
  }
}

export interface Recorded {
  kind: "select" | "execute";
  sql: string;
  values: readonly SqlValue[];
}

// Watches the SQL statements sent to the database at `path` on their way to
// the bridge, transactions' statements and BEGIN/COMMIT/ROLLBACK included.
// `observe` may answer an error: the statement still runs, and its caller gets
// that error instead of the reply. Answers the function that stops watching.
export function watchStatements(path: string, observe: (statement: Recorded) => Error | void): () => void {
  const inner = currentTransport();
  if (!inner) throw new Error("no bridge transport to watch");
  setTransport((request) => {
    const { db, query, values } = request.args as { db?: string; query?: string; values?: SqlValue[] };
    const kind = request.cmd === "plugin:sql|select" ? "select" : request.cmd === "plugin:sql|execute" ? "execute" : null;
    if (kind && db === path && typeof query === "string") {
      const failure = observe({ kind, sql: query, values: values ?? [] });
      if (failure) return inner(request).then(() => Promise.reject(failure));
    }
    return inner(request);
  });
  return () => setTransport(inner);
}

// Notes each statement sent to `db`, in the order the host receives them.
export function recording(db: Database): { db: Database; calls: Recorded[]; stop: () => void } {
  const calls: Recorded[] = [];
  const stop = watchStatements(db.path, (statement) => {
    calls.push(statement);
  });
  return { db, calls, stop };
}

// Another program (the sqlite3 tool) writes to the file of `database` now,
// without waiting for a lock; answers whether its write went in.
export function writeBeside(database: Database, sql: string): { written: boolean; stderr: string } {
  const file = database.path.replace(/^sqlite:/, "");
  const run = spawnSync("sqlite3", ["-cmd", ".timeout 0", file, sql], { encoding: "utf8" });
  return { written: run.status === 0, stderr: run.stderr };
}
