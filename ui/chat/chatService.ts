// The model connection of the chat: one turn at a time, with the tool context
// the turn's tools may use and the handle that cancels the turn.
import { AgentRunner, assertPathAllowed, createProvider } from "../ai";
import type { AgentEventHandler, AgentMessage, ToolContext, ToolDefinition } from "../ai";
import { readTextFile, writeTextFile } from "../bridge/fs";
import { appDataDir } from "../bridge/path";
import { hasHostBridge } from "../bridge/transport";
import { weakPointStore } from "../exercise";
import { searchKnowledge } from "../knowledge";
import { decodeKey, type ModelConfig } from "../settings";

export type HistoryEntry = Pick<AgentMessage, "role" | "content">;

// The knowledge and weak-point lookups of the tools, over what the stores
// hold in memory.
const studyRecords: ToolContext["db"] = {
  searchKnowledge: (query, subject) => searchKnowledge(query, subject),
  getWeakPoints: () => weakPointStore.getState().weakPoints,
};

async function resolveWorkspace(): Promise<string> {
  if (!hasHostBridge()) return "";
  try {
    return await appDataDir();
  } catch (error) {
    console.warn("[chatService] Failed to resolve appDataDir, fs sandbox will deny all paths:", error);
    return "";
  }
}

class ChatService {
  currentAbortController: AbortController | null = null;
  /** The tools a turn offers; empty means every registered tool. */
  tools: ToolDefinition[] = [];

  // The context holds no key: tools see the model's provider, name and
  // address only.
  async buildToolContext(model: ModelConfig): Promise<ToolContext> {
    const workspace = await resolveWorkspace();
    return {
      db: studyRecords,
      settings: { activeProvider: model.providerKind, activeModel: model.modelName, baseUrl: model.baseUrl },
      fs: {
        readTextFile: async (path) => {
          assertPathAllowed(path, workspace);
          return readTextFile(path);
        },
        writeTextFile: async (path, text) => {
          assertPathAllowed(path, workspace);
          await writeTextFile(path, text);
        },
      },
      fetch: (input, init) => fetch(input, init),
    };
  }

  // Runs one turn and answers the loop's final message list. The handle is
  // made before anything is awaited, so that a stop pressed while the key is
  // being decoded still cancels this turn.
  async send(model: ModelConfig, history: readonly HistoryEntry[], onEvent: AgentEventHandler): Promise<AgentMessage[]> {
    const controller = new AbortController();
    this.currentAbortController = controller;
    try {
      const apiKey = await decodeKey(model.apiKeyEncoded);
      const provider = createProvider({
        baseUrl: model.baseUrl,
        apiKey,
        model: model.modelName,
        contextWindow: model.contextWindow,
      });
      const runner = new AgentRunner(provider, { tools: this.tools });
      const context = await this.buildToolContext(model);
      return await runner.run(model.modelName, history, controller.signal, onEvent, context);
    } finally {
      // A newer turn may have taken the slot after this one was cancelled.
      if (this.currentAbortController === controller) this.currentAbortController = null;
    }
  }

  cancel(): void {
    this.currentAbortController?.abort();
    this.currentAbortController = null;
  }
}

export const chatService = new ChatService();

/** The token estimate shown on the chat screen: one token per 3.5 characters, rounded up. */
// Counted in characters (a pair of UTF-16 surrogates is one), without
// building an array: the meter is computed again with every streamed piece.
export function estimateTokens(text: string): number {
  let characters = text.length;
  for (let index = 0; index < text.length; index++) {
    const unit = text.charCodeAt(index);
    if (unit >= 0xd800 && unit <= 0xdbff) {
      const next = text.charCodeAt(index + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        characters--;
        index++;
      }
    }
  }
  return Math.ceil(characters / 3.5);
}
