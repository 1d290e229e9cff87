// The chat's tests run against the page's own database (openPageDatabase of
// the data layer's test helpers); these put its chat tables and stores back.
import type { Database } from "../../data/database";
import type { ModelConfig } from "../../settings";
import { chatStore } from "../chatStore";
import { sessionStore } from "../sessionStore";

// Starts a test from no sessions and no conversation, in the table and in memory.
export async function emptyChat(db: Database, { loaded }: { loaded: boolean }): Promise<void> {
  await db.execute("DELETE FROM sessions");
  sessionStore.setState({ sessions: [], activeId: null, loaded, loadError: null });
  chatStore.setState({ sessionId: null, messages: [], isStreaming: false, error: null });
}

/** An active model for the chat screen's tests; nothing listens at its address. */
export const TEST_MODEL: ModelConfig = {
  id: "m1",
  name: "测试模型",
  modelName: "test-model",
  baseUrl: "http://127.0.0.1:9/v1",
  apiKeyEncoded: "",
  enabled: true,
  connectionStatus: "untested",
  contextWindow: 0,
  providerKind: "ollama",
};
