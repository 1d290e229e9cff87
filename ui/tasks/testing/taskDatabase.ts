// The tasks tests run against the page's own database (openPageDatabase of
// the data layer's test helpers); these put its tables back and make it refuse.
import type { Database } from "../../data";
import { taskStore } from "../taskStore";

/** No tasks, to-dos or triggers in the file, and an empty store that has not loaded. */
export async function emptyTasks(db: Database): Promise<void> {
  const triggers = await db.select<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'trigger'");
  for (const { name } of triggers) await db.execute(`DROP TRIGGER "${name}"`);
  await db.execute("DELETE FROM tasks");
  await db.execute("DELETE FROM todos");
  taskStore.setState({ tasks: [], loaded: false });
}

/** Makes SQLite refuse the statements `when` describes, e.g. "BEFORE DELETE ON tasks". */
export async function refuse(db: Database, name: string, when: string, condition = "1"): Promise<void> {
  await db.execute(`CREATE TRIGGER ${name} ${when} WHEN ${condition} BEGIN SELECT RAISE(ABORT, 'refused by test'); END`);
}
