// Reads an exported folder back into the database, in one transaction.
//
// Every listed table file is read and parsed before the transaction begins;
// the file's statements are never run, only the values they carry are bound
// into an upsert. Mode "merge" adds and updates rows and keeps every other
// local row; mode "overwrite" first empties each table the folder has a file
// for (and, through the cascades, the children of its rows). Tables are taken
// in DUMP_TABLES order whatever the metadata's order. Local secrets are kept:
// a model whose incoming key is empty keeps its stored key, and the sync
// token is neither taken from the folder nor deleted.
import { exists, readTextFile } from "../bridge/fs";
import {
  parseRow,
  readStatements,
  SCHEMA_VERSION,
  tableColumns,
  type Database,
  type FileRow,
  type SqlExecutor,
  type Statement,
  upsertStatement,
} from "../data";
import { DUMP_TABLES, isDumpTable, SYNC_TOKEN_SETTING, type DumpTable } from "./dumpTables";
import { inFolder, type ExportMetadata } from "./exportFolder";

export type ImportMode = "merge" | "overwrite";

interface TableRows {
  table: DumpTable;
  rows: { row: FileRow; statement: string }[];
}

// A rejected statement is named by the first 100 characters of its text.
function skipped(table: string, statement: string, reason: unknown): void {
  console.warn(`[import] failed to execute statement for table ${table}:`, statement.slice(0, 100), reason);
}

async function readMetadata(folder: string): Promise<ExportMetadata> {
  let text: string;
  try {
    text = await readTextFile(inFolder(folder, "metadata.json"));
  } catch (error) {
    throw new Error(`metadata.json 无法读取：${error instanceof Error ? error.message : String(error)}`, { cause: error });
  }
  let metadata: unknown;
  try {
    metadata = JSON.parse(text);
  } catch (error) {
    throw new Error("metadata.json 不是有效的 JSON", { cause: error });
  }
  const tables = (metadata as Partial<ExportMetadata> | null)?.tables;
  if (!metadata || typeof metadata !== "object" || !Array.isArray(tables)) {
    throw new Error("metadata.json 缺少 tables 列表");
  }
  return metadata as ExportMetadata;
}

// The known tables the metadata lists, in DUMP_TABLES order.
function listedTables(metadata: ExportMetadata): DumpTable[] {
  for (const name of metadata.tables) {
    if (!isDumpTable(name)) console.warn("[import] skipping invalid table name:", name);
  }
  return DUMP_TABLES.filter((table) => metadata.tables.includes(table));
}

// Reads and parses one table's file; null when the folder has no such file or it is blank.
async function readTable(db: SqlExecutor, folder: string, table: DumpTable, mode: ImportMode): Promise<TableRows | null> {
  const path = inFolder(folder, "data", `${table}.sql`);
  if (!(await exists(path))) {
    console.warn("[export-zip] missing SQL file for table:", table);
    return null;
  }
  const text = await readTextFile(path);
  if (text.trim() === "") return null;
  const columns = new Set(await tableColumns(db, table));
  const rows: TableRows["rows"] = [];
  for (const [index, statement] of readStatements(text).entries()) {
    const parsed = parseRow(statement, table, columns);
    if ("rejected" in parsed) {
      // Overwriting deletes the table's local rows: it goes ahead only for a
      // file that is whole.
      if (mode === "overwrite") {
        throw new Error(`${table}.sql 的第 ${index + 1} 条语句无效（${parsed.rejected.reason}），未做任何更改`);
      }
      skipped(table, statement, parsed.rejected.reason);
      continue;
    }
    if (table === "settings" && parsed.row.values[parsed.row.columns.indexOf("key")] === SYNC_TOKEN_SETTING) continue;
    rows.push({ row: parsed.row, statement });
  }
  return { table, rows };
}

// A model row whose key is empty must not replace a stored key: the column is
// left out, or in an overwrite the stored key is carried over.
function keepingModelKey(row: FileRow, storedKeys: ReadonlyMap<string, string>): FileRow {
  const keyAt = row.columns.indexOf("api_key_encoded");
  if (keyAt < 0 || row.values[keyAt] !== "") return row;
  const id = row.values[row.columns.indexOf("id")];
  const stored = typeof id === "string" ? storedKeys.get(id) : undefined;
  if (stored !== undefined) return { columns: row.columns, values: row.values.map((value, at) => (at === keyAt ? stored : value)) };
  return { columns: row.columns.filter((_, at) => at !== keyAt), values: row.values.filter((_, at) => at !== keyAt) };
}

function deleteStatement(table: DumpTable): Statement {
  if (table === "settings") return { sql: "DELETE FROM settings WHERE key <> $1", values: [SYNC_TOKEN_SETTING] };
  return { sql: `DELETE FROM ${table}`, values: [] };
}

/**
 * Imports the folder's tables and answers its metadata. Raises, with nothing
 * changed, when the metadata is missing or not JSON, when an overwrite meets
 * a newer schema or a file that does not parse whole, or when the
 * transaction fails. A statement that is refused, or whose upsert fails
 * (a missing parent row, a missing required value), is skipped with a warning.
 */
export async function importFromDirectory(db: Database, folder: string, mode: ImportMode): Promise<ExportMetadata> {
  const metadata = await readMetadata(folder);
  if (mode === "overwrite" && typeof metadata.schemaVersion === "number" && metadata.schemaVersion > SCHEMA_VERSION) {
    throw new Error(`导出数据来自更新的版本（数据库版本 ${metadata.schemaVersion}，本机 ${SCHEMA_VERSION}），不能覆盖导入`);
  }
  const tables: TableRows[] = [];
  for (const table of listedTables(metadata)) {
    const read = await readTable(db, folder, table, mode);
    if (read) tables.push(read);
  }
  await db.transaction(
    async (tx) => {
      const storedKeys = new Map<string, string>();
      if (mode === "overwrite") {
        const models = await tx.select<{ id: string; api_key_encoded: string | null }>(
          "SELECT id, api_key_encoded FROM models",
        );
        for (const { id, api_key_encoded: key } of models) if (key) storedKeys.set(id, key);
        for (const { table } of tables) {
          const { sql, values } = deleteStatement(table);
          await tx.execute(sql, values);
        }
      }
      const pending = tables.flatMap(({ table, rows }) =>
        rows.map(({ row, statement }) => ({
          table,
          statement,
          upsert: upsertStatement(table, table === "models" ? keepingModelKey(row, storedKeys) : row),
        })),
      );
      const outcomes = await tx.executeEach(pending.map((item) => item.upsert));
      outcomes.forEach((outcome, index) => {
        if ("error" in outcome) skipped(pending[index].table, pending[index].statement, outcome.error);
      });
    },
    {
      onFailure: (error) => console.warn("[import] import failed, rolling back:", error),
      onRollbackFailure: (error) => console.warn("[import] rollback failed:", error),
    },
  );
  return metadata;
}
