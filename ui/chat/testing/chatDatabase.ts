// The chat's tests run against the page's own database, opened through the
// real bridge server with the full schema.
import { startBridgeServer, type BridgeServer } from "../../bridge/testing/bridgeServer";
import type { Database } from "../../data/database";
import { getDb } from "../../data/getDb";
import { runMigrations } from "../../data/migrations";
import { chatStore } from "../chatStore";
import { sessionStore } from "../sessionStore";

export async function openChatDatabase(): Promise<{ server: BridgeServer; db: Database }> {
  const server = await startBridgeServer();
  const db = await getDb();
  await runMigrations(db);
  return { server, db };
}

// Starts a test from no sessions and no conversation, in the table and in memory.
export async function emptyChat(db: Database, { loaded }: { loaded: boolean }): Promise<void> {
  await db.execute("DELETE FROM sessions");
  sessionStore.setState({ sessions: [], activeId: null, loaded });
  chatStore.setState({ sessionId: null, messages: [], isStreaming: false, error: null });
}
