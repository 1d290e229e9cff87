// Helpers for the data layer's tests: real database files through the real
// bridge server.
import type { BridgeServer } from "../../bridge/testing/bridgeServer";
import { loadDatabase, type Database, type SqlValue } from "../database";
import { MIGRATIONS } from "../schema";

let counter = 0;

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
