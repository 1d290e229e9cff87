// The data tables that export, import, counting and clearing walk through, in
// this order: parents before children. Table `migrations` is never among them.
export const DUMP_TABLES = [
  "settings",
  "models",
  "sessions",
  "messages",
  "tasks",
  "subtasks",
  "task_dependencies",
  "task_plans",
  "notes",
  "note_versions",
  "mindmaps",
  "exercise_records",
  "knowledge_nodes",
  "knowledge_edges",
  "draw_tabs",
  "weak_points",
  "todos",
  "ui_prefs",
] as const;

export type DumpTable = (typeof DUMP_TABLES)[number];

export function isDumpTable(name: unknown): name is DumpTable {
  return typeof name === "string" && (DUMP_TABLES as readonly string[]).includes(name);
}

// The settings row that holds the protected sync token: it never leaves the
// machine and is never taken from a folder.
export const SYNC_TOKEN_SETTING = "syncTokenEncoded";
