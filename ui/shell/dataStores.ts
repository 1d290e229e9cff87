import { sessionStore } from "../chat";
import { drawStore } from "../draw";
import { weakPointStore } from "../exercise";
import { knowledgeStore, mindmapStore } from "../knowledge";
import { noteStore } from "../notes";
import { taskStore, todoStore } from "../tasks";

interface DataStore {
  loaded: () => boolean;
  reload: () => Promise<unknown>;
}

interface LoadOnceStore {
  getState: () => { loaded: boolean; loadFromDB: () => Promise<void> };
  setState: (state: { loaded: boolean }) => void;
}

// A store that loads only once is marked unloaded before it reads again.
function loadedOnce(store: LoadOnceStore): DataStore {
  return {
    loaded: () => store.getState().loaded,
    reload: () => {
      store.setState({ loaded: false });
      return store.getState().loadFromDB();
    },
  };
}

const drawing = loadedOnce(drawStore);

const DATA_STORES: readonly DataStore[] = [
  { loaded: () => taskStore.getState().loaded, reload: () => taskStore.getState().loadFromDB() },
  loadedOnce(todoStore),
  { loaded: () => sessionStore.getState().loaded, reload: () => sessionStore.getState().loadFromDB() },
  { loaded: () => noteStore.getState().loaded, reload: () => noteStore.getState().loadFromDB() },
  { loaded: () => mindmapStore.getState().loaded, reload: () => mindmapStore.getState().loadFromDB() },
  { loaded: () => knowledgeStore.getState().loaded, reload: () => knowledgeStore.getState().load() },
  // The drawing store lets a failed read reach its caller; it is reported here.
  { loaded: drawing.loaded, reload: () => drawing.reload().catch((error: unknown) => console.warn("[drawStore] Load failed:", error)) },
  loadedOnce(weakPointStore),
];

/**
 * Reads the rows again of every store that has loaded them, after the
 * database's contents were replaced (a sync, an import, clearing all data;
 * the settings store reloads itself). A store not loaded yet is left alone:
 * it reads when its screen first opens, and a store that writes its starter
 * rows into an empty table does so only then, not into data a sync or an
 * import just brought. Each store logs its own failure.
 */
export async function reloadDataStores(): Promise<void> {
  await Promise.allSettled(DATA_STORES.filter((store) => store.loaded()).map((store) => store.reload()));
}
