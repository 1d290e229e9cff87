// The exercise tests run against the page's own database, opened through the
// real bridge server with the full schema.
import { startBridgeServer, type BridgeServer } from "../../bridge/testing/bridgeServer";
import { getDb, runMigrations, type Database, type Row, type SqlValue } from "../../data";
import { weakPointStore } from "../weakPointStore";

export async function openExerciseDatabase(): Promise<{ server: BridgeServer; db: Database }> {
  const server = await startBridgeServer();
  const db = await getDb();
  await runMigrations(db);
  return { server, db };
}

/**
 * Reads after every write the store sent without waiting: the writes have
 * reached the one connection once the event loop has turned, and the
 * connection answers in arrival order.
 */
export async function settledRows(db: Database, sql: string, values: readonly SqlValue[] = []): Promise<Row[]> {
  await new Promise((resolve) => setTimeout(resolve, 0));
  return db.select(sql, values);
}

// Starts a test from no weak points and no exercise records, in the tables and in memory.
export async function emptyExercises(db: Database, { loaded }: { loaded: boolean }): Promise<void> {
  await settledRows(db, "SELECT 1");
  await db.execute("DELETE FROM weak_points");
  await db.execute("DELETE FROM exercise_records");
  weakPointStore.setState({ weakPoints: [], loaded });
}
