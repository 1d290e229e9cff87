// Reads an exported folder back into the database, in one transaction.
//
// Every listed table file is read and parsed before the transaction begins;
// the file's statements are never run, only the values they carry are bound
// into an upsert. Mode "merge" adds and updates rows and keeps every other
// local row; mode "overwrite" first empties each table the folder has a file
// for (and, through the cascades, the children of its rows). Tables are taken
// in DUMP_TABLES order whatever the metadata's order. What belongs to this
// computer is kept: the sync settings (the token among them) and the backup
// status are neither taken from the folder nor deleted, and a model whose
// incoming key is empty keeps its stored key only while it points at the
// same server.
import { errorText } from "../bridge/errorText";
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
import { DUMP_TABLES, isDumpTable, type DumpTable } from "./dumpTables";
import { inFolder, type ExportMetadata } from "./exportFolder";
import { incomingModelKey, isComputerSetting, type StoredModelKey } from "./localValues";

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
    throw new Error(`metadata.json 无法读取：${errorText(error)}`, { cause: error });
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
    if (table === "settings" && isComputerSetting(String(parsed.row.values[parsed.row.columns.indexOf("key")]))) continue;
    rows.push({ row: parsed.row, statement });
  }
  return { table, rows };
}

// A model row with the key it is stored with (see incomingModelKey).
function withModelKey(row: FileRow, stored: ReadonlyMap<string, StoredModelKey>): FileRow {
  const valueOf = (column: string) => {
    const at = row.columns.indexOf(column);
    return at < 0 ? undefined : row.values[at];
  };
  const key = incomingModelKey(valueOf("api_key_encoded"), valueOf("base_url"), stored.get(String(valueOf("id"))));
  const columns = row.columns.filter((column) => column !== "api_key_encoded");
  return { columns: [...columns, "api_key_encoded"], values: [...columns.map((column) => valueOf(column) ?? null), key] };
}

// Empties a table for an overwrite; the settings of this computer stay.
async function deleteStatement(tx: SqlExecutor, table: DumpTable): Promise<Statement> {
  if (table !== "settings") return { sql: `DELETE FROM ${table}`, values: [] };
  const kept = (await tx.select<{ key: string }>("SELECT key FROM settings")).map(({ key }) => key).filter(isComputerSetting);
  if (kept.length === 0) return { sql: "DELETE FROM settings", values: [] };
  return { sql: `DELETE FROM settings WHERE key NOT IN (${kept.map((_, at) => `$${at + 1}`).join(", ")})`, values: kept };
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
      const models = await tx.select<StoredModelKey & { id: string }>("SELECT id, base_url, api_key_encoded FROM models");
      const storedModels = new Map(models.map((model) => [model.id, model]));
      if (mode === "overwrite") {
        for (const { table } of tables) {
          const { sql, values } = await deleteStatement(tx, table);
          await tx.execute(sql, values);
        }
      }
      const pending = tables.flatMap(({ table, rows }) =>
        rows.map(({ row, statement }) => ({
          table,
          statement,
          upsert: upsertStatement(table, table === "models" ? withModelKey(row, storedModels) : row),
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
