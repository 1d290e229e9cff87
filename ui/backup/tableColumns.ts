import type { SqlExecutor } from "../data";
import type { DumpTable } from "./dumpTables";

/** The columns a table has, as SQLite reports them. Raises when they cannot be read. */
export async function tableColumns(db: SqlExecutor, table: DumpTable): Promise<Set<string>> {
  const rows = await db.select<{ name: string }>(`PRAGMA table_info(${table})`);
  return new Set(rows.map((row) => row.name));
}
