// The notes' tests start from no notes, in the table and in memory, and no drafts.
import type { Database } from "../../data/database";
import { noteStore } from "../noteStore";

export async function emptyNotes(db: Database, { loaded }: { loaded: boolean }): Promise<void> {
  await db.execute("DELETE FROM notes");
  noteStore.setState({ notes: [], loaded, drafts: {}, opened: {} });
}

// Settles once every store action asked for so far has finished.
export function storeSettled(): Promise<void> {
  return noteStore.getState().loadFromDB();
}
