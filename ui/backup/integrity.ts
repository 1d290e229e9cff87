// Integrity check, row counts and clearing all data.
import { errorText } from "../bridge/errorText";
import { TABLES, type Database, type SqlExecutor } from "../data";
import { DUMP_TABLES, type DumpTable } from "./dumpTables";

export type DataCounts = Record<DumpTable, number>;

// What "清除数据" empties, in the order of the tables' declaration.
const CLEARED_TABLES = TABLES.filter((table) => table.cleared).map((table) => table.name);

/** Whether SQLite's integrity check answers exactly "ok". A failing check logs and answers false. */
export async function validateDatabase(db: SqlExecutor): Promise<boolean> {
  try {
    const rows = await db.select<{ integrity_check: unknown }>("PRAGMA integrity_check");
    return rows.length === 1 && rows[0].integrity_check === "ok";
  } catch (error) {
    console.warn("[import] integrity check failed:", error);
    return false;
  }
}

/** Each data table's row count; 0 for a table that cannot be counted. */
export async function countRows(db: SqlExecutor): Promise<DataCounts> {
  const counts = {} as DataCounts;
  for (const table of DUMP_TABLES) {
    try {
      const rows = await db.select<{ cnt: number }>(`SELECT COUNT(*) as cnt FROM ${table}`);
      counts[table] = rows[0]?.cnt ?? 0;
    } catch {
      counts[table] = 0;
    }
  }
  return counts;
}

export async function hasData(db: SqlExecutor): Promise<boolean> {
  return Object.values(await countRows(db)).some((count) => count > 0);
}

/**
 * Deletes every row of the tables declared cleared, in one transaction;
 * `migrations` keeps its rows, so the schema stays at its version. Every
 * table is tried; when one cannot be emptied, nothing is deleted and the
 * failure is raised.
 */
export async function clearAllData(db: Database): Promise<void> {
  await db.transaction(async (tx) => {
    const failed: string[] = [];
    let firstError: unknown = null;
    for (const table of CLEARED_TABLES) {
      try {
        await tx.execute(`DELETE FROM ${table}`);
      } catch (error) {
        failed.push(table);
        firstError ??= error;
      }
    }
    if (failed.length > 0) {
      const reason = errorText(firstError);
      throw new Error(`无法清除 ${failed.join("、")}：${reason}`, { cause: firstError });
    }
  });
}
