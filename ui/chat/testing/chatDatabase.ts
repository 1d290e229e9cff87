// The chat's tests run against the page's own database, opened through the
// real bridge server with the full schema.
import { startBridgeServer, type BridgeServer } from "../../bridge/testing/bridgeServer";
import type { Database } from "../../data/database";
import { getDb } from "../../data/getDb";
import { runMigrations } from "../../data/migrations";

export async function openChatDatabase(): Promise<{ server: BridgeServer; db: Database }> {
  const server = await startBridgeServer();
  const db = await getDb();
  await runMigrations(db);
  return { server, db };
}
