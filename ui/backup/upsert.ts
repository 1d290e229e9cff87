// The one way rows from outside (an import folder, a sync pull) are written:
// an upsert that updates an existing row in place, so that it is never
// deleted and the children of an updated parent stay.
import type { SqlExecutor, Statement } from "../data";
import type { DumpTable } from "./dumpTables";
import type { ImportRow } from "./rowParser";

/**
 * INSERT INTO <table> (<columns>) VALUES ($1, ...) ON CONFLICT DO UPDATE SET
 * <column> = excluded.<column>, ... with the row's values bound. The table
 * and columns must have passed parseRow's checks (a known table, columns the
 * table has).
 */
export function upsertStatement(table: DumpTable, row: ImportRow): Statement {
  return { sql: upsertText(table, row.columns), values: [...row.values] };
}

// The rows of one table file mostly name the same columns: their text is made once.
const upsertTexts = new Map<string, string>();

function upsertText(table: DumpTable, columns: readonly string[]): string {
  const key = `${table}(${columns.join(",")})`;
  let text = upsertTexts.get(key);
  if (text === undefined) {
    const placeholders = columns.map((_, index) => `$${index + 1}`);
    const updates = columns.map((column) => `${column} = excluded.${column}`);
    text =
      `INSERT INTO ${table} (${columns.join(", ")}) VALUES (${placeholders.join(", ")}) ` +
      `ON CONFLICT DO UPDATE SET ${updates.join(", ")}`;
    upsertTexts.set(key, text);
  }
  return text;
}

export async function upsertRow(db: SqlExecutor, table: DumpTable, row: ImportRow): Promise<void> {
  const { sql, values } = upsertStatement(table, row);
  await db.execute(sql, values);
}
