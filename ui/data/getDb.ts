import { errorText } from "../bridge/errorText";
import { mkdir } from "../bridge/fs";
import { appDataDir } from "../bridge/path";
import { loadDatabase, type Database } from "./database";
import { noteDatabaseError, reportDatabaseProblem } from "./databaseProblem";

export const DATABASE_FILE = "quenlow.db";
export const DB_OPEN_FAILED = "数据库连接失败，请重试";

// Three states: nothing held, an open under way (shared by every caller that
// comes while it runs), and the handle held for the rest of the page's life.
let held: Database | null = null;
let pending: Promise<Database> | null = null;
// Every store retries the open; the same reason is logged only once.
let loggedReason: string | null = null;

async function openDatabase(): Promise<Database> {
  const folder = await appDataDir();
  try {
    await mkdir(folder, { recursive: true });
  } catch {
    // The folder usually exists already; a real problem shows in the load.
  }
  return loadDatabase(`sqlite:${folder}/${DATABASE_FILE}`);
}

// The database handle. A failed open is forgotten, so the next call tries
// again from the start; every caller waiting on it gets DB_OPEN_FAILED (the
// host's reason rides along as the error's cause and is logged once).
export function getDb(): Promise<Database> {
  if (held) return Promise.resolve(held);
  if (!pending) {
    pending = openDatabase().then(
      (db) => {
        held = db;
        pending = null;
        return db;
      },
      (cause: unknown) => {
        pending = null;
        const reason = errorText(cause);
        if (!noteDatabaseError(cause)) reportDatabaseProblem({ kind: "open", reason });
        if (reason !== loggedReason) {
          loggedReason = reason;
          console.error("[database] the database could not be opened:", reason);
        }
        throw new Error(DB_OPEN_FAILED, { cause });
      },
    );
  }
  return pending;
}
