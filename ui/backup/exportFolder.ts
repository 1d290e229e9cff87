// Writes all data into a folder as plain SQL text:
//   <folder>/metadata.json      the ExportMetadata, indented by two spaces
//   <folder>/data/<table>.sql   one per table that has rows, in DUMP_TABLES order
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

/** The file text of every table that has rows, in DUMP_TABLES order. A table that cannot be read is left out. */
export async function dumpTables(db: SqlExecutor): Promise<{ table: DumpTable; text: string }[]> {
  const files: { table: DumpTable; text: string }[] = [];
  for (const table of DUMP_TABLES) {
    let rows: Row[];
    try {
      rows = await db.select<Row>(`SELECT * FROM ${table}`);
    } catch (error) {
      console.warn("[dump] failed to dump table:", table, error);
      continue;
    }
    const text = tableText(table, rows);
    if (text !== "") files.push({ table, text });
  }
  return files;
}

/**
 * Exports every data table into `folder` (created when absent). Files of the
 * exported tables are replaced; other files in the folder stay. Raises the
 * first failure of a folder or file write; the files written before it stay.
 */
export async function exportToDirectory(db: SqlExecutor, folder: string): Promise<ExportMetadata> {
  await mkdir(inFolder(folder, "data"), { recursive: true });
  const files = await dumpTables(db);
  const metadata: ExportMetadata = {
    schemaVersion: SCHEMA_VERSION,
    exportedAt: new Date().toISOString(),
    deviceName: deviceName(),
    tables: files.map((file) => file.table),
  };
  await writeTextFile(inFolder(folder, "metadata.json"), metadataText(metadata));
  for (const { table, text } of files) await writeTextFile(inFolder(folder, "data", `${table}.sql`), text);
  return metadata;
}
