import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { message } from "../bridge/dialog";
import { currentDatabaseProblem, getDb, onDataReplaced, onDatabaseProblem, runMigrations, type DatabaseProblem } from "../data";
import { installAppearanceBindings } from "../settings";
import { registerTutorTools } from "../tutor";
import { App } from "./App";
import { problemPlaces, problemText } from "./databaseProblemText";
import { reloadDataStores } from "./dataStores";
import { DATA_STARTUP_STORES, SETTINGS_STORE } from "./startupStores";
import type { StartupStore } from "./startupStores";

export const DATABASE_FAILED_ALERT = "数据库初始化失败，部分功能可能不可用，请重启应用或联系技术支持";

// A statement that changes nothing but needs the write lock: it fails on a
// file that cannot be written, which nothing else at start-up would show.
const WRITE_PROBE = "UPDATE migrations SET version = version WHERE 0";

function alert(text: string): void {
  message(text).catch((alertError: unknown) => {
    console.error("[main] The alert could not be shown", alertError);
  });
}

async function alertProblem(problem: DatabaseProblem): Promise<void> {
  alert(problemText(problem, await problemPlaces()));
}

/**
 * Opens the database, brings its schema up to date and checks that it can be
 * written. A failure is logged and shown once as a native message box, which
 * start-up does not wait for: one that names what is wrong with the file and
 * where the backups are when the file cannot be opened, written or read.
 */
export async function initDatabase(): Promise<void> {
  try {
    const db = await getDb();
    await runMigrations(db);
    await db.execute(WRITE_PROBE);
  } catch (error) {
    console.error("[main] Database initialization failed", error);
    if (!currentDatabaseProblem()) alert(DATABASE_FAILED_ALERT);
  }
}

/** Starts every load together and waits until each has finished, whatever its outcome. */
export async function loadStores(stores: readonly StartupStore[]): Promise<void> {
  await Promise.allSettled(stores.map((store) => store.loadFromDB()));
}

/**
 * The start-up routine: the database, the settings, then the application
 * view at once, while the other stores load (each screen shows its own
 * loading state meanwhile). Answers when those loads have finished.
 */
export async function bootstrap(): Promise<void> {
  registerTutorTools();
  // Every problem with the file is said once, at start-up or when a later
  // statement meets it.
  onDatabaseProblem((problem) => void alertProblem(problem));
  await initDatabase();
  await loadStores([SETTINGS_STORE]);
  const root = document.getElementById("root");
  if (!root) throw new Error("Root element not found");
  const loading = loadStores(DATA_STARTUP_STORES);
  // Rows replaced while the start-up loads still read (a pull at start) are
  // read again once those loads are done, so that none keeps older rows.
  onDataReplaced(() => loading.then(reloadDataStores));
  installAppearanceBindings();
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
  await loading;
}
