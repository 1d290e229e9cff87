// The text of one table file: one INSERT OR REPLACE statement per row, joined
// by a single line feed, with no line feed after the last one.
//
//   INSERT OR REPLACE INTO notes (id, title, pinned) VALUES ('n1', 'it''s', 0);
import { insertStatement, type Row, type SqlValue } from "../data";
import { SYNC_TOKEN_SETTING, type DumpTable } from "./dumpTables";

// The row as it may leave the machine: a model's key is written empty, and the
// settings row of the sync token not at all.
function withoutSecrets(table: DumpTable, row: Row): Row | null {
  if (table === "settings" && row.key === SYNC_TOKEN_SETTING) return null;
  if (table === "models" && "api_key_encoded" in row) return { ...row, api_key_encoded: "" };
  return row;
}

export function rowStatement(table: DumpTable, row: Row): string {
  const columns = Object.keys(row);
  return insertStatement(table, columns, columns.map((column) => row[column]));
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

/**
 * The rows of `table` as an export writes them, in the order a plain
 * SELECT * returns them, with the same secrets left out as above: a model's
 * key reads as the empty text and the sync token's row is not read.
 * `columns` are the table's own, in its order.
 */
export function exportQuery(table: DumpTable, columns: readonly string[]): { query: string; values: SqlValue[] } {
  if (table === "settings") return { query: "SELECT * FROM settings WHERE key IS NOT $1 ORDER BY rowid", values: [SYNC_TOKEN_SETTING] };
  if (table === "models" && columns.includes("api_key_encoded")) {
    const list = columns.map((column) => (column === "api_key_encoded" ? "'' AS api_key_encoded" : column));
    return { query: `SELECT ${list.join(", ")} FROM models ORDER BY rowid`, values: [] };
  }
  return { query: `SELECT * FROM ${table} ORDER BY rowid`, values: [] };
}
