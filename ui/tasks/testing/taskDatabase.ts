// The tasks tests run against the page's own database, opened through the
// real bridge server with the full schema.
import { startBridgeServer, type BridgeServer } from "../../bridge/testing/bridgeServer";
import { getDb, runMigrations, type Database, type SqlValue } from "../../data";
import { taskStore } from "../taskStore";

export async function openTaskDatabase(): Promise<{ server: BridgeServer; db: Database }> {
  const server = await startBridgeServer();
  const db = await getDb();
  await runMigrations(db);
  return { server, db };
}

/** No tasks, to-dos or triggers in the file, and an empty store that has not loaded. */
export async function emptyTasks(db: Database): Promise<void> {
  const triggers = await db.select<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'trigger'");
  for (const { name } of triggers) await db.execute(`DROP TRIGGER "${name}"`);
  await db.execute("DELETE FROM tasks");
  await db.execute("DELETE FROM todos");
  taskStore.setState({ tasks: [], loaded: false });
}

/** Makes SQLite refuse the statements `when` describes, e.g. "BEFORE DELETE ON tasks". */
export async function refuse(db: Database, name: string, when: string, condition = "1"): Promise<void> {
  await db.execute(`CREATE TRIGGER ${name} ${when} WHEN ${condition} BEGIN SELECT RAISE(ABORT, 'refused by test'); END`);
}

/** Inserts a row as another program might have written it. */
export async function insertRow(db: Database, table: string, row: Record<string, SqlValue>): Promise<void> {
  const columns = Object.keys(row);
  await db.execute(
    `INSERT INTO ${table} (${columns.join(", ")}) VALUES (${columns.map((_, i) => `$${i + 1}`).join(", ")})`,
    Object.values(row),
  );
}
