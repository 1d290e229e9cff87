// Writes all data into a folder as plain SQL text:
//   <folder>/data/<table>.sql   one per table that has rows, in DUMP_TABLES order
//   <folder>/metadata.json      the ExportMetadata, indented by two spaces, written last
//
// The tables are read one after another, a page of rows at a time, so the
// page holds one table's text at most. The metadata names the tables only
// once every file is written: until then the folder's metadata.json says the
// export is under way, so that an export that was cut off (the program
// closed, the disk full) is recognised as incomplete instead of read as whole.
import { mkdir, writeTextFile } from "../bridge/fs";
import { SCHEMA_VERSION, type Row, type SqlExecutor } from "../data";
import { DUMP_TABLES, type DumpTable } from "./dumpTables";
import { tableText } from "./tableText";

export interface ExportMetadata {
  schemaVersion: number;
  exportedAt: string;
  deviceName: string;
  tables: string[];
}

/** Where a table-by-table export or import stands: the table at work and its place among all. */
export interface TransferProgress {
  table: DumpTable;
  /** 1 for the first table worked on. */
  index: number;
  total: number;
}

export type OnProgress = (progress: TransferProgress) => void;

/** The field the metadata of an export under way carries instead of its tables. */
export const EXPORT_UNDER_WAY = "exportIncomplete";

/** A path inside `folder`, whatever separator the folder text ends with. */
export function inFolder(folder: string, ...names: string[]): string {
  return [folder.replace(/[\\/]+$/, ""), ...names].join("/");
}

function deviceName(): string {
  const agent = typeof navigator === "undefined" ? "" : navigator.userAgent;
  return agent || "unknown";
}

/** The metadata file's text: fields in their fixed order, two spaces per level. */
export function metadataText(metadata: ExportMetadata): string {
  const { schemaVersion, exportedAt, deviceName: device, tables } = metadata;
  return JSON.stringify({ schemaVersion, exportedAt, deviceName: device, tables }, null, 2);
}

// Rows are read a page at a time, in the order of their row ids (the order a
// plain SELECT * of a table returns them). A page holds about PAGE_TEXT
// characters: its number of rows follows the size of the rows read so far,
// between the two bounds.
const PAGE_TEXT = 1_000_000;
const PAGE_ROWS = { first: 500, least: 10, most: 5000 };
const ROW_ID = "__export_rowid";

async function readPage(db: SqlExecutor, table: DumpTable, after: number | null, rows: number): Promise<Row[]> {
  const select = `SELECT rowid AS ${ROW_ID}, * FROM ${table}`;
  return after === null
    ? db.select<Row>(`${select} ORDER BY rowid LIMIT $1`, [rows])
    : db.select<Row>(`${select} WHERE rowid > $1 ORDER BY rowid LIMIT $2`, [after, rows]);
}

/** A table's file text, read a page at a time; "" when it has no rows. */
export async function readTableText(db: SqlExecutor, table: DumpTable): Promise<string> {
  const pieces: string[] = [];
  let after: number | null = null;
  let pageRows = PAGE_ROWS.first;
  for (;;) {
    const page = await readPage(db, table, after, pageRows);
    const rows = page.map((row) => {
      const { [ROW_ID]: rowId, ...cells } = row;
      after = rowId as number;
      return cells;
    });
    const text = tableText(table, rows);
    if (text !== "") pieces.push(text);
    if (page.length < pageRows) return pieces.join("\n");
    const perRow = Math.max(1, text.length / page.length);
    pageRows = Math.min(PAGE_ROWS.most, Math.max(PAGE_ROWS.least, Math.floor(PAGE_TEXT / perRow)));
  }
}

/**
 * Exports every data table into `folder` (created when absent). Files of the
 * exported tables are replaced; other files in the folder stay. A table that
 * cannot be read is left out with a warning. Raises the first failure of a
 * folder or file write; the files written before it stay, and the metadata
 * then says the export is incomplete.
 */
export async function exportToDirectory(db: SqlExecutor, folder: string, onProgress?: OnProgress): Promise<ExportMetadata> {
  await mkdir(inFolder(folder, "data"), { recursive: true });
  const metadata: ExportMetadata = {
    schemaVersion: SCHEMA_VERSION,
    exportedAt: new Date().toISOString(),
    deviceName: deviceName(),
    tables: [],
  };
  const { schemaVersion, exportedAt } = metadata;
  const underWay = { schemaVersion, exportedAt, deviceName: metadata.deviceName, [EXPORT_UNDER_WAY]: true };
  await writeTextFile(inFolder(folder, "metadata.json"), JSON.stringify(underWay, null, 2));
  for (const [at, table] of DUMP_TABLES.entries()) {
    onProgress?.({ table, index: at + 1, total: DUMP_TABLES.length });
    let text: string;
    try {
      text = await readTableText(db, table);
    } catch (error) {
      console.warn("[dump] failed to dump table:", table, error);
      continue;
    }
    if (text === "") continue;
    await writeTextFile(inFolder(folder, "data", `${table}.sql`), text);
    metadata.tables.push(table);
  }
  await writeTextFile(inFolder(folder, "metadata.json"), metadataText(metadata));
  return metadata;
}
