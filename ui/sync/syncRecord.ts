// One row on either side of a merge, and the text of a table's file.
import {
  fileValue,
  insertStatement,
  parseRow,
  readStatements,
  toSqlLiteral,
  type FileValue,
  type Row,
} from "../data";
import { isLocalSetting, keyColumn } from "./syncTables";

export interface SyncRecord {
  /** The value of the table's key column, as text. */
  id: string;
  fields: Record<string, FileValue>;
  /** `updated_at` as text, for tables whose rows carry a change time. */
  updatedAt: string | null;
}

export type RecordMap = Map<string, SyncRecord>;

function toRecord(table: string, hasUpdatedAt: boolean, fields: Record<string, FileValue>): SyncRecord | null {
  const key = fields[keyColumn(table)];
  if (key === null || key === undefined) return null;
  const id = String(key);
  if (table === "settings" && isLocalSetting(id)) return null;
  const changed = fields.updated_at;
  return { id, fields, updatedAt: hasUpdatedAt && changed !== null && changed !== undefined ? String(changed) : null };
}

/**
 * Stored rows in the form the repository carries them: a model's key written
 * as '', and the settings that belong to this computer left out.
 */
export function recordsFromRows(table: string, hasUpdatedAt: boolean, rows: readonly Row[]): RecordMap {
  const records: RecordMap = new Map();
  for (const row of rows) {
    const fields: Record<string, FileValue> = {};
    for (const [column, cell] of Object.entries(row)) fields[column] = fileValue(cell);
    if (table === "models" && "api_key_encoded" in fields) fields.api_key_encoded = "";
    const record = toRecord(table, hasUpdatedAt, fields);
    if (record) records.set(record.id, record);
  }
  return records;
}

/** A table's file: one statement per row over the union of the rows' columns. */
export function tableText(table: string, records: Iterable<SyncRecord>): string {
  const list = [...records];
  const columns: string[] = [];
  for (const record of list) {
    for (const column of Object.keys(record.fields)) if (!columns.includes(column)) columns.push(column);
  }
  return list
    .map((record) => insertStatement(table, columns, columns.map((column) => record.fields[column] ?? null)))
    .join("\n");
}

/** A table's file as read: its records, or where it could not be read. */
export type TableFile = { records: RecordMap } | { unreadable: string };

/**
 * The records of a table's file. A statement that does not read as one of
 * its rows makes the whole file unreadable: a row left out would look
 * deleted to a merge.
 */
export function readTableFile(table: string, hasUpdatedAt: boolean, text: string, knownColumns: ReadonlySet<string>): TableFile {
  const records: RecordMap = new Map();
  let number = 0;
  for (const statement of readStatements(text)) {
    number += 1;
    const parsed = parseRow(statement, table, knownColumns);
    if ("rejected" in parsed) {
      const { counts, reason } = parsed.rejected;
      if (counts) {
        console.warn(
          `[merge] column/value count mismatch in INSERT for ${table}: ${counts.columns} cols vs ${counts.values} vals — skipping`,
        );
      }
      console.warn(`[merge] statement ${number} of ${table} cannot be read (${reason}); the table is left as it is`);
      return { unreadable: `第 ${number} 条语句` };
    }
    const fields = Object.fromEntries(parsed.row.columns.map((column, index) => [column, parsed.row.values[index]]));
    const key = fields[keyColumn(table)];
    if (key === null || key === undefined) {
      console.warn(`[merge] statement ${number} of ${table} has no key; the table is left as it is`);
      return { unreadable: `第 ${number} 条语句` };
    }
    const record = toRecord(table, hasUpdatedAt, fields);
    if (record) records.set(record.id, record);
  }
  return { records };
}

/** Whether two records hold the same values; a column one of them lacks reads as NULL. */
export function sameRecord(a: SyncRecord, b: SyncRecord): boolean {
  const columns = new Set([...Object.keys(a.fields), ...Object.keys(b.fields)]);
  for (const column of columns) {
    if (toSqlLiteral(a.fields[column] ?? null) !== toSqlLiteral(b.fields[column] ?? null)) return false;
  }
  return true;
}
