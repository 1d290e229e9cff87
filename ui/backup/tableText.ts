// The text of one table file: one INSERT OR REPLACE statement per row, joined
// by a single line feed, with no line feed after the last one.
//
//   INSERT OR REPLACE INTO notes (id, title, pinned) VALUES ('n1', 'it''s', 0);
import type { Row } from "../data";
import { SYNC_TOKEN_SETTING, type DumpTable } from "./dumpTables";

/**
 * A cell as SQL literal text: NULL, the number's shortest decimal text, 1/0
 * for a boolean, text in single quotes with every quote doubled. Anything
 * else (bytes, a number that is not finite) is written as NULL.
 */
export function toSqlLiteral(value: unknown): string {
  if (value === null || value === undefined) return "NULL";
  if (typeof value === "number") return Number.isFinite(value) ? String(value) : "NULL";
  if (typeof value === "boolean") return value ? "1" : "0";
  if (typeof value === "string") return `'${value.replaceAll("'", "''")}'`;
  return "NULL";
}

// The row as it may leave the machine: a model's key is written empty, and the
// settings row of the sync token not at all.
function withoutSecrets(table: DumpTable, row: Row): Row | null {
  if (table === "settings" && row.key === SYNC_TOKEN_SETTING) return null;
  if (table === "models" && "api_key_encoded" in row) return { ...row, api_key_encoded: "" };
  return row;
}

export function rowStatement(table: DumpTable, row: Row): string {
  const columns = Object.keys(row);
  const values = columns.map((column) => toSqlLiteral(row[column]));
  return `INSERT OR REPLACE INTO ${table} (${columns.join(", ")}) VALUES (${values.join(", ")});`;
}

/** The table file's text for these rows, secrets left out; "" when no row remains. */
export function tableText(table: DumpTable, rows: readonly Row[]): string {
  const statements: string[] = [];
  for (const row of rows) {
    const shareable = withoutSecrets(table, row);
    if (shareable) statements.push(rowStatement(table, shareable));
  }
  return statements.join("\n");
}
