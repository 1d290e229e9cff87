import { sessionStore } from "../chat";
import { drawStore } from "../draw";
import { weakPointStore } from "../exercise";
import { mindmapStore } from "../knowledge";
import { noteStore } from "../notes";
import { settingsStore } from "../settings";
import { taskStore } from "../tasks";

export interface StartupStore {
  name: string;
  loadFromDB: () => Promise<unknown>;
}

/**
 * The stores loaded at start-up, in the order they are started (all at once).
 * Each store logs and handles its own failure.
 */
export const STARTUP_STORES: readonly StartupStore[] = [
  { name: "settingsStore", loadFromDB: () => settingsStore.getState().loadFromDB() },
  { name: "taskStore", loadFromDB: () => taskStore.getState().loadFromDB() },
  { name: "sessionStore", loadFromDB: () => sessionStore.getState().loadFromDB() },
  { name: "noteStore", loadFromDB: () => noteStore.getState().loadFromDB() },
  { name: "mindmapStore", loadFromDB: () => mindmapStore.getState().loadFromDB() },
  // The drawing store lets a failed read reach its caller; it is reported here.
  { name: "drawStore", loadFromDB: () => drawStore.getState().loadFromDB().catch((error) => console.warn("[drawStore] Load failed:", error)) },
  { name: "weakPointStore", loadFromDB: () => weakPointStore.getState().loadFromDB() },
];
