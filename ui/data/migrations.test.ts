import { afterAll, afterEach, beforeAll, describe, expect, it, onTestFinished, vi } from "vitest";
import { BridgeError } from "../bridge";
import { startBridgeServer, type BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "./database";
import { applyVersion, runMigrations, SCHEMA_VERSION } from "./migrations";
import { INDEXES, markTriggerNames, MIGRATIONS } from "./schema";
import { TABLES } from "./tables";
import { freshDatabase, migrateTo, recording, watchStatements, writeBeside } from "./testing/databases";

// The tables as they must stand at the current version. A column reads
// "name TYPE[ PK][ NOT NULL][ DEFAULT expr]", a foreign key
// "column -> table(column) ON DELETE action".
const CATALOGUE: Record<string, { columns: string[]; foreignKeys?: string[] }> = {
  migrations: { columns: ["version INTEGER PK", "applied_at TEXT NOT NULL"] },
  sync_marks: { columns: ["tbl TEXT PK", "changes INTEGER NOT NULL DEFAULT 0", "stamp TEXT NOT NULL DEFAULT ''"] },
  settings: { columns: ["key TEXT PK", "value TEXT NOT NULL"] },
  models: {
    columns: [
      "id TEXT PK",
      "name TEXT NOT NULL",
      "model_name TEXT NOT NULL",
      "base_url TEXT NOT NULL",
      "api_key_encoded TEXT DEFAULT ''",
      "enabled INTEGER DEFAULT 1",
      "connection_status TEXT DEFAULT 'untested'",
      "context_window INTEGER DEFAULT 8000",
      "provider_kind TEXT DEFAULT 'openai'",
    ],
  },
  sessions: {
    columns: [
      "id TEXT PK",
      "title TEXT DEFAULT ''",
      "model TEXT DEFAULT ''",
      "created_at INTEGER NOT NULL",
      "updated_at INTEGER NOT NULL",
    ],
  },
  messages: {
    columns: [
      "id TEXT PK",
      "session_id TEXT NOT NULL",
      "role TEXT NOT NULL",
      "content TEXT DEFAULT ''",
      "model TEXT",
      "timestamp INTEGER NOT NULL",
      "feedback TEXT DEFAULT NULL",
      "tool_calls TEXT DEFAULT NULL",
      "draw_tab_ids TEXT DEFAULT NULL",
    ],
    foreignKeys: ["session_id -> sessions(id) ON DELETE CASCADE"],
  },
  tasks: {
    columns: [
      "id TEXT PK",
      "title TEXT NOT NULL",
      "description TEXT DEFAULT ''",
      "category TEXT DEFAULT ''",
      "priority TEXT DEFAULT 'medium'",
      "status TEXT DEFAULT 'pending'",
      "due_date TEXT DEFAULT ''",
      "progress INTEGER DEFAULT 0",
      "sort_order INTEGER DEFAULT 0",
      "created_at TEXT NOT NULL",
      "updated_at TEXT NOT NULL",
      "task_type TEXT DEFAULT 'quick'",
      "planning_status TEXT DEFAULT 'none'",
      "archived_at TEXT DEFAULT ''",
    ],
  },
  subtasks: {
    columns: [
      "id TEXT PK",
      "task_id TEXT NOT NULL",
      "title TEXT NOT NULL",
      "done INTEGER DEFAULT 0",
      "sort_order INTEGER DEFAULT 0",
      "source TEXT DEFAULT 'manual'",
      "estimated_duration INTEGER DEFAULT 0",
    ],
    foreignKeys: ["task_id -> tasks(id) ON DELETE CASCADE"],
  },
  task_dependencies: {
    columns: [
      "id TEXT PK",
      "task_id TEXT NOT NULL",
      "subtask_id TEXT NOT NULL",
      "depends_on_subtask_id TEXT NOT NULL",
      "skip_reason TEXT DEFAULT ''",
      "created_at TEXT NOT NULL",
    ],
    foreignKeys: [
      "task_id -> tasks(id) ON DELETE CASCADE",
      "subtask_id -> subtasks(id) ON DELETE CASCADE",
      "depends_on_subtask_id -> subtasks(id) ON DELETE CASCADE",
    ],
  },
  task_plans: {
    columns: [
      "id TEXT PK",
      "task_id TEXT NOT NULL",
      "subtask_id TEXT",
      "level INTEGER DEFAULT 1",
      "phase_type TEXT DEFAULT 'custom'",
      "title TEXT NOT NULL",
      "description TEXT DEFAULT ''",
      "sort_order INTEGER DEFAULT 0",
      "status TEXT DEFAULT 'pending'",
      "estimated_duration INTEGER DEFAULT 0",
      "created_at TEXT NOT NULL",
      "updated_at TEXT NOT NULL",
    ],
    foreignKeys: ["task_id -> tasks(id) ON DELETE CASCADE"],
  },
  notes: {
    columns: [
      "id TEXT PK",
      "title TEXT NOT NULL",
      "content TEXT DEFAULT ''",
      "tags TEXT DEFAULT '[]'",
      "subject TEXT DEFAULT ''",
      "pinned INTEGER DEFAULT 0",
      "created_at TEXT NOT NULL",
      "updated_at TEXT NOT NULL",
    ],
  },
  note_versions: {
    columns: ["id TEXT PK", "note_id TEXT NOT NULL", "content TEXT NOT NULL", "saved_at TEXT NOT NULL", "label TEXT DEFAULT ''"],
    foreignKeys: ["note_id -> notes(id) ON DELETE CASCADE"],
  },
  mindmaps: {
    columns: ["id TEXT PK", "title TEXT NOT NULL", "root TEXT NOT NULL", "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL"],
  },
  exercise_records: {
    columns: [
      "id TEXT PK",
      "title TEXT NOT NULL",
      "subject TEXT DEFAULT ''",
      "topic TEXT DEFAULT ''",
      "difficulty TEXT DEFAULT 'medium'",
      "question_type TEXT NOT NULL",
      "questions TEXT NOT NULL",
      "score INTEGER DEFAULT 0",
      "correct_count INTEGER DEFAULT 0",
      "total_count INTEGER DEFAULT 0",
      "created_at TEXT NOT NULL",
      "completed_at TEXT",
    ],
  },
  knowledge_nodes: {
    columns: [
      "id TEXT PK",
      "label TEXT NOT NULL",
      "subject TEXT DEFAULT ''",
      "category TEXT DEFAULT 'topic'",
      "mastery INTEGER DEFAULT 0",
      "description TEXT DEFAULT ''",
      "x REAL",
      "y REAL",
    ],
  },
  knowledge_edges: {
    columns: ["id TEXT PK", "source TEXT NOT NULL", "target TEXT NOT NULL", "label TEXT DEFAULT ''", "relation TEXT DEFAULT 'related'"],
    foreignKeys: ["source -> knowledge_nodes(id) ON DELETE CASCADE", "target -> knowledge_nodes(id) ON DELETE CASCADE"],
  },
  draw_tabs: {
    columns: [
      "id TEXT PK",
      "title TEXT NOT NULL",
      "engine TEXT DEFAULT 'geogebra'",
      "app_type TEXT DEFAULT 'graphing'",
      "session_id TEXT DEFAULT ''",
      "commands TEXT DEFAULT '[]'",
      "style_ops TEXT DEFAULT '[]'",
      "script TEXT DEFAULT '{}'",
      "omni_diagram TEXT",
      "closed INTEGER DEFAULT 0",
      "created_at INTEGER NOT NULL",
    ],
  },
  weak_points: {
    columns: [
      "id TEXT PK",
      "knowledge_node_id TEXT NOT NULL",
      "sub_task_id TEXT DEFAULT ''",
      "status TEXT DEFAULT 'observed'",
      "wrong_count INTEGER DEFAULT 0",
      "correct_streak INTEGER DEFAULT 0",
      "last_practiced TEXT NOT NULL",
      "created_at TEXT NOT NULL",
    ],
  },
  todos: {
    columns: ["id TEXT PK", "text TEXT NOT NULL", "done INTEGER DEFAULT 0", "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL"],
  },
  ui_prefs: { columns: ["key TEXT PK", "value TEXT NOT NULL", "updated_at TEXT NOT NULL"] },
};

interface ColumnInfo {
  name: string;
  type: string;
  notnull: number;
  dflt_value: string | null;
  pk: number;
}

interface ForeignKeyInfo {
  table: string;
  from: string;
  to: string;
  on_delete: string;
}

async function describeColumns(db: Database, table: string): Promise<string[]> {
  const rows = await db.select<ColumnInfo>(`PRAGMA table_info(${table})`);
  return rows.map(
    (c) =>
      `${c.name} ${c.type}${c.pk ? " PK" : ""}${c.notnull ? " NOT NULL" : ""}` +
      (c.dflt_value === null ? "" : ` DEFAULT ${c.dflt_value}`),
  );
}

async function describeForeignKeys(db: Database, table: string): Promise<string[]> {
  const rows = await db.select<ForeignKeyInfo>(`PRAGMA foreign_key_list(${table})`);
  return rows.map((k) => `${k.from} -> ${k.table}(${k.to}) ON DELETE ${k.on_delete}`).sort();
}

async function version(db: Database): Promise<number | null> {
  const rows = await db.select<{ v: number | null }>("SELECT MAX(version) AS v FROM migrations");
  return rows[0].v;
}

let server: BridgeServer;

beforeAll(async () => {
  server = await startBridgeServer();
});

afterAll(async () => {
  await server.stop();
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe("the migration list", () => {
  it("holds the 96 statements of versions 1 to 8, the highest being SCHEMA_VERSION", () => {
    const counts = [...MIGRATIONS].map(([v, steps]) => [v, steps.filter((s) => s.kind === "exec").length, steps.filter((s) => s.kind === "alter").length]);
    expect(counts).toEqual([
      [1, 5, 0],
      [2, 2, 0],
      [3, 2, 5],
      [4, 0, 2],
      [5, 10, 0],
      [6, 3, 0],
      [7, 11, 0],
      [8, 1 + 4 * 18, 0],
    ]);
    expect(Math.max(...MIGRATIONS.keys())).toBe(SCHEMA_VERSION);
  });

  it("keeps the statements whose text is fixed word for word", () => {
    const sql = (version: number, index: number) => MIGRATIONS.get(version)?.[index];
    expect(sql(1, 0)).toEqual({
      kind: "exec",
      sql: "CREATE TABLE IF NOT EXISTS migrations (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL);",
    });
    expect(sql(1, 1)).toEqual({
      kind: "exec",
      sql: "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);",
    });
    expect(sql(3, 0)).toEqual({
      kind: "alter",
      table: "tasks",
      column: "task_type",
      sql: "ALTER TABLE tasks ADD COLUMN task_type TEXT DEFAULT 'quick';",
    });
    expect(sql(6, 2)).toEqual({
      kind: "exec",
      sql: "CREATE UNIQUE INDEX IF NOT EXISTS idx_weak_points_knid ON weak_points(knowledge_node_id);",
    });
    for (const steps of MIGRATIONS.values()) {
      for (const step of steps) {
        if (step.kind === "alter") expect(step.sql).toMatch(new RegExp(`^ALTER TABLE ${step.table} ADD COLUMN ${step.column} `));
        else expect(step.sql).toMatch(/^(CREATE (TABLE|UNIQUE INDEX|INDEX|TRIGGER) IF NOT EXISTS |UPDATE weak_points |DELETE FROM weak_points |INSERT OR IGNORE INTO sync_marks )/);
      }
    }
  });
});

describe("runMigrations on a new file", () => {
  let db: Database;
  beforeAll(async () => {
    db = await freshDatabase(server, "new");
    await runMigrations(db);
  });

  it("ends at SCHEMA_VERSION with one row in migrations per version, each with its applied time", async () => {
    const rows = await db.select<{ version: number; applied_at: string }>("SELECT * FROM migrations ORDER BY version");
    expect(rows.map((r) => r.version)).toEqual(Array.from({ length: SCHEMA_VERSION }, (_, i) => i + 1));
    for (const row of rows) expect(row.applied_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    const times = rows.map((r) => Date.parse(r.applied_at));
    expect(times).toEqual([...times].sort((a, b) => a - b));
  });

  it("has exactly the 19 tables and the change marks, the unique index and the indexes of the reads", async () => {
    const tables = await db.select<{ name: string }>(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
    );
    expect(tables.map((t) => t.name)).toEqual(Object.keys(CATALOGUE).sort());
    expect(tables).toHaveLength(20);
    const indexes = await db.select<{ name: string; tbl_name: string; sql: string }>(
      "SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name",
    );
    expect(indexes).toEqual(
      [
        {
          name: "idx_weak_points_knid",
          tbl_name: "weak_points",
          sql: "CREATE UNIQUE INDEX idx_weak_points_knid ON weak_points(knowledge_node_id)",
        },
        ...INDEXES.map(([name, table, columns]) => ({ name, tbl_name: table, sql: `CREATE INDEX ${name} ON ${table}(${columns})` })),
      ].sort((a, b) => a.name.localeCompare(b.name)),
    );
  });

  it.each(Object.entries(CATALOGUE))("table %s has its columns and foreign keys", async (table, expected) => {
    expect(await describeColumns(db, table)).toEqual(expected.columns);
    expect(await describeForeignKeys(db, table)).toEqual([...(expected.foreignKeys ?? [])].sort());
  });
});

describe("a first start beside another program that writes to the file", () => {
  it("completes every version: the other program's write between two steps waits instead", async () => {
    const db = await freshDatabase(server, "beside");
    const written: boolean[] = [];
    // Version 3 reads the columns of tasks, then changes the table.
    const stop = watchStatements(db.path, (statement) => {
      if (statement.sql.startsWith("ALTER TABLE tasks ADD COLUMN task_type"))
        written.push(writeBeside(db, "CREATE TABLE beside (x)").written);
    });
    onTestFinished(stop);

    await runMigrations(db);

    expect(written).toEqual([false]);
    expect(await version(db)).toBe(SCHEMA_VERSION);
  });
});

describe("runMigrations on older files", () => {
  it("brings a version-2 file's rows the new columns with their defaults", async () => {
    const db = await freshDatabase(server, "v2");
    await migrateTo(db, 2);
    const now = new Date().toISOString();
    await db.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ($1, $2, $3, $3)", ["t1", "旧任务", now]);
    await db.execute("INSERT INTO subtasks (id, task_id, title) VALUES ($1, $2, $3)", ["s1", "t1", "旧子任务"]);

    await runMigrations(db);

    expect(await version(db)).toBe(SCHEMA_VERSION);
    expect(await db.select("SELECT title, task_type, planning_status, archived_at FROM tasks")).toEqual([
      { title: "旧任务", task_type: "quick", planning_status: "none", archived_at: "" },
    ]);
    expect(await db.select("SELECT title, source, estimated_duration FROM subtasks")).toEqual([
      { title: "旧子任务", source: "manual", estimated_duration: 0 },
    ]);
  });

  it("completes version 3 when an interrupted run left tasks.task_type behind", async () => {
    const db = await freshDatabase(server, "v3");
    await migrateTo(db, 2);
    await db.execute("ALTER TABLE tasks ADD COLUMN task_type TEXT DEFAULT 'quick';");

    await runMigrations(db);

    expect(await version(db)).toBe(SCHEMA_VERSION);
    expect(await describeColumns(db, "tasks")).toEqual(CATALOGUE.tasks.columns);
  });

  it("runs nothing but the two reads on a file at the current version", async () => {
    const db = await freshDatabase(server, "current");
    await runMigrations(db);
    const spy = recording(db);

    await runMigrations(spy.db);

    spy.stop();
    expect(spy.calls).toEqual([
      { kind: "select", sql: "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'migrations'", values: [] },
      { kind: "select", sql: "SELECT MAX(version) as version FROM migrations", values: [] },
    ]);
  });
});

describe("version 7: the indexes of the reads by owner and by time", () => {
  // Each read (or the lookup a cascading delete makes) and the index its plan must use.
  const READS: [sql: string, index: string][] = [
    ["SELECT * FROM subtasks ORDER BY task_id, sort_order", "idx_subtasks_task"],
    ["SELECT * FROM subtasks WHERE task_id = $1 ORDER BY sort_order", "idx_subtasks_task"],
    ["SELECT MAX(sort_order) as m FROM subtasks WHERE task_id = $1", "idx_subtasks_task"],
    ["SELECT * FROM task_dependencies WHERE task_id = $1 ORDER BY created_at", "idx_task_dependencies_task"],
    ["SELECT id FROM task_dependencies WHERE subtask_id = $1", "idx_task_dependencies_subtask"],
    ["SELECT id FROM task_dependencies WHERE depends_on_subtask_id = $1", "idx_task_dependencies_depends_on"],
    ["SELECT * FROM task_plans WHERE task_id = $1 ORDER BY level, sort_order", "idx_task_plans_task"],
    ["DELETE FROM task_plans WHERE subtask_id = $1", "idx_task_plans_subtask"],
    ["SELECT * FROM messages WHERE session_id = $1 ORDER BY timestamp ASC", "idx_messages_session"],
    ["SELECT id, note_id, saved_at, label FROM note_versions WHERE note_id = $1 ORDER BY saved_at DESC", "idx_note_versions_note"],
    ["SELECT id, note_id, saved_at, label FROM note_versions ORDER BY note_id DESC, saved_at DESC", "idx_note_versions_note"],
    ["SELECT * FROM exercise_records ORDER BY created_at DESC", "idx_exercise_records_created"],
    ["SELECT id FROM knowledge_edges WHERE source = $1", "idx_knowledge_edges_source"],
    ["SELECT id FROM knowledge_edges WHERE target = $1", "idx_knowledge_edges_target"],
  ];
  let db: Database;
  beforeAll(async () => {
    db = await freshDatabase(server, "v6-data");
    await migrateTo(db, 6);
    const now = new Date().toISOString();
    await db.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t1', '旧任务', $1, $1)", [now]);
    await db.execute("INSERT INTO subtasks (id, task_id, title) VALUES ('s1', 't1', '旧子任务')");
    await runMigrations(db);
  });

  it("brings a version-6 file to the current version with its rows as they were", async () => {
    expect(await version(db)).toBe(SCHEMA_VERSION);
    expect(await db.select("SELECT s.title AS subtask, t.title AS task FROM subtasks s JOIN tasks t ON t.id = s.task_id")).toEqual([
      { subtask: "旧子任务", task: "旧任务" },
    ]);
  });

  it.each(READS)("%s reads through %s, without scanning the table or sorting it", async (sql, index) => {
    const values = (sql.match(/\$\d+/g) ?? []).map(() => "x");
    const plan = (await db.select<{ detail: string }>(`EXPLAIN QUERY PLAN ${sql}`, values)).map((step) => step.detail);
    expect(plan.join(" | ")).toMatch(new RegExp(`USING (COVERING )?INDEX ${index}\\b`));
    expect(plan.join(" | ")).not.toMatch(/TEMP B-TREE/);
  });
});

describe("version 8: the change marks of the data tables", () => {
  let db: Database;
  const counts = async () =>
    Object.fromEntries((await db.select<{ tbl: string; changes: number }>("SELECT tbl, changes FROM sync_marks")).map((row) => [row.tbl, row.changes]));
  beforeAll(async () => {
    db = await freshDatabase(server, "v7-data");
    await migrateTo(db, 7);
    const now = new Date().toISOString();
    await db.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t0', '旧任务', $1, $1)", [now]);
    await runMigrations(db);
  });

  it("marks every synced table, starting at nothing counted, with its three triggers", async () => {
    expect(await version(db)).toBe(SCHEMA_VERSION);
    const synced = TABLES.filter((table) => table.synced).map((table) => table.name);
    expect(await counts()).toEqual(Object.fromEntries(synced.map((table) => [table, 0])));
    const triggers = await db.select<{ name: string; tbl_name: string }>("SELECT name, tbl_name FROM sqlite_master WHERE type = 'trigger' ORDER BY name");
    expect(triggers).toEqual(synced.flatMap((table) => markTriggerNames(table).map((name) => ({ name, tbl_name: table }))).sort((a, b) => a.name.localeCompare(b.name)));
  });

  it.each([
    ["an insert", "INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t1', 'a', 'c', 'u')", { tasks: 1 }],
    ["an update", "UPDATE tasks SET title = 'b' WHERE id = 't1'", { tasks: 1 }],
    ["an update of no row", "UPDATE tasks SET title = 'b' WHERE id = 'none'", {}],
    ["a replace", "INSERT OR REPLACE INTO tasks (id, title, created_at, updated_at) VALUES ('t1', 'c', 'c', 'u')", { tasks: 1 }],
    ["an upsert", "INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t1', 'd', 'c', 'u') ON CONFLICT(id) DO UPDATE SET title = excluded.title", { tasks: 1 }],
    ["a child's insert", "INSERT INTO subtasks (id, task_id, title) VALUES ('s1', 't1', 'x'), ('s2', 't1', 'y')", { subtasks: 2 }],
    ["a cascading delete", "DELETE FROM tasks WHERE id = 't1'", { tasks: 1, subtasks: 2 }],
    ["a delete of the whole table", "DELETE FROM tasks", { tasks: 1 }],
    ["a settings write", "INSERT INTO settings (key, value) VALUES ('darkMode', 'true')", { settings: 1 }],
  ])("counts %s on the tables it writes", async (_case, sql, added) => {
    const before = await counts();
    await db.execute(sql);
    const after = await counts();
    expect(Object.fromEntries(Object.entries(after).filter(([table, n]) => n !== before[table]).map(([table, n]) => [table, n - before[table]]))).toEqual(added);
  });
});

describe("version 6 on a file with several rows for one knowledge point", () => {
  it("merges them into the row practised last, with the wrong answers summed and the earliest creation time", async () => {
    const db = await freshDatabase(server, "dup");
    await migrateTo(db, 5);
    const rows = [
      ["w1", "二次函数", "s1", "observed", 2, 0, "2026-01-01T00:00:00.000Z", "2025-12-01T00:00:00.000Z"],
      ["w2", "二次函数", "s2", "reviewing", 3, 2, "2026-02-01T00:00:00.000Z", "2025-12-15T00:00:00.000Z"],
      ["w3", "二次函数", "s3", "observed", 1, 0, "2026-01-15T00:00:00.000Z", "2025-11-20T00:00:00.000Z"],
      ["w4", "判别式", "s4", "mastered", 5, 4, "2026-01-10T00:00:00.000Z", "2025-10-01T00:00:00.000Z"],
    ];
    for (const row of rows) {
      await db.execute(
        "INSERT INTO weak_points (id, knowledge_node_id, sub_task_id, status, wrong_count, correct_streak, last_practiced, created_at) " +
          "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
        row,
      );
    }

    await runMigrations(db);

    expect(await version(db)).toBe(SCHEMA_VERSION);
    const columns = "id, knowledge_node_id, sub_task_id, status, wrong_count, correct_streak, last_practiced, created_at";
    expect((await db.select(`SELECT ${columns} FROM weak_points ORDER BY id`)).map((row) => Object.values(row))).toEqual([
      ["w2", "二次函数", "s2", "reviewing", 6, 2, "2026-02-01T00:00:00.000Z", "2025-11-20T00:00:00.000Z"],
      rows[3],
    ]);
    // A weak-point write keyed by its knowledge point works.
    await db.execute(
      "INSERT INTO weak_points (id, knowledge_node_id, last_practiced, created_at) VALUES ('w5', '二次函数', 'x', 'x') " +
        "ON CONFLICT(knowledge_node_id) DO UPDATE SET wrong_count = wrong_count + 1",
    );
    expect(await db.select("SELECT id, wrong_count FROM weak_points WHERE knowledge_node_id = '二次函数'")).toEqual([{ id: "w2", wrong_count: 7 }]);
  });
});

describe("a version that fails", () => {
  it("stops at the failed version and keeps the ones before it", async () => {
    const db = await freshDatabase(server, "stop");
    await migrateTo(db, 2);
    // Without subtasks, version 3 fails at its fourth step, after its
    // additions to tasks.
    await db.execute("DROP TABLE subtasks");
    vi.spyOn(console, "warn").mockImplementation(() => {});

    await expect(runMigrations(db)).rejects.toThrow("no such table: subtasks");

    expect(await version(db)).toBe(2);
    // Version 3's column additions to tasks were rolled back with it.
    expect(await describeColumns(db, "tasks")).toEqual(CATALOGUE.tasks.columns.slice(0, 11));
    expect(await db.select("SELECT name FROM sqlite_master WHERE name = 'messages'")).toHaveLength(1);
  });

  it("refuses an alter step on a table name outside the pattern, and says when the rollback fails", async () => {
    const real = await freshDatabase(server, "bad-name");
    await migrateTo(real, 1);
    const stop = watchStatements(real.path, (statement) => (statement.sql === "ROLLBACK" ? new Error("rollback refused") : undefined));
    onTestFinished(stop);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const steps = [
      { kind: "exec", sql: "CREATE TABLE kept_only_on_success (x)" },
      { kind: "alter", table: "tasks; DROP TABLE settings", column: "x", sql: "ALTER TABLE tasks ADD COLUMN x" },
    ] as const;

    const failure = await applyVersion(real, 2, steps).catch((error: unknown) => error);

    expect((failure as Error).message).toBe("[migrations] invalid table name: tasks; DROP TABLE settings");
    expect(warn.mock.calls).toEqual([
      ["[migrations] migration version", 2, "failed:", failure],
      ["[migrations] rollback failed for version", 2, ":", new BridgeError("failed", "rollback refused", "plugin:sql|execute")],
    ]);
    expect(await real.select("SELECT name FROM sqlite_master WHERE name IN ('kept_only_on_success', 'settings')")).toEqual([
      { name: "settings" },
    ]);
    expect(await version(real)).toBe(1);
  });
});
