// Reads an exported folder back into the database, in one transaction.
//
// The tables are taken one after another in DUMP_TABLES order, whatever the
// metadata's order, and each file is read a piece at a time and written a
// batch at a time, so the page holds a bounded part of one file. A file's
// statements are never run: only the values they carry are bound into
// upserts, many rows to a statement. Mode "merge" adds and updates rows and
// keeps every other local row; mode "overwrite" first empties each table the
// folder has a file with statements for (and, through the cascades, the
// children of its rows); a statement of it that does not parse fails the
// import, and the transaction takes everything back.
// What belongs to this computer is kept: the sync settings (the token among
// them) and the backup status are neither taken from the folder nor deleted,
// and a model whose incoming key is empty keeps its stored key only while it
// points at the same server. Every row left out is counted with its reason,
// so the caller can tell the student what was not imported.
import { errorText } from "../bridge/errorText";
import { exists, readTextFile } from "../bridge/fs";
import {
  parseRow,
  SCHEMA_VERSION,
  tableColumns,
  type Database,
  type FileRow,
  type SqlExecutor,
  type Statement,
  type Transaction,
  upsertManyStatement,
  upsertStatement,
} from "../data";
import { DUMP_TABLES, isDumpTable, type DumpTable } from "./dumpTables";
import { EXPORT_UNDER_WAY, inFolder, type ExportMetadata, type OnProgress } from "./exportFolder";
import { incomingModelKey, isComputerSetting, type StoredModelKey } from "./localValues";
import { readTableFile, type FileStatement } from "./tableFileReader";

export type ImportMode = "merge" | "overwrite";

/** Why a row of a file was not imported. */
export type SkipReason = "malformed" | "unknownColumn" | "encoding" | "missingParent" | "missingValue" | "refused";

export interface TableImport {
  table: DumpTable;
  /** Rows written. */
  imported: number;
  /** Rows left out, by reason. */
  skipped: Partial<Record<SkipReason, number>>;
}

export interface ImportReport {
  metadata: ExportMetadata;
  mode: ImportMode;
  /** The tables whose files were read, in the order they were imported. */
  tables: TableImport[];
  /** Listed tables whose file is missing from the folder. */
  missingFiles: DumpTable[];
  /** Listed names that are no table of this program. */
  unknownTables: string[];
}

// A rejected statement is named by the first 100 characters of its text.
function skipped(table: string, statement: string, reason: unknown): void {
  console.warn(`[import] failed to execute statement for table ${table}:`, statement.slice(0, 100), reason);
}

const INCOMPLETE = "这个导出不完整（导出在中途被中断），未做任何更改；请重新导出后再导入";
const NO_METADATA = "这个导出不完整（缺少 metadata.json，导出可能在中途被中断），未做任何更改；请重新导出后再导入";

async function readMetadata(folder: string): Promise<ExportMetadata> {
  let text: string;
  try {
    text = await readTextFile(inFolder(folder, "metadata.json"));
  } catch (error) {
    // Table files without their metadata: an export that stopped before its end.
    if (await exists(inFolder(folder, "data")).catch(() => false)) throw new Error(NO_METADATA, { cause: error });
    throw new Error(`metadata.json 无法读取：${errorText(error)}`, { cause: error });
  }
  let metadata: unknown;
  try {
    metadata = JSON.parse(text);
  } catch (error) {
    throw new Error("metadata.json 不是有效的 JSON", { cause: error });
  }
  if (metadata && typeof metadata === "object" && EXPORT_UNDER_WAY in metadata) throw new Error(INCOMPLETE);
  const tables = (metadata as Partial<ExportMetadata> | null)?.tables;
  if (!metadata || typeof metadata !== "object" || !Array.isArray(tables)) {
    throw new Error("metadata.json 缺少 tables 列表");
  }
  return metadata as ExportMetadata;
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

function rejectionReason(reason: string): SkipReason {
  return reason.startsWith("unknown column") ? "unknownColumn" : "malformed";
}

function failureReason(error: unknown): SkipReason {
  const text = errorText(error);
  if (text.includes("FOREIGN KEY constraint failed")) return "missingParent";
  if (text.includes("NOT NULL constraint failed")) return "missingValue";
  return "refused";
}

interface ParsedRow {
  row: FileRow;
  statement: string;
}

const count = (report: TableImport, reason: SkipReason) => (report.skipped[reason] = (report.skipped[reason] ?? 0) + 1);

// The row a statement carries, or null when it is left out (counted, or a
// setting of this computer). An overwrite stops at a statement it cannot
// take: it goes ahead only for a file that is whole.
function parseStatement(
  table: DumpTable,
  statement: FileStatement,
  index: number,
  columns: ReadonlySet<string>,
  mode: ImportMode,
  report: TableImport,
): FileRow | null {
  const parsed = statement.badEncoding
    ? { rejected: { reason: "the statement is not valid UTF-8 text" } }
    : parseRow(statement.text, table, columns);
  if ("rejected" in parsed) {
    if (mode === "overwrite") {
      throw new Error(`${table}.sql 的第 ${index + 1} 条语句无效（${parsed.rejected.reason}），未做任何更改`);
    }
    skipped(table, statement.text, parsed.rejected.reason);
    count(report, statement.badEncoding ? "encoding" : rejectionReason(parsed.rejected.reason));
    return null;
  }
  if (table === "settings" && isComputerSetting(String(parsed.row.values[parsed.row.columns.indexOf("key")]))) return null;
  return parsed.row;
}

// How many rows go into one statement: few enough to stay far below SQLite's
// limit on bound values and to keep one statement's values small.
const BATCH_ROWS = 200;
const BATCH_VALUES = 30_000;
const BATCH_TEXT = 500_000;

// Rows gathered into batches of the same columns; a batch is full at any of
// the bounds above.
class Batch {
  rows: ParsedRow[] = [];
  private size = 0;

  /** Whether `item` must wait for the next batch. */
  full(item: ParsedRow): boolean {
    if (this.rows.length === 0) return false;
    const first = this.rows[0].row.columns;
    const { columns } = item.row;
    const sameColumns = first.length === columns.length && first.every((column, index) => column === columns[index]);
    return (
      !sameColumns ||
      this.rows.length >= BATCH_ROWS ||
      (this.rows.length + 1) * columns.length > BATCH_VALUES ||
      this.size + item.statement.length > BATCH_TEXT
    );
  }

  add(item: ParsedRow): void {
    this.rows.push(item);
    this.size += item.statement.length;
  }

  take(): ParsedRow[] {
    const rows = this.rows;
    this.rows = [];
    this.size = 0;
    return rows;
  }
}

// Writes one batch. A batch that fails is undone by SQLite and written again
// row by row, so that only the rows that fail are left out.
async function writeBatch(tx: Transaction, table: DumpTable, batch: ParsedRow[], report: TableImport): Promise<void> {
  const { sql, values } = upsertManyStatement(table, batch[0].row.columns, batch.map((item) => item.row.values));
  try {
    await tx.execute(sql, values);
    report.imported += batch.length;
    return;
  } catch {
    // One of its rows fails; which one, the rows written singly tell.
  }
  const outcomes = await tx.executeEach(batch.map((item) => upsertStatement(table, item.row)));
  outcomes.forEach((outcome, index) => {
    if ("error" in outcome) {
      skipped(table, batch[index].statement, outcome.error);
      count(report, failureReason(outcome.error));
    } else {
      report.imported++;
    }
  });
}

interface TableRun {
  tx: Transaction;
  table: DumpTable;
  path: string;
  mode: ImportMode;
  storedModels: ReadonlyMap<string, StoredModelKey>;
  /** Called after each batch with the rows this table has written so far. */
  progress: (imported: number) => void;
}

// Imports one table's file, statement by statement in file order; answers
// its report, or null for a file without statements (which changes nothing).
async function importTable(run: TableRun): Promise<TableImport | null> {
  const { tx, table, mode } = run;
  const report: TableImport = { table, imported: 0, skipped: {} };
  let columns: ReadonlySet<string> | null = null;
  const batch = new Batch();
  const write = async () => {
    await writeBatch(tx, table, batch.take(), report);
    run.progress(report.imported);
  };
  let index = 0;
  for await (const statement of readTableFile(run.path, table)) {
    if (!columns) {
      columns = new Set(await tableColumns(tx, table));
      if (mode === "overwrite") {
        const { sql, values } = await deleteStatement(tx, table);
        await tx.execute(sql, values);
      }
    }
    const parsed = parseStatement(table, statement, index++, columns, mode, report);
    if (!parsed) continue;
    const row = table === "models" ? withModelKey(parsed, run.storedModels) : parsed;
    const item = { row, statement: statement.text };
    if (batch.full(item)) await write();
    batch.add(item);
  }
  if (batch.rows.length > 0) await write();
  return columns ? report : null;
}

/**
 * Imports the folder's tables and answers what was imported and what was
 * left out. Raises, with nothing changed, when the metadata is missing or not
 * JSON, when the folder holds an export that was cut off, when an overwrite
 * meets a newer schema or a file that does not parse whole, when a file
 * cannot be read, or when the transaction fails. A statement that is refused,
 * or whose upsert fails (a missing parent row, a missing required value), is
 * skipped with a warning and counted.
 */
export async function importFromDirectory(
  db: Database,
  folder: string,
  mode: ImportMode,
  onProgress?: OnProgress,
): Promise<ImportReport> {
  const metadata = await readMetadata(folder);
  if (mode === "overwrite" && typeof metadata.schemaVersion === "number" && metadata.schemaVersion > SCHEMA_VERSION) {
    throw new Error(`导出数据来自更新的版本（数据库版本 ${metadata.schemaVersion}，本机 ${SCHEMA_VERSION}），不能覆盖导入`);
  }
  const report: ImportReport = { metadata, mode, tables: [], missingFiles: [], unknownTables: [] };
  for (const name of metadata.tables) {
    if (!isDumpTable(name)) {
      console.warn("[import] skipping invalid table name:", name);
      report.unknownTables.push(String(name));
    }
  }
  const listed = DUMP_TABLES.filter((table) => metadata.tables.includes(table));
  await db.transaction(
    async (tx) => {
      const models = await tx.select<StoredModelKey & { id: string }>("SELECT id, base_url, api_key_encoded FROM models");
      const storedModels = new Map(models.map((model) => [model.id, model]));
      let rows = 0;
      for (const [at, table] of listed.entries()) {
        const progress = (imported: number) => onProgress?.({ table, index: at + 1, total: listed.length, rows: rows + imported });
        progress(0);
        const path = inFolder(folder, "data", `${table}.sql`);
        if (!(await exists(path))) {
          console.warn("[export-zip] missing SQL file for table:", table);
          report.missingFiles.push(table);
          continue;
        }
        const tableReport = await importTable({ tx, table, path, mode, storedModels, progress });
        if (!tableReport) continue;
        rows += tableReport.imported;
        report.tables.push(tableReport);
      }
    },
    {
      onFailure: (error) => console.warn("[import] import failed, rolling back:", error),
      onRollbackFailure: (error) => console.warn("[import] rollback failed:", error),
    },
  );
  return report;
}
