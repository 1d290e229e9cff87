import { sessionStore } from "../chat";
import { drawStore } from "../draw";
import { weakPointStore } from "../exercise";
import { knowledgeStore, mindmapStore } from "../knowledge";
import { noteStore } from "../notes";
import { taskStore, todoStore } from "../tasks";

/**
 * Reads every store's rows again after the database's contents were replaced
 * (an import, clearing all data; the settings store reloads itself). Stores
 * that load only once are marked unloaded first. Each store logs its own
 * failure.
 */
export async function reloadDataStores(): Promise<void> {
  todoStore.setState({ loaded: false });
  drawStore.setState({ loaded: false });
  weakPointStore.setState({ loaded: false });
  await Promise.allSettled([
    taskStore.getState().loadFromDB(),
    todoStore.getState().loadFromDB(),
    sessionStore.getState().loadFromDB(),
    noteStore.getState().loadFromDB(),
    mindmapStore.getState().loadFromDB(),
    knowledgeStore.getState().load(),
    drawStore.getState().loadFromDB().catch((error: unknown) => console.warn("[drawStore] Load failed:", error)),
    weakPointStore.getState().loadFromDB(),
  ]);
}
