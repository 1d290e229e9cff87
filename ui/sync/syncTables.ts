// The tables the repository carries, in the order a sync writes and reads them.
import { isComputerSetting } from "../backup";

export interface SyncTable {
  name: string;
  /** Its rows carry an `updated_at` change time that the merge compares. */
  hasUpdatedAt: boolean;
}

export const SYNC_TABLES: readonly SyncTable[] = Object.freeze([
  { name: "sessions", hasUpdatedAt: true },
  { name: "messages", hasUpdatedAt: false },
  { name: "tasks", hasUpdatedAt: true },
  { name: "subtasks", hasUpdatedAt: false },
  { name: "task_dependencies", hasUpdatedAt: false },
  { name: "task_plans", hasUpdatedAt: true },
  { name: "notes", hasUpdatedAt: true },
  { name: "note_versions", hasUpdatedAt: false },
  { name: "mindmaps", hasUpdatedAt: true },
  { name: "exercise_records", hasUpdatedAt: false },
  { name: "knowledge_nodes", hasUpdatedAt: false },
  { name: "knowledge_edges", hasUpdatedAt: false },
  { name: "draw_tabs", hasUpdatedAt: false },
  { name: "weak_points", hasUpdatedAt: false },
  { name: "todos", hasUpdatedAt: true },
  { name: "ui_prefs", hasUpdatedAt: true },
  { name: "settings", hasUpdatedAt: false },
  { name: "models", hasUpdatedAt: false },
]);

/** The key column: the first column of every table. */
export function keyColumn(table: string): string {
  return table === "settings" || table === "ui_prefs" ? "key" : "id";
}

// Settings that belong to this computer: how it syncs, its backup
// bookkeeping and which model it uses. They never leave it and a pull never
// changes them.
export function isLocalSetting(key: string): boolean {
  return isComputerSetting(key) || key === "activeModelId";
}
