import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { message } from "../bridge/dialog";
import { getDb, onDataReplaced, runMigrations } from "../data";
import { installAppearanceBindings } from "../settings";
import { registerTutorTools } from "../tutor";
import { App } from "./App";
import { reloadDataStores } from "./dataStores";
import { STARTUP_STORES } from "./startupStores";
import type { StartupStore } from "./startupStores";

export const DATABASE_FAILED_ALERT = "数据库初始化失败，部分功能可能不可用，请重启应用或联系技术支持";

/**
 * Opens the database and brings its schema up to date. A failure is logged
 * and shown once as a native message box, which start-up does not wait for.
 */
export async function initDatabase(): Promise<void> {
  try {
    await runMigrations(await getDb());
  } catch (error) {
    console.error("[main] Database initialization failed", error);
    message(DATABASE_FAILED_ALERT).catch((alertError: unknown) => {
      console.error("[main] The alert could not be shown", alertError);
    });
  }
}

/** Starts every load together and waits until each has finished, whatever its outcome. */
export async function loadStores(stores: readonly StartupStore[] = STARTUP_STORES): Promise<void> {
  await Promise.allSettled(stores.map((store) => store.loadFromDB()));
}

/** The start-up routine: database, then stores, then the application view. */
export async function bootstrap(): Promise<void> {
  registerTutorTools();
  await initDatabase();
  await loadStores();
  onDataReplaced(reloadDataStores);
  installAppearanceBindings();
  const root = document.getElementById("root");
  if (!root) throw new Error("Root element not found");
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
