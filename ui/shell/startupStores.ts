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
 * Loaded before the view is mounted: the settings decide the theme, the font
 * size and the first-run screen, and the weak-point store works out faded
 * points with the student's own thresholds. Two reads, whatever the data.
 */
export const SETTINGS_STORE: StartupStore = { name: "settingsStore", loadFromDB: () => settingsStore.getState().loadFromDB() };

/**
 * Loaded while the view is already shown, all at once, in this order; each
 * screen shows its own loading state until its store has loaded. Each store
 * logs and handles its own failure.
 */
export const DATA_STARTUP_STORES: readonly StartupStore[] = [
  { name: "taskStore", loadFromDB: () => taskStore.getState().loadFromDB() },
  { name: "sessionStore", loadFromDB: () => sessionStore.getState().loadFromDB() },
  { name: "noteStore", loadFromDB: () => noteStore.getState().loadFromDB() },
  { name: "mindmapStore", loadFromDB: () => mindmapStore.getState().loadFromDB() },
  // The drawing store lets a failed read reach its caller; it is reported here.
  { name: "drawStore", loadFromDB: () => drawStore.getState().loadFromDB().catch((error) => console.warn("[drawStore] Load failed:", error)) },
  { name: "weakPointStore", loadFromDB: () => weakPointStore.getState().loadFromDB() },
];
