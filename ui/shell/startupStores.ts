import { sessionStore } from "../chat/sessionStore";
import { weakPointStore } from "../exercise";
import { noteStore } from "../notes";
import { settingsStore } from "../settings";
import { taskStore } from "../tasks";

export interface StartupStore {
  name: string;
  loadFromDB: () => Promise<unknown>;
}

/**
 * The stores loaded at start-up, in the order they are started (all at once).
 * Each store logs and handles its own failure. As the features land they join
 * in this order: mindmapStore, drawStore.
 */
export const STARTUP_STORES: readonly StartupStore[] = [
  { name: "settingsStore", loadFromDB: () => settingsStore.getState().loadFromDB() },
  { name: "taskStore", loadFromDB: () => taskStore.getState().loadFromDB() },
  { name: "sessionStore", loadFromDB: () => sessionStore.getState().loadFromDB() },
  { name: "noteStore", loadFromDB: () => noteStore.getState().loadFromDB() },
  { name: "weakPointStore", loadFromDB: () => weakPointStore.getState().loadFromDB() },
];
