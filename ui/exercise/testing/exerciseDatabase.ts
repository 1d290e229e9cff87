// The exercise tests run against the page's own database (openPageDatabase of
// the data layer's test helpers); these read it and put its tables back.
import type { Database, Row, SqlValue } from "../../data";
import { settle } from "../../data/testing/databases";
import { weakPointStore } from "../weakPointStore";

/**
 * Reads after every write the store sent without waiting: the writes have
 * reached the one connection once the event loop has turned, and the
 * connection answers in arrival order.
 */
export async function settledRows(db: Database, sql: string, values: readonly SqlValue[] = []): Promise<Row[]> {
  await settle();
  return db.select(sql, values);
}

// Starts a test from no weak points and no exercise records, in the tables and in memory.
export async function emptyExercises(db: Database, { loaded }: { loaded: boolean }): Promise<void> {
  await settledRows(db, "SELECT 1");
  await db.execute("DELETE FROM weak_points");
  await db.execute("DELETE FROM exercise_records");
  weakPointStore.setState({ weakPoints: [], loaded });
}
