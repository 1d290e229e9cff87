// The drawing tests run against the page's own database, opened through the
// real bridge server with the full schema.
import { startBridgeServer, type BridgeServer } from "../../bridge/testing/bridgeServer";
import type { Database } from "../../data/database";
import { getDb } from "../../data/getDb";
import { runMigrations } from "../../data/migrations";
import { drawStore } from "../drawStore";

export async function openDrawDatabase(): Promise<{ server: BridgeServer; db: Database }> {
  const server = await startBridgeServer();
  const db = await getDb();
  await runMigrations(db);
  return { server, db };
}

/** Starts a test from no tabs, in the table and in memory. */
export async function emptyDrawings(db: Database): Promise<void> {
  await db.execute("DELETE FROM draw_tabs");
  drawStore.setState({ tabs: [], activeTabId: null, hasNewDraw: false, loaded: false });
}

/** Waits until the writes the store handed off without waiting have reached the database. */
export async function settled(db: Database): Promise<void> {
  await db.select("SELECT 1");
}
