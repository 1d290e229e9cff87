// Which tables changed since this computer's last push wrote their files.
//
// Triggers count every write to each data table in `sync_marks`. A push that
// writes the table files notes, per table, the count it saw and the file it
// made from it, in the commit it then makes; it also leaves a fresh stamp in
// the database. The next push trusts a table to be unchanged only when the
// database still carries that stamp (not another database, nor one restored
// from a copy older than that push), the count is the same, the table has the
// same columns, its three triggers are in place, and the commit's file for it
// is still at hand; a table failing any of these is read in full, as is every
// table on a computer that has not pushed since the marks came.
import { markTriggerNames, type SqlExecutor } from "../data";
import type { WorkingCopy } from "./workingCopy";

/** A table's count of writes, and the stamp of the push that last read the counts. */
export interface TableMark {
  changes: number;
  stamp: string;
}

/** What a push made of each table it read: the count it saw and the table's columns. */
export type StampedTables = Record<string, { changes: number; columns: string[] }>;

/** The record a push keeps of the counts behind the table files of its commit. */
export interface MarksStamp {
  /** The commit whose table files hold the tables as they were at these counts. */
  commit: string;
  /** The stamp the push left in the database. */
  token: string;
  tables: StampedTables;
}

const STAMP_FILE = ".git/quenlow-marks.json";

/**
 * The marks of the tables whose triggers are all in place; none when the
 * database has no marks (a file of an older version).
 */
export async function readMarks(db: SqlExecutor): Promise<Map<string, TableMark>> {
  try {
    const rows = await db.select<TableMark & { tbl: string }>("SELECT tbl, changes, stamp FROM sync_marks");
    const triggers = await db.select<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'trigger'");
    const present = new Set(triggers.map((trigger) => trigger.name));
    const complete = rows.filter((row) => markTriggerNames(row.tbl).every((name) => present.has(name)));
    return new Map(complete.map(({ tbl, changes, stamp }) => [tbl, { changes, stamp }]));
  } catch (error) {
    console.warn("[sync-engine] no change marks; every table is read:", error instanceof Error ? error.message : String(error));
    return new Map();
  }
}

/** Leaves a new stamp on every table's marks. */
export async function renewStamp(db: SqlExecutor, token: string): Promise<void> {
  await db.execute("UPDATE sync_marks SET stamp = $1", [token]);
}

/** Whether a table, now with these columns, is as it was when `stamp` was taken. */
export function unchangedSince(stamp: MarksStamp | null, mark: TableMark | undefined, table: string, columns: readonly string[]): boolean {
  const then = stamp?.tables[table];
  if (!stamp || !then || !mark || mark.stamp !== stamp.token || mark.changes !== then.changes) return false;
  return columns.join() === then.columns.join();
}

function isStamp(value: unknown): value is MarksStamp {
  if (!value || typeof value !== "object") return false;
  const { commit, token, tables } = value as Partial<MarksStamp>;
  if (typeof commit !== "string" || typeof token !== "string" || !tables || typeof tables !== "object") return false;
  return Object.values(tables).every(
    (table) => typeof table?.changes === "number" && Array.isArray(table.columns) && table.columns.every((column) => typeof column === "string"),
  );
}

/** The stamp of this working copy's last push; null when there is none or it cannot be read. */
export async function readStamp(copy: WorkingCopy): Promise<MarksStamp | null> {
  try {
    const value: unknown = JSON.parse(await copy.fs.promises.readFile(`${copy.dir}/${STAMP_FILE}`, "utf8"));
    return isStamp(value) ? value : null;
  } catch {
    return null;
  }
}

export async function writeStamp(copy: WorkingCopy, stamp: MarksStamp): Promise<void> {
  await copy.fs.promises.writeFile(`${copy.dir}/${STAMP_FILE}`, JSON.stringify(stamp), "utf8");
}
