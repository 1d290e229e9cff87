// Every table the migrations of schema.ts create, declared once: the column
// its rows are keyed by, the tables its foreign keys point at, how the
// screens name it, and which of the whole-database operations carry it. The
// export and import, the row counts, "清除数据" and the sync take their table
// lists from here, in this order: a table comes after the tables it points
// at. A table that none of them carries (`migrations`, `sync_marks`) stays on
// this computer, untouched. ui/shell/tableCoverage.test.ts fails for a table the
// migrations create that is not declared here, and checks each declaration
// against the real database and the real operations.

export interface SyncedTable {
  /** Its rows carry an `updated_at` change time that the merge compares. */
  readonly hasUpdatedAt: boolean;
  /** Synced after the others: the program's configuration follows the study data. */
  readonly last?: boolean;
}

export interface TableDeclaration {
  readonly name: string;
  /** The primary-key column, by which export, import and sync tell rows apart. */
  readonly key: string;
  /** The tables its foreign keys point at. */
  readonly parents: readonly string[];
  /** How the data panel names it. */
  readonly label: string;
  /** Written by an export, read back by an import, and counted for the import's question. */
  readonly exported: boolean;
  /** Carried through the sync repository; null keeps it out. */
  readonly synced: SyncedTable | null;
  /** Emptied by "清除数据". */
  readonly cleared: boolean;
}

export const TABLES = [
  { name: "migrations", key: "version", parents: [], label: "版本记录", exported: false, cleared: false, synced: null },
  { name: "settings", key: "key", parents: [], label: "设置", exported: true, cleared: true, synced: { hasUpdatedAt: false, last: true } },
  { name: "models", key: "id", parents: [], label: "模型配置", exported: true, cleared: true, synced: { hasUpdatedAt: false, last: true } },
  { name: "sessions", key: "id", parents: [], label: "会话", exported: true, cleared: true, synced: { hasUpdatedAt: true } },
  { name: "messages", key: "id", parents: ["sessions"], label: "消息", exported: true, cleared: true, synced: { hasUpdatedAt: false } },
  { name: "tasks", key: "id", parents: [], label: "任务", exported: true, cleared: true, synced: { hasUpdatedAt: true } },
  { name: "subtasks", key: "id", parents: ["tasks"], label: "子任务", exported: true, cleared: true, synced: { hasUpdatedAt: false } },
  { name: "task_dependencies", key: "id", parents: ["tasks", "subtasks"], label: "任务依赖", exported: true, cleared: true, synced: { hasUpdatedAt: false } },
  { name: "task_plans", key: "id", parents: ["tasks"], label: "学习计划", exported: true, cleared: true, synced: { hasUpdatedAt: true } },
  { name: "notes", key: "id", parents: [], label: "笔记", exported: true, cleared: true, synced: { hasUpdatedAt: true } },
  { name: "note_versions", key: "id", parents: ["notes"], label: "笔记版本", exported: true, cleared: true, synced: { hasUpdatedAt: false } },
  { name: "mindmaps", key: "id", parents: [], label: "思维导图", exported: true, cleared: true, synced: { hasUpdatedAt: true } },
  { name: "exercise_records", key: "id", parents: [], label: "练习记录", exported: true, cleared: true, synced: { hasUpdatedAt: false } },
  { name: "knowledge_nodes", key: "id", parents: [], label: "知识节点", exported: true, cleared: true, synced: { hasUpdatedAt: false } },
  { name: "knowledge_edges", key: "id", parents: ["knowledge_nodes"], label: "知识关联", exported: true, cleared: true, synced: { hasUpdatedAt: false } },
  { name: "draw_tabs", key: "id", parents: [], label: "绘图", exported: true, cleared: true, synced: { hasUpdatedAt: false } },
  { name: "weak_points", key: "id", parents: [], label: "薄弱点", exported: true, cleared: true, synced: { hasUpdatedAt: false } },
  { name: "todos", key: "id", parents: [], label: "待办", exported: true, cleared: true, synced: { hasUpdatedAt: true } },
  { name: "ui_prefs", key: "key", parents: [], label: "界面偏好", exported: true, cleared: true, synced: { hasUpdatedAt: true } },
  { name: "sync_marks", key: "tbl", parents: [], label: "同步标记", exported: false, cleared: false, synced: null },
] as const satisfies readonly TableDeclaration[];

export type DeclaredTable = (typeof TABLES)[number];

/** The declaration of the table of that name; undefined for a name that is no table of ours. */
export function declaredTable(name: string): TableDeclaration | undefined {
  return TABLES.find((table) => table.name === name);
}
