// What the exercise assistant's tools may use. Like the chat's, it carries
// the model's provider, name and address but never its key.
import { assertPathAllowed, type ToolContext } from "../../ai";
import { readTextFile, writeTextFile } from "../../bridge/fs";
import { appDataDir } from "../../bridge/path";
import { hasHostBridge } from "../../bridge/transport";
import { searchKnowledge } from "../../knowledge";
import type { ModelConfig } from "../../settings";
import { weakPointStore } from "../weakPointStore";

/** The folder the assistant's file tools are confined to; empty (every path refused) when it cannot be found. */
export async function resolveExerciseWorkspace(): Promise<string> {
  if (!hasHostBridge()) return "";
  try {
    return await appDataDir();
  } catch (error) {
    console.warn("[ExercisePage] Failed to resolve appDataDir, fs sandbox will deny all paths:", error);
    return "";
  }
}

export function exerciseToolContext(model: ModelConfig | undefined, workspace: string): ToolContext {
  return {
    db: {
      searchKnowledge: (query, subject) => searchKnowledge(query, subject),
      getWeakPoints: () => weakPointStore.getState().weakPoints,
    },
    settings: {
      activeProvider: model?.providerKind ?? "",
      activeModel: model?.modelName ?? "",
      baseUrl: model?.baseUrl ?? "",
    },
    fs: {
      async readTextFile(path) {
        assertPathAllowed(path, workspace);
        if (!hasHostBridge()) {
          console.warn("[ExercisePage] No host file access; reading gives empty text:", path);
          return "";
        }
        return readTextFile(path);
      },
      async writeTextFile(path, text) {
        assertPathAllowed(path, workspace);
        if (!hasHostBridge()) {
          console.warn("[ExercisePage] No host file access; the file is not written:", path);
          return;
        }
        await writeTextFile(path, text);
      },
    },
    fetch: (input, init) => fetch(input, init),
  };
}
