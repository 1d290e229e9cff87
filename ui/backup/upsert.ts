// The one way rows from outside (an import folder, a sync pull) are written:
// an upsert that updates an existing row in place, so that it is never
// deleted and the children of an updated parent stay.
import { upsertStatement, type SqlExecutor } from "../data";
import type { DumpTable } from "./dumpTables";
import type { ImportRow } from "./rowParser";

export { upsertStatement };

export async function upsertRow(db: SqlExecutor, table: DumpTable, row: ImportRow): Promise<void> {
  const { sql, values } = upsertStatement(table, row);
  await db.execute(sql, values);
}
