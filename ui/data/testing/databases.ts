// Helpers for the data layer's tests: real database files through the real
// bridge server.
import { startBridgeServer, type BridgeServer } from "../../bridge/testing/bridgeServer";
import { loadDatabase, type Database, type SqlValue } from "../database";
import { getDb } from "../getDb";
import { runMigrations } from "../migrations";
import { MIGRATIONS } from "../schema";

let counter = 0;

// The page's own database (the one every repository uses), opened through a
// new bridge server and brought to the current schema.
export async function openPageDatabase(): Promise<{ server: BridgeServer; db: Database }> {
  const server = await startBridgeServer();
  const db = await getDb();
  await runMigrations(db);
  return { server, db };
}

// A new database file of its own inside the server's home folder.
export function freshDatabase(server: BridgeServer, name = "test"): Promise<Database> {
  counter += 1;
  return loadDatabase(`sqlite:${server.home}/${name}-${counter}.db`);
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

// A handle that passes everything to `db` and notes each statement sent.
export function recording(db: Database): { db: Database; calls: Recorded[] } {
  const calls: Recorded[] = [];
  return {
    calls,
    db: {
      path: db.path,
      select: (sql, values = []) => {
        calls.push({ kind: "select", sql, values });
        return db.select(sql, values);
      },
      execute: (sql, values = []) => {
        calls.push({ kind: "execute", sql, values });
        return db.execute(sql, values);
      },
      close: () => db.close(),
    },
  };
}
