// The drawing tests run against the page's own database (openPageDatabase of
// the data layer's test helpers); these put its tabs back.
import type { Database } from "../../data/database";
import { drawStore } from "../drawStore";

/** Starts a test from no tabs, in the table and in memory. */
export async function emptyDrawings(db: Database): Promise<void> {
  await db.execute("DELETE FROM draw_tabs");
  drawStore.setState({ tabs: [], activeTabId: null, hasNewDraw: false, loaded: false });
}

/** Waits until the writes the store handed off without waiting have reached the database. */
export async function settled(db: Database): Promise<void> {
  await db.select("SELECT 1");
}
