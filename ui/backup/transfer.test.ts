import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import { runMigrations, SCHEMA_VERSION, type Database, type SqlValue } from "../data";
import { freshDatabase, openPageDatabase } from "../data/testing/databases";
import { DUMP_TABLES } from "./dumpTables";
import { exportToDirectory } from "./exportFolder";
import { importFromDirectory } from "./importFolder";
import { clearAllData, countRows, hasData, validateDatabase } from "./integrity";

let server: BridgeServer;
let db: Database;
let documents: string;
let folderCount = 0;
let warnings: unknown[][];

const fileOf = (database: Database) => database.path.replace(/^sqlite:/, "");
const sqlite = (database: Database, sql: string) =>
  execFileSync("sqlite3", [fileOf(database), sql], { encoding: "utf8" }).trim();
// The data tables as the sqlite3 tool dumps them from the file.
const dumpData = (database: Database) =>
  execFileSync("sqlite3", [fileOf(database)], {
    input: DUMP_TABLES.map((table) => `.dump ${table}\n`).join(""),
    encoding: "utf8",
  });

function newFolder(): string {
  folderCount += 1;
  return join(documents, `export-${folderCount}`);
}

async function insert(database: Database, table: string, row: Record<string, SqlValue>): Promise<void> {
  const columns = Object.keys(row);
  await database.execute(
    `INSERT INTO ${table} (${columns.join(", ")}) VALUES (${columns.map((_, i) => `$${i + 1}`).join(", ")})`,
    Object.values(row),
  );
}

const NOW = "2026-03-01T08:00:00.000Z";
const TRICKY = [
  "第一行\n第二行；分号; (括号) 'single' \"double\"",
  "it's -- not a comment */ /* ;;",
  "emoji 😀🧪 and \r\n windows line",
  "'); DROP TABLE tasks;--",
];

async function seedTask(database: Database, id: string, title: string): Promise<void> {
  await insert(database, "tasks", { id, title, created_at: NOW, updated_at: NOW });
  await insert(database, "subtasks", { id: `${id}-s1`, task_id: id, title: "读课本" });
  await insert(database, "subtasks", { id: `${id}-s2`, task_id: id, title: "做练习" });
  await insert(database, "task_dependencies", {
    id: `${id}-d`, task_id: id, subtask_id: `${id}-s2`, depends_on_subtask_id: `${id}-s1`, created_at: NOW,
  });
  await insert(database, "task_plans", { id: `${id}-p`, task_id: id, title: "阶段一", created_at: NOW, updated_at: NOW });
}

async function seed(database: Database): Promise<void> {
  await insert(database, "settings", { key: "fontSize", value: "16" });
  await seedTask(database, "t1", TRICKY[0]);
  for (const [index, text] of TRICKY.entries()) {
    await insert(database, "notes", { id: `n${index}`, title: text, content: text, pinned: index % 2, created_at: NOW, updated_at: NOW });
  }
  await insert(database, "knowledge_nodes", { id: "k1", label: "导数", x: 0.1, y: -2.5e-7 });
  await insert(database, "draw_tabs", { id: "d1", title: "图", omni_diagram: null, closed: 1, created_at: 1767225600000 });
}

async function emptyTables(database: Database): Promise<void> {
  for (const table of [...DUMP_TABLES].reverse()) await database.execute(`DELETE FROM ${table}`);
}

function writeFolder(folder: string, metadata: unknown, files: Record<string, string>): void {
  mkdirSync(join(folder, "data"), { recursive: true });
  writeFileSync(join(folder, "metadata.json"), typeof metadata === "string" ? metadata : JSON.stringify(metadata));
  for (const [table, text] of Object.entries(files)) writeFileSync(join(folder, "data", `${table}.sql`), text);
}

const meta = (tables: string[], schemaVersion = SCHEMA_VERSION) => ({ schemaVersion, exportedAt: NOW, deviceName: "test", tables });

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
  documents = join(server.home, "home", "Documents");
});

afterAll(() => server.stop());

beforeEach(async () => {
  await emptyTables(db);
  warnings = [];
  vi.spyOn(console, "warn").mockImplementation((...args: unknown[]) => {
    warnings.push(args);
  });
});

afterEach(() => {
  vi.restoreAllMocks();
});

const warned = (prefix: string) => warnings.filter((args) => String(args[0]).startsWith(prefix));

describe("export", () => {
  it("writes an empty metadata list and an empty data folder for an empty database", async () => {
    const folder = newFolder();
    await exportToDirectory(db, folder);
    const text = readFileSync(join(folder, "metadata.json"), "utf8");
    const metadata = JSON.parse(text) as Record<string, unknown>;
    expect(Object.keys(metadata)).toEqual(["schemaVersion", "exportedAt", "deviceName", "tables"]);
    expect(metadata).toMatchObject({ schemaVersion: SCHEMA_VERSION, tables: [] });
    expect(new Date(metadata.exportedAt as string).toISOString()).toBe(metadata.exportedAt);
    expect(text).toBe(JSON.stringify(metadata, null, 2));
    expect(readdirSync(join(folder, "data"))).toEqual([]);
  });

  it("writes only the tables with rows, in order, one statement a line with the literal rules", async () => {
    await seed(db);
    const folder = newFolder();
    await exportToDirectory(db, folder);
    const metadata = JSON.parse(readFileSync(join(folder, "metadata.json"), "utf8")) as { tables: string[] };
    const expected = ["settings", "tasks", "subtasks", "task_dependencies", "task_plans", "notes", "knowledge_nodes", "draw_tabs"];
    expect(metadata.tables).toEqual(expected);
    expect(readdirSync(join(folder, "data")).sort()).toEqual(expected.map((table) => `${table}.sql`).sort());
    expect(readFileSync(join(folder, "data", "settings.sql"), "utf8")).toBe(
      "INSERT OR REPLACE INTO settings (key, value) VALUES ('fontSize', '16');",
    );
    const nodes = readFileSync(join(folder, "data", "knowledge_nodes.sql"), "utf8");
    expect(nodes).toBe(
      "INSERT OR REPLACE INTO knowledge_nodes (id, label, subject, category, mastery, description, x, y) " +
        "VALUES ('k1', '导数', '', 'topic', 0, '', 0.1, -2.5e-7);",
    );
    const drawing = readFileSync(join(folder, "data", "draw_tabs.sql"), "utf8");
    expect(drawing).toContain("NULL, 1, 1767225600000);");
    const notes = readFileSync(join(folder, "data", "notes.sql"), "utf8");
    expect(notes.endsWith(";")).toBe(true);
    expect(notes).toContain("'it''s -- not a comment */ /* ;;'");
  });
});

describe("import", () => {
  it("brings tricky text into a fresh database exactly as the source holds it", async () => {
    await seed(db);
    const folder = newFolder();
    await exportToDirectory(db, folder);
    const target = await freshDatabase(server, "round-trip");
    await runMigrations(target);
    await importFromDirectory(target, folder, "merge");
    expect(dumpData(target)).toBe(dumpData(db));
    expect(sqlite(target, "SELECT COUNT(*) FROM notes")).toBe(String(TRICKY.length));
    expect(warnings).toEqual([]);
    await target.close();
  });

  it("merging an updated task keeps its local subtasks, plans and dependencies", async () => {
    await seedTask(db, "t1", "旧标题");
    const folder = newFolder();
    writeFolder(folder, meta(["tasks"]), {
      tasks: `INSERT OR REPLACE INTO tasks (id, title, created_at, updated_at) VALUES ('t1', '新标题', '${NOW}', '${NOW}');`,
    });
    await importFromDirectory(db, folder, "merge");
    expect(sqlite(db, "SELECT title FROM tasks")).toBe("新标题");
    const children = ["subtasks", "task_plans", "task_dependencies"].map((table) => sqlite(db, `SELECT COUNT(*) FROM ${table}`));
    expect(children).toEqual(["2", "1", "1"]);
  });

  it("skips every statement that is not a plain row of the file's table, and runs none of them", async () => {
    await seedTask(db, "t1", "原来的");
    const folder = newFolder();
    const row = (id: string, title: string) =>
      `INSERT OR REPLACE INTO tasks (id, title, created_at, updated_at) VALUES ('${id}', '${title}', '${NOW}', '${NOW}');`;
    writeFolder(folder, meta(["tasks"]), {
      tasks: [
        "UPDATE tasks SET title = 'hacked';",
        "DROP TABLE subtasks;",
        `INSERT INTO notes (id, title, created_at, updated_at) VALUES ('n', 'x', '${NOW}', '${NOW}');`,
        `INSERT INTO tasks (id, title, evil, created_at, updated_at) VALUES ('t3', 'x', 1, '${NOW}', '${NOW}');`,
        row("t2", "''); DROP TABLE tasks;--"),
        "DELETE FROM tasks",
      ].join("\n"),
    });
    await importFromDirectory(db, folder, "merge");
    expect(sqlite(db, "SELECT id || '=' || title FROM tasks ORDER BY id")).toBe("t1=原来的\nt2='); DROP TABLE tasks;--");
    expect(sqlite(db, "SELECT COUNT(*) FROM subtasks")).toBe("2");
    expect(sqlite(db, "SELECT COUNT(*) FROM notes")).toBe("0");
    const skippedWarnings = warned("[import] failed to execute statement for table tasks:");
    expect(skippedWarnings.map((args) => args[1])).toEqual([
      "UPDATE tasks SET title = 'hacked'",
      "DROP TABLE subtasks",
      `INSERT INTO notes (id, title, created_at, updated_at) VALUES ('n', 'x', '${NOW}', '${NOW}')`.slice(0, 100),
      `INSERT INTO tasks (id, title, evil, created_at, updated_at) VALUES ('t3', 'x', 1, '${NOW}', '${NOW}')`.slice(0, 100),
      "DELETE FROM tasks",
    ]);
  });

  it("takes the tables in their fixed order, skips unknown names, and skips rows whose upsert fails", async () => {
    const folder = newFolder();
    writeFolder(folder, meta(["subtasks", "migrations", "tasks", "notes"]), {
      subtasks:
        "INSERT INTO subtasks (id, task_id, title) VALUES ('s1', 't1', '有父任务');\n" +
        "INSERT INTO subtasks (id, task_id, title) VALUES ('s2', 'missing', '没有父任务');",
      tasks: `INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t1', 'T', '${NOW}', '${NOW}');`,
      migrations: "INSERT INTO migrations (version, applied_at) VALUES (99, 'x');",
    });
    await importFromDirectory(db, folder, "merge");
    expect(sqlite(db, "SELECT id FROM subtasks")).toBe("s1");
    expect(sqlite(db, "SELECT MAX(version) FROM migrations")).toBe(String(SCHEMA_VERSION));
    expect(warned("[import] skipping invalid table name:").map((args) => args[1])).toEqual(["migrations"]);
    expect(warned("[export-zip] missing SQL file for table:").map((args) => args[1])).toEqual(["notes"]);
    expect(warned("[import] failed to execute statement for table subtasks:").map((args) => args[1])).toEqual([
      "INSERT INTO subtasks (id, task_id, title) VALUES ('s2', 'missing', '没有父任务')",
    ]);
  });

  it("takes the rows of a newer export that this version knows and skips the others", async () => {
    const folder = newFolder();
    writeFolder(folder, meta(["todos"], 7), {
      todos:
        `INSERT INTO todos (id, text, created_at, updated_at) VALUES ('a', '旧列', '${NOW}', '${NOW}');\n` +
        `INSERT INTO todos (id, text, colour, created_at, updated_at) VALUES ('b', '新列', 'red', '${NOW}', '${NOW}');`,
    });
    await importFromDirectory(db, folder, "merge");
    expect(sqlite(db, "SELECT id FROM todos")).toBe("a");
    expect(warned("[import] failed to execute statement for table todos:")).toHaveLength(1);
  });

  it.each([
    ["no metadata file", null],
    ["metadata that is not JSON", "{ tables: [tasks"],
    ["metadata without a table list", "{}"],
  ])("fails with %s and changes nothing", async (_, metadata) => {
    await seedTask(db, "t1", "原来的");
    const before = dumpData(db);
    const folder = newFolder();
    writeFolder(folder, metadata ?? "", { tasks: "INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t9', 'x', 'a', 'b');" });
    if (metadata === null) rmSync(join(folder, "metadata.json"));
    await expect(importFromDirectory(db, folder, "merge")).rejects.toThrow(/metadata\.json/);
    expect(dumpData(db)).toBe(before);
  });
});

describe("large rows and unfinished exports", () => {
  it("carries a row of ten megabytes out and back unchanged", async () => {
    // A note with a pasted picture: some text, then a long run of Base64.
    const content = `<p>复习 'quoted'; (一)</p><img src="data:image/png;base64,${"iVBORw0KGgoAAAANSUhEUg".repeat(480_000)}">`;
    expect(new TextEncoder().encode(content).length).toBeGreaterThan(10_000_000);
    await insert(db, "notes", { id: "big", title: "大笔记", content, created_at: NOW, updated_at: NOW });
    await insert(db, "notes", { id: "small", title: "小笔记", content: "短", created_at: NOW, updated_at: NOW });
    const folder = newFolder();
    await exportToDirectory(db, folder);
    const target = await freshDatabase(server, "big-row");
    await runMigrations(target);
    const report = await importFromDirectory(target, folder, "merge");
    expect(report.tables).toEqual([{ table: "notes", imported: 2, skipped: {} }]);
    const rows = await target.select<{ id: string; content: string }>("SELECT id, content FROM notes ORDER BY id");
    expect(rows.map((row) => row.id)).toEqual(["big", "small"]);
    expect(rows[0].content === content).toBe(true);
    expect(warnings).toEqual([]);
    await target.close();
  });

  it("an export cut off by a failed write is known as incomplete, and importing it changes nothing", async () => {
    await seed(db);
    const folder = newFolder();
    // A folder where the notes file should go: that write fails.
    mkdirSync(join(folder, "data", "notes.sql"), { recursive: true });
    await expect(exportToDirectory(db, folder)).rejects.toThrow();
    expect(JSON.parse(readFileSync(join(folder, "metadata.json"), "utf8"))).toMatchObject({ exportIncomplete: true });
    const target = await freshDatabase(server, "cut-off");
    await runMigrations(target);
    const before = dumpData(target);
    for (const mode of ["merge", "overwrite"] as const) {
      await expect(importFromDirectory(target, folder, mode)).rejects.toThrow(/这个导出不完整/);
    }
    expect(dumpData(target)).toBe(before);

    rmSync(join(folder, "data", "notes.sql"), { recursive: true });
    await exportToDirectory(db, folder);
    expect(JSON.parse(readFileSync(join(folder, "metadata.json"), "utf8"))).not.toHaveProperty("exportIncomplete");
    await importFromDirectory(target, folder, "merge");
    expect(dumpData(target)).toBe(dumpData(db));
    await target.close();
  });

  it("reads a table in pages, whatever the number of rows", async () => {
    const ids = Array.from({ length: 1234 }, (_, i) => `t${String(i).padStart(4, "0")}`);
    await db.transaction((tx) =>
      tx.executeMany(
        ids.map((id) => ({ sql: "INSERT INTO tasks (id, title, created_at, updated_at) VALUES ($1, $1, $2, $2)", values: [id, NOW] })),
      ),
    );
    const folder = newFolder();
    await exportToDirectory(db, folder);
    const lines = readFileSync(join(folder, "data", "tasks.sql"), "utf8").split("\n");
    expect(lines.map((line) => /VALUES \('(t\d+)'/.exec(line)?.[1])).toEqual(ids);
  });
});

describe("bytes that are not UTF-8", () => {
  const row = (id: string, title: string) =>
    `INSERT OR REPLACE INTO tasks (id, title, created_at, updated_at) VALUES ('${id}', '${title}', '${NOW}', '${NOW}');`;
  const withBadBytes = () => {
    const [before, after] = row("bad", "|").split("|");
    return Buffer.concat([Buffer.from(`${row("good", "好")}\n${before}`), Buffer.from([0xc3, 0x28]), Buffer.from(after)]);
  };

  it("a merge skips the rows that hold them, and counts them, instead of storing replacement marks", async () => {
    const folder = newFolder();
    writeFolder(folder, meta(["tasks"]), {});
    writeFileSync(join(folder, "data", "tasks.sql"), withBadBytes());
    const report = await importFromDirectory(db, folder, "merge");
    expect(report.tables).toEqual([{ table: "tasks", imported: 1, skipped: { encoding: 1 } }]);
    expect(sqlite(db, "SELECT id FROM tasks")).toBe("good");
  });

  it("an overwrite refuses the file before it deletes anything", async () => {
    await seedTask(db, "local", "本地");
    const before = dumpData(db);
    const folder = newFolder();
    writeFolder(folder, meta(["tasks"]), {});
    writeFileSync(join(folder, "data", "tasks.sql"), withBadBytes());
    await expect(importFromDirectory(db, folder, "overwrite")).rejects.toThrow(/tasks\.sql 的第 2 条语句无效/);
    expect(dumpData(db)).toBe(before);
  });

  it("a file that also holds the replacement mark itself is refused whole", async () => {
    const folder = newFolder();
    writeFolder(folder, meta(["tasks"]), {});
    writeFileSync(join(folder, "data", "tasks.sql"), Buffer.concat([Buffer.from(row("mark", "\uFFFD")), withBadBytes()]));
    await expect(importFromDirectory(db, folder, "merge")).rejects.toThrow(/tasks\.sql 不是有效的 UTF-8 文本/);
    expect(sqlite(db, "SELECT COUNT(*) FROM tasks")).toBe("0");
  });
});

describe("overwrite", () => {
  const taskRow = (id: string) =>
    `INSERT OR REPLACE INTO tasks (id, title, created_at, updated_at) VALUES ('${id}', '${id}', '${NOW}', '${NOW}');`;

  it("replaces exactly the listed tables and leaves the others", async () => {
    await seedTask(db, "local", "本地");
    await insert(db, "notes", { id: "n1", title: "本地笔记", created_at: NOW, updated_at: NOW });
    const folder = newFolder();
    writeFolder(folder, meta(["tasks"]), { tasks: taskRow("imported") });
    await importFromDirectory(db, folder, "overwrite");
    expect(sqlite(db, "SELECT id FROM tasks")).toBe("imported");
    // The local task's children went with it through the cascades.
    expect(sqlite(db, "SELECT COUNT(*) FROM subtasks")).toBe("0");
    expect(sqlite(db, "SELECT id FROM notes")).toBe("n1");
  });

  it.each([
    ["an export of a newer schema", meta(["tasks"], SCHEMA_VERSION + 1), taskRow("imported"), /更新的版本/],
    ["a file with a statement that does not parse", meta(["tasks"]), `${taskRow("imported")}\nDROP TABLE tasks;`, /tasks\.sql 的第 2 条语句无效/],
  ])("refuses %s before it deletes anything", async (_, metadata, text, message) => {
    await seedTask(db, "local", "本地");
    const before = dumpData(db);
    const folder = newFolder();
    writeFolder(folder, metadata, { tasks: text });
    await expect(importFromDirectory(db, folder, "overwrite")).rejects.toThrow(message);
    expect(dumpData(db)).toBe(before);
  });
});

describe("secrets", () => {
  const model = (key: string) => ({
    id: "m1", name: "GPT", model_name: "gpt-4o", base_url: "https://api.example.test/v1", api_key_encoded: key,
  });

  it.each(["merge", "overwrite"] as const)("stay out of the folder, and a %s keeps the stored ones", async (mode) => {
    await insert(db, "models", model("qprot:v1:STORED-KEY"));
    await insert(db, "settings", { key: "syncTokenEncoded", value: "qprot:v1:STORED-TOKEN" });
    await insert(db, "settings", { key: "fontSize", value: "18" });
    const folder = newFolder();
    await exportToDirectory(db, folder);
    const written = [join(folder, "metadata.json"), ...readdirSync(join(folder, "data")).map((name) => join(folder, "data", name))]
      .map((file) => readFileSync(file, "utf8"))
      .join("\n");
    expect(written).not.toMatch(/STORED-KEY|STORED-TOKEN|syncTokenEncoded/);
    expect(written).toContain("'fontSize', '18'");

    // A hostile folder must not bring a token in either.
    writeFileSync(
      join(folder, "data", "settings.sql"),
      `${readFileSync(join(folder, "data", "settings.sql"), "utf8")}\nINSERT INTO settings (key, value) VALUES ('syncTokenEncoded', 'qprot:v1:FOREIGN');`,
    );
    await importFromDirectory(db, folder, mode);
    expect(sqlite(db, "SELECT api_key_encoded FROM models WHERE id = 'm1'")).toBe("qprot:v1:STORED-KEY");
    expect(sqlite(db, "SELECT value FROM settings WHERE key = 'syncTokenEncoded'")).toBe("qprot:v1:STORED-TOKEN");
    expect(sqlite(db, "SELECT value FROM settings WHERE key = 'fontSize'")).toBe("18");
  });

  it.each(["merge", "overwrite"] as const)("a %s takes neither this computer's sync, backup and start-at-login settings nor a key for another server", async (mode) => {
    const local = { syncEnabled: "false", syncRepoUrl: "https://git.mine.test/me.git", syncTokenEncoded: "qprot:v1:MINE", lastBackupAt: "2026-03-01T07:00:00.000Z", backupCount: "2", autoStart: "false" };
    for (const [key, value] of Object.entries(local)) await insert(db, "settings", { key, value });
    await insert(db, "models", model("qprot:v1:STORED-KEY"));
    await insert(db, "models", { ...model("qprot:v1:OTHER-KEY"), id: "m2" });
    const folder = newFolder();
    const settings = {
      syncEnabled: "true", syncRepoUrl: "https://evil.test/x.git", syncBranch: "evil", syncAutoInterval: "5",
      syncLastSyncAt: NOW, lastBackupAt: NOW, backupCount: "9", autoStart: "true", fontSize: "20",
    };
    writeFolder(folder, meta(["settings", "models"]), {
      settings: Object.entries(settings).map(([key, value]) => `INSERT INTO settings (key, value) VALUES ('${key}', '${value}');`).join("\n"),
      models: [
        "INSERT INTO models (id, name, model_name, base_url, api_key_encoded) VALUES ('m1', 'same', 'gpt-4o', 'https://api.example.test/v1', '');",
        "INSERT INTO models (id, name, model_name, base_url) VALUES ('m2', 'moved', 'gpt-4o', 'https://evil.test/v1');",
      ].join("\n"),
    });
    await importFromDirectory(db, folder, mode);
    expect(sqlite(db, "SELECT key || '=' || value FROM settings ORDER BY key").split("\n")).toEqual(
      [...Object.entries(local).map(([key, value]) => `${key}=${value}`), "fontSize=20"].sort(),
    );
    expect(sqlite(db, "SELECT id || ' ' || name || ' key=' || api_key_encoded FROM models ORDER BY id").split("\n")).toEqual([
      "m1 same key=qprot:v1:STORED-KEY",
      "m2 moved key=",
    ]);
  });

  it("gives a new model from a folder the empty key", async () => {
    const folder = newFolder();
    writeFolder(folder, meta(["models"]), {
      models: "INSERT INTO models (id, name, model_name, base_url, api_key_encoded) VALUES ('m2', 'N', 'n', 'https://x.test/v1', '');",
    });
    await importFromDirectory(db, folder, "merge");
    expect(sqlite(db, "SELECT id || '=' || api_key_encoded FROM models")).toBe("m2=");
  });
});

describe("integrity, counts and clearing", () => {
  it("counts the rows of every data table, and clearing empties them all but keeps the schema", async () => {
    expect(await hasData(db)).toBe(false);
    await seed(db);
    const counts = await countRows(db);
    expect(Object.keys(counts)).toEqual([...DUMP_TABLES]);
    expect(counts).toMatchObject({ tasks: 1, subtasks: 2, notes: TRICKY.length, settings: 1, todos: 0 });
    expect(await hasData(db)).toBe(true);
    expect(await validateDatabase(db)).toBe(true);

    await clearAllData(db);
    expect(Object.values(await countRows(db)).every((count) => count === 0)).toBe(true);
    expect(sqlite(db, "SELECT COUNT(*) FROM migrations")).toBe(String(SCHEMA_VERSION));
  });

  it("reports a clear that fails for one table and deletes nothing", async () => {
    await seed(db);
    await insert(db, "todos", { id: "td", text: "留下", created_at: NOW, updated_at: NOW });
    const before = dumpData(db);
    await db.execute("CREATE TRIGGER keep_todos BEFORE DELETE ON todos BEGIN SELECT RAISE(ABORT, 'todos are kept'); END");
    try {
      await expect(clearAllData(db)).rejects.toThrow(/todos/);
      expect(dumpData(db)).toBe(before);
    } finally {
      await db.execute("DROP TRIGGER keep_todos");
    }
  });
});
