// The tables the repository carries, in the order a sync writes and reads them.
import { isComputerSetting } from "../backup";
import { declaredTable, TABLES, type TableDeclaration } from "../data";

export interface SyncTable {
  name: string;
  /** Its rows carry an `updated_at` change time that the merge compares. */
  hasUpdatedAt: boolean;
}

// The tables declared synced (ui/data/tables.ts) in their declared order,
// the ones marked last after the others.
function syncOrder(tables: readonly TableDeclaration[]): SyncTable[] {
  const synced = tables.filter((table) => table.synced !== null);
  const last = (table: TableDeclaration) => table.synced?.last === true;
  return [...synced.filter((table) => !last(table)), ...synced.filter(last)].map((table) => ({
    name: table.name,
    hasUpdatedAt: table.synced?.hasUpdatedAt === true,
  }));
}

export const SYNC_TABLES: readonly SyncTable[] = Object.freeze(syncOrder(TABLES));

/** The key column of a table; "id" for a name that is no table of ours. */
export function keyColumn(table: string): string {
  return declaredTable(table)?.key ?? "id";
}

// Settings that belong to this computer: how it syncs, its backup
// bookkeeping and which model it uses. They never leave it and a pull never
// changes them.
export function isLocalSetting(key: string): boolean {
  return isComputerSetting(key) || key === "activeModelId";
}
