import { TABLES, type DeclaredTable } from "../data";

type ExportedTable = Extract<DeclaredTable, { exported: true }>;

const isExported = (table: DeclaredTable): table is ExportedTable => table.exported;

// The data tables that export, import and counting walk through, in the order
// of their declaration (ui/data/tables.ts): parents before children. Table
// `migrations` is never among them.
export const DUMP_TABLES: readonly ExportedTable["name"][] = Object.freeze(TABLES.filter(isExported).map((table) => table.name));

export type DumpTable = (typeof DUMP_TABLES)[number];

export function isDumpTable(name: unknown): name is DumpTable {
  return typeof name === "string" && (DUMP_TABLES as readonly string[]).includes(name);
}

// The settings row that holds the protected sync token: it never leaves the
// machine and is never taken from a folder.
export const SYNC_TOKEN_SETTING = "syncTokenEncoded";
