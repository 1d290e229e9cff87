// The versioned schema of the database: each version's steps, in order. The
// tables' columns, defaults and cascades are fixed here; a change to the
// schema is a new version, never an edit of an old one. A table created here
// is declared in tables.ts, which says what carries its rows.

export type MigrationStep =
  | { kind: "exec"; sql: string }
  // Runs only when `table` lacks `column`, so that a version left half-done
  // can be applied again.
  | { kind: "alter"; table: string; column: string; sql: string };

const exec = (sql: string): MigrationStep => ({ kind: "exec", sql });
const alter = (table: string, column: string, sql: string): MigrationStep => ({ kind: "alter", table, column, sql });

// The rows of the knowledge point of the weak_points row at hand, and the one of them kept.
const SAME_POINT = "w.knowledge_node_id = weak_points.knowledge_node_id";
const KEPT_ROW = `(SELECT w.rowid FROM weak_points w WHERE ${SAME_POINT} ORDER BY w.last_practiced DESC, w.rowid DESC LIMIT 1)`;

// The indexes of version 7: name, table, columns.
export const INDEXES: readonly (readonly [name: string, table: string, columns: string])[] = [
  ["idx_subtasks_task", "subtasks", "task_id, sort_order"],
  ["idx_task_dependencies_task", "task_dependencies", "task_id, created_at"],
  ["idx_task_dependencies_subtask", "task_dependencies", "subtask_id"],
  ["idx_task_dependencies_depends_on", "task_dependencies", "depends_on_subtask_id"],
  ["idx_task_plans_task", "task_plans", "task_id, level, sort_order"],
  ["idx_task_plans_subtask", "task_plans", "subtask_id"],
  ["idx_messages_session", "messages", "session_id, timestamp"],
  ["idx_note_versions_note", "note_versions", "note_id, saved_at"],
  ["idx_exercise_records_created", "exercise_records", "created_at"],
  ["idx_knowledge_edges_source", "knowledge_edges", "source"],
  ["idx_knowledge_edges_target", "knowledge_edges", "target"],
];

// The data tables whose writes version 8 counts; a table created later
// gets its count and triggers in its own migration, with markedTable.
const MARKED_TABLES: readonly string[] = [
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
  "settings",
  "models",
];

// Every kind of write: a REPLACE that deletes a row to make room inserts one
// into the same table, and cascading deletes run the child table's triggers.
const MARK_TRIGGERS = ["INSERT", "UPDATE", "DELETE"] as const;

/** The names of the triggers that count the writes to a table. */
export function markTriggerNames(table: string): string[] {
  return MARK_TRIGGERS.map((event) => `sync_mark_${table}_${event.toLowerCase()}`);
}

/** A table's row in `sync_marks` and the triggers that count its writes there. */
function markedTable(table: string): MigrationStep[] {
  const names = markTriggerNames(table);
  return [
    exec(`INSERT OR IGNORE INTO sync_marks (tbl) VALUES ('${table}');`),
    ...MARK_TRIGGERS.map((event, at) =>
      exec(
        `CREATE TRIGGER IF NOT EXISTS ${names[at]} AFTER ${event} ON ${table} ` +
          `BEGIN UPDATE sync_marks SET changes = changes + 1 WHERE tbl = '${table}'; END;`,
      ),
    ),
  ];
}

export const MIGRATIONS: ReadonlyMap<number, readonly MigrationStep[]> = new Map([
  [
    1,
    [
      exec("CREATE TABLE IF NOT EXISTS migrations (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL);"),
      exec("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"),
      exec(
        "CREATE TABLE IF NOT EXISTS models (id TEXT PRIMARY KEY, name TEXT NOT NULL, model_name TEXT NOT NULL, " +
          "base_url TEXT NOT NULL, api_key_encoded TEXT DEFAULT '', enabled INTEGER DEFAULT 1, " +
          "connection_status TEXT DEFAULT 'untested', context_window INTEGER DEFAULT 8000, " +
          "provider_kind TEXT DEFAULT 'openai');",
      ),
      exec(
        "CREATE TABLE IF NOT EXISTS sessions (id TEXT PRIMARY KEY, title TEXT DEFAULT '', model TEXT DEFAULT '', " +
          "created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);",
      ),
      exec(
        "CREATE TABLE IF NOT EXISTS messages (id TEXT PRIMARY KEY, session_id TEXT NOT NULL, role TEXT NOT NULL, " +
          "content TEXT DEFAULT '', model TEXT, timestamp INTEGER NOT NULL, feedback TEXT DEFAULT NULL, " +
          "FOREIGN KEY (session_id) REFERENCES sessions(id) ON DELETE CASCADE);",
      ),
    ],
  ],
  [
    2,
    [
      exec(
        "CREATE TABLE IF NOT EXISTS tasks (id TEXT PRIMARY KEY, title TEXT NOT NULL, description TEXT DEFAULT '', " +
          "category TEXT DEFAULT '', priority TEXT DEFAULT 'medium', status TEXT DEFAULT 'pending', " +
          "due_date TEXT DEFAULT '', progress INTEGER DEFAULT 0, sort_order INTEGER DEFAULT 0, " +
          "created_at TEXT NOT NULL, updated_at TEXT NOT NULL);",
      ),
      exec(
        "CREATE TABLE IF NOT EXISTS subtasks (id TEXT PRIMARY KEY, task_id TEXT NOT NULL, title TEXT NOT NULL, " +
          "done INTEGER DEFAULT 0, sort_order INTEGER DEFAULT 0, " +
          "FOREIGN KEY (task_id) REFERENCES tasks(id) ON DELETE CASCADE);",
      ),
    ],
  ],
  [
    3,
    [
      alter("tasks", "task_type", "ALTER TABLE tasks ADD COLUMN task_type TEXT DEFAULT 'quick';"),
      alter("tasks", "planning_status", "ALTER TABLE tasks ADD COLUMN planning_status TEXT DEFAULT 'none';"),
      alter("tasks", "archived_at", "ALTER TABLE tasks ADD COLUMN archived_at TEXT DEFAULT '';"),
      alter("subtasks", "source", "ALTER TABLE subtasks ADD COLUMN source TEXT DEFAULT 'manual';"),
      alter(
        "subtasks",
        "estimated_duration",
        "ALTER TABLE subtasks ADD COLUMN estimated_duration INTEGER DEFAULT 0;",
      ),
      exec(
        "CREATE TABLE IF NOT EXISTS task_dependencies (id TEXT PRIMARY KEY, task_id TEXT NOT NULL, " +
          "subtask_id TEXT NOT NULL, depends_on_subtask_id TEXT NOT NULL, skip_reason TEXT DEFAULT '', " +
          "created_at TEXT NOT NULL, FOREIGN KEY (task_id) REFERENCES tasks(id) ON DELETE CASCADE, " +
          "FOREIGN KEY (subtask_id) REFERENCES subtasks(id) ON DELETE CASCADE, " +
          "FOREIGN KEY (depends_on_subtask_id) REFERENCES subtasks(id) ON DELETE CASCADE);",
      ),
      exec(
        "CREATE TABLE IF NOT EXISTS task_plans (id TEXT PRIMARY KEY, task_id TEXT NOT NULL, subtask_id TEXT, " +
          "level INTEGER DEFAULT 1, phase_type TEXT DEFAULT 'custom', title TEXT NOT NULL, " +
          "description TEXT DEFAULT '', sort_order INTEGER DEFAULT 0, status TEXT DEFAULT 'pending', " +
          "estimated_duration INTEGER DEFAULT 0, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, " +
          "FOREIGN KEY (task_id) REFERENCES tasks(id) ON DELETE CASCADE);",
      ),
    ],
  ],
  [
    4,
    [
      alter("messages", "tool_calls", "ALTER TABLE messages ADD COLUMN tool_calls TEXT DEFAULT NULL;"),
      alter("messages", "draw_tab_ids", "ALTER TABLE messages ADD COLUMN draw_tab_ids TEXT DEFAULT NULL;"),
    ],
  ],
  [
    5,
    [
      exec(
        "CREATE TABLE IF NOT EXISTS notes (id TEXT PRIMARY KEY, title TEXT NOT NULL, content TEXT DEFAULT '', " +
          "tags TEXT DEFAULT '[]', subject TEXT DEFAULT '', pinned INTEGER DEFAULT 0, " +
          "created_at TEXT NOT NULL, updated_at TEXT NOT NULL);",
      ),
      exec(
        "CREATE TABLE IF NOT EXISTS note_versions (id TEXT PRIMARY KEY, note_id TEXT NOT NULL, " +
          "content TEXT NOT NULL, saved_at TEXT NOT NULL, label TEXT DEFAULT '', " +
          "FOREIGN KEY (note_id) REFERENCES notes(id) ON DELETE CASCADE);",
      ),
      exec(
        "CREATE TABLE IF NOT EXISTS mindmaps (id TEXT PRIMARY KEY, title TEXT NOT NULL, root TEXT NOT NULL, " +
          "created_at TEXT NOT NULL, updated_at TEXT NOT NULL);",
      ),
      exec(
        "CREATE TABLE IF NOT EXISTS exercise_records (id TEXT PRIMARY KEY, title TEXT NOT NULL, " +
          "subject TEXT DEFAULT '', topic TEXT DEFAULT '', difficulty TEXT DEFAULT 'medium', " +
          "question_type TEXT NOT NULL, questions TEXT NOT NULL, score INTEGER DEFAULT 0, " +
          "correct_count INTEGER DEFAULT 0, total_count INTEGER DEFAULT 0, created_at TEXT NOT NULL, " +
          "completed_at TEXT);",
      ),
      exec(
        "CREATE TABLE IF NOT EXISTS knowledge_nodes (id TEXT PRIMARY KEY, label TEXT NOT NULL, " +
          "subject TEXT DEFAULT '', category TEXT DEFAULT 'topic', mastery INTEGER DEFAULT 0, " +
          "description TEXT DEFAULT '', x REAL, y REAL);",
      ),
      exec(
        "CREATE TABLE IF NOT EXISTS knowledge_edges (id TEXT PRIMARY KEY, source TEXT NOT NULL, " +
          "target TEXT NOT NULL, label TEXT DEFAULT '', relation TEXT DEFAULT 'related', " +
          "FOREIGN KEY (source) REFERENCES knowledge_nodes(id) ON DELETE CASCADE, " +
          "FOREIGN KEY (target) REFERENCES knowledge_nodes(id) ON DELETE CASCADE);",
      ),
      exec(
        "CREATE TABLE IF NOT EXISTS draw_tabs (id TEXT PRIMARY KEY, title TEXT NOT NULL, " +
          "engine TEXT DEFAULT 'geogebra', app_type TEXT DEFAULT 'graphing', session_id TEXT DEFAULT '', " +
          "commands TEXT DEFAULT '[]', style_ops TEXT DEFAULT '[]', script TEXT DEFAULT '{}', " +
          "omni_diagram TEXT, closed INTEGER DEFAULT 0, created_at INTEGER NOT NULL);",
      ),
      exec(
        "CREATE TABLE IF NOT EXISTS weak_points (id TEXT PRIMARY KEY, knowledge_node_id TEXT NOT NULL, " +
          "sub_task_id TEXT DEFAULT '', status TEXT DEFAULT 'observed', wrong_count INTEGER DEFAULT 0, " +
          "correct_streak INTEGER DEFAULT 0, last_practiced TEXT NOT NULL, created_at TEXT NOT NULL);",
      ),
      exec(
        "CREATE TABLE IF NOT EXISTS todos (id TEXT PRIMARY KEY, text TEXT NOT NULL, done INTEGER DEFAULT 0, " +
          "created_at TEXT NOT NULL, updated_at TEXT NOT NULL);",
      ),
      exec(
        "CREATE TABLE IF NOT EXISTS ui_prefs (key TEXT PRIMARY KEY, value TEXT NOT NULL, " +
          "updated_at TEXT NOT NULL);",
      ),
    ],
  ],
  [
    6,
    [
      // Files of older versions may hold several rows for one knowledge
      // point; they become one before the index makes the point unique: the
      // row practised last (the later written one of two practised at the
      // same time) takes the wrong answers of all of them and the earliest
      // creation time, and the others go. Only that row of each point is
      // changed, so the sums read the rows as they were.
      exec(
        "UPDATE weak_points SET " +
          `wrong_count = (SELECT COALESCE(SUM(w.wrong_count), 0) FROM weak_points w WHERE ${SAME_POINT}), ` +
          `created_at = (SELECT MIN(w.created_at) FROM weak_points w WHERE ${SAME_POINT}) ` +
          `WHERE rowid = ${KEPT_ROW} AND (SELECT COUNT(*) FROM weak_points w WHERE ${SAME_POINT}) > 1;`,
      ),
      exec(`DELETE FROM weak_points WHERE rowid <> ${KEPT_ROW};`),
      exec("CREATE UNIQUE INDEX IF NOT EXISTS idx_weak_points_knid ON weak_points(knowledge_node_id);"),
    ],
  ],
  [
    7,
    // The indexes the reads by owner and by time need, so that no read or
    // cascading delete scans a table that grows with years of use.
    INDEXES.map(([name, table, columns]) => exec(`CREATE INDEX IF NOT EXISTS ${name} ON ${table}(${columns});`)),
  ],
  [
    8,
    // A count per data table of the rows written or deleted, kept by
    // triggers, so that a sync push reads only the tables that changed since
    // the last one; `stamp` is the push's own mark of the counts it saw.
    [
      exec("CREATE TABLE IF NOT EXISTS sync_marks (tbl TEXT PRIMARY KEY, changes INTEGER NOT NULL DEFAULT 0, stamp TEXT NOT NULL DEFAULT '');"),
      ...MARKED_TABLES.flatMap(markedTable),
    ],
  ],
]);

// The highest version in the list; export and sync metadata carry it.
export const SCHEMA_VERSION = 8;
