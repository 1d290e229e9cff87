// Writes all data into a folder as plain SQL text:
//   <folder>/data/<table>.sql   one per table that has rows, in DUMP_TABLES order
//   <folder>/metadata.json      the ExportMetadata, indented by two spaces, written last
//
// The host writes each table's file straight from the database, a buffer at
// a time, so neither the page nor the host holds a whole table; the page
// only names the rows, with the secrets left out. The metadata names the tables only
// once every file is written: until then the folder's metadata.json says the
// export is under way, so that an export that was cut off (the program
// closed, the disk full) is recognised as incomplete instead of read as whole.
import { mkdir, writeTextFile } from "../bridge/fs";
import { SCHEMA_VERSION, tableColumns, type Database } from "../data";
import { DUMP_TABLES, type DumpTable } from "./dumpTables";
import { exportQuery } from "./tableText";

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
  /** Rows exported or imported so far, all tables together. */
  rows: number;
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

/**
 * Exports every data table into `folder` (created when absent). Files of the
 * exported tables are replaced; other files in the folder stay. A table that
 * cannot be read is left out with a warning. Raises the first failure of a
 * folder or file write; the files written before it stay, and the metadata
 * then says the export is incomplete.
 */
export async function exportToDirectory(db: Database, folder: string, onProgress?: OnProgress): Promise<ExportMetadata> {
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
  let rows = 0;
  for (const [at, table] of DUMP_TABLES.entries()) {
    onProgress?.({ table, index: at + 1, total: DUMP_TABLES.length, rows });
    let query;
    try {
      query = exportQuery(table, await tableColumns(db, table));
    } catch (error) {
      console.warn("[dump] failed to dump table:", table, error);
      continue;
    }
    const written = await db.writeTableFile({ table, ...query, path: inFolder(folder, "data", `${table}.sql`) });
    if (written.unreadable !== undefined) {
      console.warn("[dump] failed to dump table:", table, written.unreadable);
      continue;
    }
    if (written.statements === 0) continue;
    rows += written.statements;
    metadata.tables.push(table);
  }
  await writeTextFile(inFolder(folder, "metadata.json"), metadataText(metadata));
  return metadata;
}
