// Two computers (two databases, two working copies) syncing through a real
// git server on loopback: `git http-backend` behind HTTPS with Basic
// authentication, checked with the real git program. Each sync makes several
// HTTPS round trips through the bridge, so the tests that sync many times get
// a longer limit.
import "./testing/browserStorage";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { currentTransport, setTransport } from "../bridge/transport";
import { runMigrations, SCHEMA_VERSION, type Database } from "../data";
import { freshDatabase, openPageDatabase, recording, watchStatements } from "../data/testing/databases";
import { encodeKey } from "../data/keyCodec";
import { startGitServer, type GitServer } from "../../tests/fixtures/gitServer.mjs";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import { syncPull, syncPush, testGitConnection, type SyncConfig, type SyncSite } from "./syncEngine";
import { SYNC_TABLES } from "./syncTables";
import { workingCopy } from "./workingCopy";

// Every test here runs several syncs, each with several round trips.
vi.setConfig({ testTimeout: 120_000 });

const TOKEN = "tok-3f9a1c5e7b";
let git: GitServer;
let bridge: BridgeServer;
let tokenEncoded: string;
let repoCount = 0;

beforeAll(async () => {
  git = await startGitServer(TOKEN);
  ({ server: bridge } = await openPageDatabase());
  tokenEncoded = await encodeKey(TOKEN);
}, 60_000);

afterAll(async () => {
  await bridge?.stop();
  await git?.stop();
});

beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});

interface Device {
  config: SyncConfig;
  site: SyncSite;
  db: Database;
}

async function device(repo: string, name: string, token = tokenEncoded): Promise<Device> {
  const db = await freshDatabase(bridge, name);
  await runMigrations(db);
  const config = { repoUrl: git.url(repo), tokenEncoded: token, branch: "main", deviceName: name, autoIntervalMin: 0 };
  return { config, db, site: { db, copy: workingCopy(`sync-test-${repo}-${name}`) } };
}

function newRepo(): string {
  repoCount += 1;
  const name = `repo${repoCount}`;
  git.createRepo(name);
  return name;
}

const push = (d: Device) => syncPush(d.config, d.site);
const pull = (d: Device, strategy?: Parameters<typeof syncPull>[1]) => syncPull(d.config, strategy, d.site);

async function addTask(db: Database, id: string, title: string, updatedAt = "2025-01-01T00:00:00.000Z"): Promise<void> {
  await db.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ($1, $2, $3, $4)", [id, title, "2025-01-01T00:00:00.000Z", updatedAt]);
}

async function addSubtask(db: Database, id: string, taskId: string, title: string): Promise<void> {
  await db.execute("INSERT INTO subtasks (id, task_id, title) VALUES ($1, $2, $3)", [id, taskId, title]);
}

async function column(db: Database, sql: string): Promise<unknown[]> {
  const rows = await db.select<Record<string, unknown>>(sql);
  return rows.map((row) => Object.values(row)[0]);
}

function clone(repo: string): string {
  const dir = mkdtempSync(join(tmpdir(), "quenlow-clone-"));
  execFileSync("git", ["clone", "--quiet", git.repoPath(repo), dir]);
  return dir;
}

// Another computer's push, made with the real git program.
function pushWithGit(repo: string, change: (dir: string) => void): void {
  const dir = clone(repo);
  change(dir);
  const who = ["-c", "user.name=other", "-c", "user.email=other@example.invalid"];
  execFileSync("git", [...who, "commit", "--quiet", "-am", "other computer"], { cwd: dir });
  execFileSync("git", ["push", "--quiet", "origin", "main"], { cwd: dir });
  rmSync(dir, { recursive: true, force: true });
}

describe("a push", () => {
  it("writes every table into an empty repository in the file format, without keys or the token", async () => {
    const repo = newRepo();
    const a = await device(repo, "pc-a");
    await addTask(a.db, "t1", "Read 'Hamlet'; act 1");
    await addSubtask(a.db, "s1", "t1", "scene (1)");
    await a.db.execute(
      "INSERT INTO models (id, name, model_name, base_url, api_key_encoded) VALUES ('m1', 'M', 'gpt', 'https://api.example.com', 'qlsec1:secret-key')",
    );
    await a.db.execute(
      "INSERT INTO settings (key, value) VALUES ('darkMode', 'true'), ('syncTokenEncoded', $1), ('syncRepoUrl', 'x'), ('activeModelId', 'm1'), ('backupCount', '3')",
      [tokenEncoded],
    );

    const result = await push(a);
    expect(result).toMatchObject({ success: true, message: "推送成功" });

    const dir = clone(repo);
    const files = readdirSync(join(dir, "data")).sort();
    expect(files).toEqual([...SYNC_TABLES.map((table) => `${table.name}.sql`), "metadata.json"].sort());
    const metadata = readFileSync(join(dir, "data/metadata.json"), "utf8");
    expect(metadata).toBe(
      JSON.stringify({ schemaVersion: SCHEMA_VERSION, deviceName: "pc-a", exportedAt: result.timestamp, tables: SYNC_TABLES.map((t) => t.name) }, null, 2),
    );
    expect(Object.keys(JSON.parse(metadata) as object)).toEqual(["schemaVersion", "deviceName", "exportedAt", "tables"]);
    expect(readFileSync(join(dir, "data/subtasks.sql"), "utf8")).toBe(
      "INSERT OR REPLACE INTO subtasks (id, task_id, title, done, sort_order, source, estimated_duration) VALUES ('s1', 't1', 'scene (1)', 0, 0, 'manual', 0);",
    );
    expect(readFileSync(join(dir, "data/tasks.sql"), "utf8")).toContain("VALUES ('t1', 'Read ''Hamlet''; act 1', ");
    expect(readFileSync(join(dir, "data/notes.sql"), "utf8")).toBe("");
    expect(readFileSync(join(dir, "data/settings.sql"), "utf8")).toBe("INSERT OR REPLACE INTO settings (key, value) VALUES ('darkMode', 'true');");
    expect(readFileSync(join(dir, "data/models.sql"), "utf8")).toContain("'https://api.example.com', '', 1,");

    const log = execFileSync("git", ["log", "-p", "--format=%an <%ae> %s"], { cwd: dir, encoding: "utf8" });
    expect(log).toContain(`pc-a <pc-a@devices.quenlow.invalid> sync: pc-a ${result.timestamp}`);
    for (const secret of [TOKEN, tokenEncoded, "secret-key"]) expect(log).not.toContain(secret);
    rmSync(dir, { recursive: true, force: true });
  });

  it.each([
    ["a wrong token", async () => encodeKey("wrong-token"), (repo: string) => git.url(repo), /^推送失败: .*401/],
    ["credentials in the address", async () => tokenEncoded, (repo: string) => git.url(repo).replace("https://", "https://me:pw@"), /^推送失败: 仓库地址不能包含用户名或密码/],
    ["a plain http address", async () => tokenEncoded, (repo: string) => git.url(repo).replace("https://", "http://"), /^推送失败: 仓库地址必须以 https:\/\/ 开头/],
  ])("with %s fails with a message that does not hold the token", async (_case, token, url, expected) => {
    const repo = newRepo();
    const a = await device(repo, "pc-a", await token());
    a.config.repoUrl = url(repo);
    await addTask(a.db, "t1", "x");
    const result = await push(a);
    expect(result.success).toBe(false);
    expect(result.message).toMatch(expected);
    expect(result.message).not.toContain("wrong-token");
    expect(result.message).not.toContain(TOKEN);
    expect(await testGitConnection(a.config)).toBe("failed");
  });
});

it("stamps a run that waited for the one before it with its own start", async () => {
  const a = await device(newRepo(), "pc-a");
  let firstEnded = "";
  const first = push(a).then((result) => {
    firstEnded = new Date().toISOString();
    return result;
  });
  const second = await push(a);
  expect((await first).success && second.success).toBe(true);
  expect(second.timestamp >= firstEnded).toBe(true);
});

describe("two computers", () => {
  it("keep each other's rows and their own unpushed changes", async () => {
    const repo = newRepo();
    const a = await device(repo, "pc-a");
    const b = await device(repo, "pc-b");
    expect(await testGitConnection(a.config)).toBe("empty");
    await addTask(a.db, "ta", "from A");
    await addSubtask(a.db, "sa", "ta", "A's step");
    await a.db.execute("INSERT INTO settings (key, value) VALUES ('darkMode', 'true')");
    expect((await push(a)).success).toBe(true);
    expect(await testGitConnection(b.config)).toBe("connected");

    // B has never synced: its first push keeps A's rows and adds its own.
    await addTask(b.db, "tb", "from B");
    expect((await push(b)).success).toBe(true);
    expect(await column(b.db, "SELECT id FROM tasks ORDER BY id")).toEqual(["ta", "tb"]);
    expect(await column(b.db, "SELECT value FROM settings WHERE key = 'darkMode'")).toEqual(["true"]);
    expect((await pull(a)).success).toBe(true);
    expect(await column(a.db, "SELECT id FROM tasks ORDER BY id")).toEqual(["ta", "tb"]);

    // B changes a subtask and adds one, not pushed; A renames its task and pushes.
    await b.db.execute("UPDATE subtasks SET title = 'B edited' WHERE id = 'sa'");
    await addSubtask(b.db, "sb", "ta", "B's step");
    await a.db.execute("UPDATE tasks SET title = 'renamed by A', updated_at = '2025-02-01T00:00:00.000Z' WHERE id = 'ta'");
    expect((await push(a)).success).toBe(true);
    expect((await pull(b)).success).toBe(true);
    expect(await column(b.db, "SELECT title FROM tasks WHERE id = 'ta'")).toEqual(["renamed by A"]);
    expect(await column(b.db, "SELECT title FROM subtasks ORDER BY id")).toEqual(["B edited", "B's step"]);

    // A deletes a task; the deletion reaches B, its subtasks with it.
    await a.db.execute("DELETE FROM tasks WHERE id = 'tb'");
    expect((await push(a)).success).toBe(true);
    expect((await pull(b)).success).toBe(true);
    expect(await column(b.db, "SELECT id FROM tasks")).toEqual(["ta"]);

    // B's changes, pushed now, reach A.
    expect((await push(b)).success).toBe(true);
    expect((await pull(a)).success).toBe(true);
    expect(await column(a.db, "SELECT title FROM subtasks ORDER BY id")).toEqual(["B edited", "B's step"]);
  }, 240_000);

  it("recover when a push is rejected because the remote moved on meanwhile", async () => {
    const repo = newRepo();
    const a = await device(repo, "pc-a");
    await addTask(a.db, "ta", "from A");
    expect((await push(a)).success).toBe(true);
    await addTask(a.db, "ta2", "second from A");

    // Just before A's pack goes out, another computer pushes a new task.
    const inner = currentTransport();
    if (!inner) throw new Error("no transport");
    let raced = false;
    setTransport((request) => {
      const config = (request.args as { clientConfig?: { url?: string; method?: string } }).clientConfig;
      if (!raced && config?.method === "POST" && config.url?.endsWith("/git-receive-pack")) {
        raced = true;
        pushWithGit(repo, (dir) => {
          const file = join(dir, "data/tasks.sql");
          const line = readFileSync(file, "utf8").replace("'ta', 'from A'", "'tc', 'from C'");
          writeFileSync(file, `${readFileSync(file, "utf8")}\n${line}`);
        });
      }
      return inner(request);
    });
    try {
      const result = await push(a);
      expect(result).toMatchObject({ success: true });
    } finally {
      setTransport(inner);
    }
    expect(raced).toBe(true);
    expect(await column(a.db, "SELECT id FROM tasks ORDER BY id")).toEqual(["ta", "ta2", "tc"]);
    const dir = clone(repo);
    const tasks = readFileSync(join(dir, "data/tasks.sql"), "utf8");
    expect(["'ta'", "'ta2'", "'tc'"].every((id) => tasks.includes(`VALUES (${id}`))).toBe(true);
    rmSync(dir, { recursive: true, force: true });
    // Later syncs of either kind go on working.
    expect((await pull(a)).success).toBe(true);
    expect((await push(a)).success).toBe(true);
  });
});

describe("a row added under a parent that the other computer deleted", () => {
  // Both computers start with tasks t1 and t2. One adds a subtask (and a
  // dependency on it) under t1, the other deletes t1; A pushes its change,
  // then B syncs first with a pull or a push, and both go on syncing.
  const addChildren = async (db: Database) => {
    await addSubtask(db, "s1", "t1", "under t1");
    await db.execute("INSERT INTO task_dependencies (id, task_id, subtask_id, depends_on_subtask_id, created_at) VALUES ('d1', 't1', 's1', 's1', 'c')");
    await addSubtask(db, "s2", "t2", "under t2");
  };
  const deleteParent = (db: Database) => db.execute("DELETE FROM tasks WHERE id = 't1'");
  it.each([
    { case: "the remote child, the parent deleted here", changeA: addChildren, changeB: deleteParent, first: "pull" },
    { case: "the remote child, the parent deleted here", changeA: addChildren, changeB: deleteParent, first: "push" },
    { case: "a local child, the parent deleted remotely", changeA: deleteParent, changeB: addChildren, first: "pull" },
  ] as const)("$case (B's first sync: $first) is dropped and later syncs work", async ({ changeA, changeB, first }) => {
    const repo = newRepo();
    const a = await device(repo, "pc-a");
    const b = await device(repo, "pc-b");
    await addTask(a.db, "t1", "shared");
    await addTask(a.db, "t2", "kept");
    expect((await push(a)).success).toBe(true);
    expect((await pull(b)).success).toBe(true);
    await changeA(a.db);
    await changeB(b.db);
    expect((await push(a)).success).toBe(true);

    expect(await (first === "pull" ? pull : push)(b)).toMatchObject({ success: true });
    // B's next push does not carry the child of a parent deleted on one side.
    expect((await push(b)).success).toBe(true);
    const pushed = clone(repo);
    expect(readFileSync(join(pushed, "data/subtasks.sql"), "utf8")).not.toContain("'s1'");
    rmSync(pushed, { recursive: true, force: true });
    for (const d of [b, a]) {
      expect((await push(d)).success).toBe(true);
      expect((await pull(d)).success).toBe(true);
      expect(await column(d.db, "SELECT id FROM tasks")).toEqual(["t2"]);
      expect(await column(d.db, "SELECT id FROM subtasks")).toEqual(["s2"]);
      expect(await column(d.db, "SELECT COUNT(*) FROM task_dependencies")).toEqual([0]);
    }
    const dir = clone(repo);
    expect(readFileSync(join(dir, "data/subtasks.sql"), "utf8")).toMatch(/^INSERT OR REPLACE INTO subtasks \(.*\) VALUES \('s2', 't2', 'under t2'.*\);$/);
    expect(readFileSync(join(dir, "data/task_dependencies.sql"), "utf8")).toBe("");
    rmSync(dir, { recursive: true, force: true });
    expect((await push(b)).success).toBe(true);
    expect((await pull(a)).success).toBe(true);
  }, 240_000);
});

describe("a child without its parent", () => {
  // One round: each computer pushes, the other pulls.
  async function rounds(count: number, a: Device, b: Device): Promise<void> {
    for (let round = 0; round < count; round++) {
      for (const [from, to] of [[a, b], [b, a]]) {
        expect((await push(from)).success).toBe(true);
        expect((await pull(to)).success).toBe(true);
      }
    }
  }

  // Two computers that both hold task t1 through the repository.
  async function twoInStep(): Promise<{ repo: string; a: Device; b: Device }> {
    const repo = newRepo();
    const a = await device(repo, "pc-a");
    const b = await device(repo, "pc-b");
    await addTask(a.db, "t1", "first");
    expect((await push(a)).success).toBe(true);
    expect((await pull(b)).success).toBe(true);
    return { repo, a, b };
  }

  it("saved while a push reads the tables reaches the repository with its parent, and both computers keep them", async () => {
    const { repo, a, b } = await twoInStep();

    // The page saves a task and its subtask just as the push starts reading
    // the tables (with the marks of what changed since its last push).
    const saved: Promise<unknown>[] = [];
    const stop = watchStatements(a.db.path, ({ sql }) => {
      if (saved.length > 0 || !sql.includes("FROM sync_marks")) return;
      saved.push(addTask(a.db, "t2", "saved mid-push"), addSubtask(a.db, "s2", "t2", "its step"));
    });
    try {
      expect((await push(a)).success).toBe(true);
    } finally {
      stop();
    }
    await Promise.all(saved);
    expect(saved).toHaveLength(2);

    const dir = clone(repo);
    // The push read every table before the two rows were written.
    const pushed = ["tasks", "subtasks"].map((table) => readFileSync(join(dir, `data/${table}.sql`), "utf8").includes("'t2'"));
    rmSync(dir, { recursive: true, force: true });
    expect(pushed).toEqual([false, false]);

    await rounds(2, a, b);
    for (const d of [a, b]) {
      expect(await column(d.db, "SELECT id FROM tasks ORDER BY id")).toEqual(["t1", "t2"]);
      expect(await column(d.db, "SELECT id FROM subtasks")).toEqual(["s2"]);
    }
  }, 240_000);

  it("from another computer's commit is taken once a later commit brings its parent", async () => {
    const { repo, b } = await twoInStep();

    pushWithGit(repo, (dir) => {
      writeFileSync(join(dir, "data/subtasks.sql"), "INSERT OR REPLACE INTO subtasks (id, task_id, title) VALUES ('s9', 't9', 'early child');");
    });
    expect((await pull(b)).success).toBe(true);
    expect(await column(b.db, "SELECT COUNT(*) FROM subtasks")).toEqual([0]);
    // This computer's pushes carry the child on instead of deleting it.
    for (let round = 0; round < 2; round++) {
      expect((await push(b)).success).toBe(true);
      const dir = clone(repo);
      expect(readFileSync(join(dir, "data/subtasks.sql"), "utf8")).toContain("VALUES ('s9', 't9', 'early child'");
      rmSync(dir, { recursive: true, force: true });
    }

    pushWithGit(repo, (dir) => {
      const file = join(dir, "data/tasks.sql");
      const line = "INSERT OR REPLACE INTO tasks (id, title, created_at, updated_at) VALUES ('t9', 'late parent', 'c', 'u');";
      writeFileSync(file, `${readFileSync(file, "utf8")}\n${line}`);
    });
    expect((await pull(b)).success).toBe(true);
    expect(await column(b.db, "SELECT id FROM tasks ORDER BY id")).toEqual(["t1", "t9"]);
    expect(await column(b.db, "SELECT id FROM subtasks")).toEqual(["s9"]);
  });
});

describe("a pull", () => {
  it("of a newer schema stops and leaves the database untouched", async () => {
    const repo = newRepo();
    const a = await device(repo, "pc-a");
    await addTask(a.db, "ta", "from A");
    expect((await push(a)).success).toBe(true);
    pushWithGit(repo, (dir) => {
      const file = join(dir, "data/metadata.json");
      writeFileSync(file, readFileSync(file, "utf8").replace(`"schemaVersion": ${SCHEMA_VERSION}`, `"schemaVersion": ${SCHEMA_VERSION + 1}`));
      writeFileSync(join(dir, "data/tasks.sql"), "INSERT OR REPLACE INTO tasks (id, title, created_at, updated_at) VALUES ('tn', 'new', 'x', 'y');");
    });
    const b = await device(repo, "pc-b");
    const result = await pull(b);
    expect(result).toMatchObject({ success: false, message: `远程数据版本 (v${SCHEMA_VERSION + 1}) 高于本地 (v${SCHEMA_VERSION})，请先更新应用` });
    expect(await column(b.db, "SELECT COUNT(*) FROM tasks")).toEqual([0]);
    expect((await pull(a)).success).toBe(false);
    expect(await column(a.db, "SELECT id FROM tasks")).toEqual(["ta"]);
    // Nor does "local-overwrite" write this version's tables over it.
    expect(await pull(a, "local-overwrite")).toMatchObject({ success: false, message: `拉取失败: 远程数据版本 (v${SCHEMA_VERSION + 1}) 高于本地 (v${SCHEMA_VERSION})，请先更新应用` });
    const dir = clone(repo);
    expect(readFileSync(join(dir, "data/tasks.sql"), "utf8")).toContain("'tn'");
    rmSync(dir, { recursive: true, force: true });
  });

  it("keeps local keys for the same server, keeps this computer's settings, and leaves a table with bad statements alone", async () => {
    const repo = newRepo();
    const a = await device(repo, "pc-a");
    const b = await device(repo, "pc-b");
    for (const d of [a, b]) {
      await d.db.execute(
        "INSERT INTO models (id, name, model_name, base_url, api_key_encoded) VALUES ('m1', 'M', 'gpt', 'https://api.example.com', $1), ('m2', 'N', 'gpt', 'https://one.example.com', $1)",
        [`key-of-${d.config.deviceName}`],
      );
      await d.db.execute("INSERT INTO settings (key, value) VALUES ('activeModelId', $1), ('syncBranch', 'main')", [d.config.deviceName]);
    }
    await a.db.execute("UPDATE models SET name = 'renamed' WHERE id = 'm1'");
    await a.db.execute("UPDATE models SET base_url = 'https://elsewhere.example.com' WHERE id = 'm2'");
    expect((await push(a)).success).toBe(true);
    pushWithGit(repo, (dir) => {
      const file = join(dir, "data/tasks.sql");
      writeFileSync(
        file,
        "INSERT INTO tasks (id, title, secret) VALUES ('t0', 'x', 'y');\nUPDATE tasks SET title = 'x';\n" +
          "INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t1', 'ok');\n" +
          "INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t2', 'fine', 'c', 'u');",
      );
    });
    // The tasks file holds statements that cannot be read: that table alone is left as it is.
    expect(await pull(b, "remote-overwrite")).toMatchObject({
      success: false,
      message: expect.stringContaining("远程仓库中的 data/tasks.sql（第 1 条语句） 无法读取") as unknown,
    });
    const models = await b.db.select<{ id: string; name: string; api_key_encoded: string }>("SELECT id, name, api_key_encoded FROM models ORDER BY id");
    expect(models).toEqual([
      { id: "m1", name: "renamed", api_key_encoded: "key-of-pc-b" },
      { id: "m2", name: "N", api_key_encoded: "" },
    ]);
    expect(await column(b.db, "SELECT value FROM settings WHERE key = 'activeModelId'")).toEqual(["pc-b"]);
    expect(await column(b.db, "SELECT id FROM tasks")).toEqual([]);
  });

  it.each([
    ["remote-overwrite", ["ta"], ["ta"]],
    ["local-overwrite", ["tb"], ["tb"]],
    ["merge", ["ta", "tb"], ["ta"]],
  ] as const)("with %s does what its dialog promises", async (strategy, localAfter, remoteAfter) => {
    const repo = newRepo();
    const a = await device(repo, "pc-a");
    await addTask(a.db, "ta", "from A");
    expect((await push(a)).success).toBe(true);
    const b = await device(repo, "pc-b");
    await addTask(b.db, "tb", "from B");
    expect((await pull(b, strategy)).success).toBe(true);
    expect(await column(b.db, "SELECT id FROM tasks ORDER BY id")).toEqual(localAfter);
    const dir = clone(repo);
    const tasks = readFileSync(join(dir, "data/tasks.sql"), "utf8");
    expect(["ta", "tb"].filter((id) => tasks.includes(`VALUES ('${id}'`))).toEqual(remoteAfter);
    rmSync(dir, { recursive: true, force: true });
  });
});

describe("the configured branch", () => {
  // Plain `git init --bare` names "master" as the server's HEAD; the branch
  // the student configured is what is fetched and pushed.
  it.each([
    { head: "master", branch: "main" },
    { head: "main", branch: "notes" },
    { head: "trunk", branch: "master" },
  ])("works with an empty repository whose HEAD names $head when syncing $branch", async ({ head, branch }) => {
    repoCount += 1;
    const repo = `repo${repoCount}`;
    git.createRepo(repo, head);
    const a = await device(repo, "pc-a");
    const b = await device(repo, "pc-b");
    for (const d of [a, b]) d.config.branch = branch;
    expect(await testGitConnection(a.config)).toBe("empty");
    await addTask(a.db, "ta", "from A");
    expect(await push(a)).toMatchObject({ success: true, message: expect.stringMatching(/^(推送|拉取)成功$/) as unknown });
    expect(await pull(a)).toMatchObject({ success: true, message: expect.stringMatching(/^(推送|拉取)成功$/) as unknown });
    await addTask(b.db, "tb", "from B");
    expect(await push(b)).toMatchObject({ success: true, message: expect.stringMatching(/^(推送|拉取)成功$/) as unknown });
    expect(await pull(b)).toMatchObject({ success: true, message: expect.stringMatching(/^(推送|拉取)成功$/) as unknown });
    expect(await pull(a)).toMatchObject({ success: true, message: expect.stringMatching(/^(推送|拉取)成功$/) as unknown });
    for (const d of [a, b]) expect(await column(d.db, "SELECT id FROM tasks ORDER BY id")).toEqual(["ta", "tb"]);
    const branches = execFileSync("git", ["for-each-ref", "--format=%(refname)"], { cwd: git.repoPath(repo), encoding: "utf8" });
    expect(branches.trim()).toBe(`refs/heads/${branch}`);
    const tasks = execFileSync("git", ["show", `${branch}:data/tasks.sql`], { cwd: git.repoPath(repo), encoding: "utf8" });
    expect(["ta", "tb"].filter((id) => tasks.includes(`VALUES ('${id}'`))).toEqual(["ta", "tb"]);
  });
});

// Both computers press "立即同步": a push, then a pull when the push worked.
async function syncNow(d: Device): Promise<Awaited<ReturnType<typeof push>>> {
  const pushed = await push(d);
  return pushed.success ? pull(d) : pushed;
}

function fileAtHead(repo: string, path: string): string {
  return execFileSync("git", ["show", `main:${path}`], { cwd: git.repoPath(repo), encoding: "utf8" });
}

function idsIn(text: string): string[] {
  return [...text.matchAll(/VALUES \('([^']*)'/g)].map((match) => match[1]).sort();
}

// Two computers that hold tasks t1 and t2, each with a subtask, through the repository.
async function twoWithTasks(): Promise<{ repo: string; a: Device; b: Device }> {
  const repo = newRepo();
  const a = await device(repo, "pc-a");
  const b = await device(repo, "pc-b");
  await addTask(a.db, "t1", "first");
  await addTask(a.db, "t2", "second");
  await addSubtask(a.db, "s1", "t1", "step of t1");
  await addSubtask(a.db, "s2", "t2", "step of t2");
  expect((await push(a)).success).toBe(true);
  expect((await pull(b)).success).toBe(true);
  return { repo, a, b };
}

describe("a table file with a statement that cannot be read", () => {
  it.each([
    { case: "one value too many on a line", damage: (text: string) => text.replace("'first', ", "'first', 'extra', ") },
    { case: "an unbalanced quote", damage: (text: string) => text.replace("'first'", "'first") },
    { case: "a row without its key", damage: (text: string) => text.replace("VALUES ('t1'", "VALUES (NULL") },
    { case: "a statement for another table", damage: (text: string) => text.replace("INTO tasks", "INTO notes") },
  ])("($case) is left as it is on both computers and in the repository", async ({ damage }) => {
    const { repo, a, b } = await twoWithTasks();
    let damaged = "";
    pushWithGit(repo, (dir) => {
      const file = join(dir, "data/tasks.sql");
      damaged = damage(readFileSync(file, "utf8"));
      writeFileSync(file, damaged);
    });
    // Meanwhile each computer adds a task of its own.
    await addTask(a.db, "ta", "A's own");
    await addTask(b.db, "tb", "B's own");

    for (const d of [a, b]) {
      const result = await syncNow(d);
      expect(result.success).toBe(false);
      expect(result.message).toContain("data/tasks.sql（第 1 条语句）");
      expect(result.message).toContain("本次同步未更改这些表的任何数据");
    }
    expect(await column(a.db, "SELECT id FROM tasks ORDER BY id")).toEqual(["t1", "t2", "ta"]);
    expect(await column(b.db, "SELECT id FROM tasks ORDER BY id")).toEqual(["t1", "t2", "tb"]);
    for (const d of [a, b]) expect(await column(d.db, "SELECT id FROM subtasks ORDER BY id")).toEqual(["s1", "s2"]);
    // The pushes went through for the other tables and kept the damaged file.
    expect(fileAtHead(repo, "data/tasks.sql")).toBe(damaged);
    expect(idsIn(fileAtHead(repo, "data/subtasks.sql"))).toEqual(["s1", "s2"]);
    expect(JSON.parse(fileAtHead(repo, "data/metadata.json")).tables).not.toContain("tasks");

    // Once the file is mended, the tasks of both computers meet and nothing is deleted.
    pushWithGit(repo, (dir) => {
      writeFileSync(
        join(dir, "data/tasks.sql"),
        "INSERT OR REPLACE INTO tasks (id, title, created_at, updated_at) VALUES ('t2', 'second', '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z');",
      );
    });
    for (const d of [a, b, a]) expect(await syncNow(d)).toMatchObject({ success: true, message: "拉取成功" });
    for (const d of [a, b]) {
      expect(await column(d.db, "SELECT id FROM tasks ORDER BY id")).toEqual(["t1", "t2", "ta", "tb"]);
      expect(await column(d.db, "SELECT id FROM subtasks ORDER BY id")).toEqual(["s1", "s2"]);
    }
    expect(idsIn(fileAtHead(repo, "data/tasks.sql"))).toEqual(["t1", "t2", "ta", "tb"]);
  }, 240_000);

  it("is overwritten by a pull that puts the local data over the remote", async () => {
    const { repo, a } = await twoWithTasks();
    pushWithGit(repo, (dir) => writeFileSync(join(dir, "data/tasks.sql"), "INSERT INTO tasks (id, title) VALUES ('t1', 'unclosed);"));
    expect(await pull(a, "local-overwrite")).toMatchObject({ success: true });
    expect(idsIn(fileAtHead(repo, "data/tasks.sql"))).toEqual(["t1", "t2"]);
  });
});

describe("a branch whose history was rewritten", () => {
  it("after a force-push to an older commit, loses no local row or edit on either computer", async () => {
    const { repo, a, b } = await twoWithTasks();
    const first = execFileSync("git", ["rev-parse", "main"], { cwd: git.repoPath(repo), encoding: "utf8" }).trim();
    await addTask(a.db, "t3", "from A");
    await a.db.execute("UPDATE subtasks SET title = 'edited by A' WHERE id = 's1'");
    expect((await syncNow(a)).success).toBe(true);
    expect((await syncNow(b)).success).toBe(true);
    await addTask(b.db, "t4", "from B");
    await b.db.execute("UPDATE tasks SET title = 'renamed by B', updated_at = '2025-03-01T00:00:00.000Z' WHERE id = 't2'");
    expect((await syncNow(b)).success).toBe(true);
    expect((await syncNow(a)).success).toBe(true);

    const dir = clone(repo);
    execFileSync("git", ["reset", "--quiet", "--hard", first], { cwd: dir });
    execFileSync("git", ["push", "--quiet", "--force", "origin", "main"], { cwd: dir });
    rmSync(dir, { recursive: true, force: true });

    for (const d of [a, b, a]) expect(await syncNow(d)).toMatchObject({ success: true });
    for (const d of [a, b]) {
      expect(await column(d.db, "SELECT id FROM tasks ORDER BY id")).toEqual(["t1", "t2", "t3", "t4"]);
      expect(await column(d.db, "SELECT title FROM tasks WHERE id = 't2'")).toEqual(["renamed by B"]);
      expect(await column(d.db, "SELECT title FROM subtasks ORDER BY id")).toEqual(["edited by A", "step of t2"]);
    }
    expect(idsIn(fileAtHead(repo, "data/tasks.sql"))).toEqual(["t1", "t2", "t3", "t4"]);
    expect(fileAtHead(repo, "data/subtasks.sql")).toContain("'edited by A'");
  }, 240_000);

  it("is found rewritten by a computer whose copy holds only the commit it first synced", async () => {
    const repo = newRepo();
    const a = await device(repo, "pc-a");
    const late = await device(repo, "pc-late");
    const commits: string[] = [];
    for (const id of ["t1", "t2", "t3"]) {
      await addTask(a.db, id, `task ${id}`);
      expect((await push(a)).success).toBe(true);
      commits.push(execFileSync("git", ["rev-parse", "main"], { cwd: git.repoPath(repo), encoding: "utf8" }).trim());
    }
    // Its first pull fetches the last commit alone.
    expect((await pull(late)).success).toBe(true);
    await addTask(late.db, "t4", "late's own");

    const dir = clone(repo);
    execFileSync("git", ["reset", "--quiet", "--hard", commits[1]], { cwd: dir });
    execFileSync("git", ["push", "--quiet", "--force", "origin", "main"], { cwd: dir });
    rmSync(dir, { recursive: true, force: true });

    expect(await syncNow(late)).toMatchObject({ success: true });
    expect(await column(late.db, "SELECT id FROM tasks ORDER BY id")).toEqual(["t1", "t2", "t3", "t4"]);
    expect(idsIn(fileAtHead(repo, "data/tasks.sql"))).toEqual(["t1", "t2", "t3", "t4"]);
  });

  it("is not taken for a rewrite when several commits came in since the last sync: deletions still arrive", async () => {
    const { repo, a, b } = await twoWithTasks();
    await a.db.execute("DELETE FROM tasks WHERE id = 't2'");
    expect((await push(a)).success).toBe(true);
    for (const value of ["1", "2", "3"]) {
      pushWithGit(repo, (dir) => writeFileSync(join(dir, "data/settings.sql"), `INSERT OR REPLACE INTO settings (key, value) VALUES ('fontSize', '${value}');`));
    }
    expect((await pull(b)).success).toBe(true);
    expect(await column(b.db, "SELECT id FROM tasks")).toEqual(["t1"]);
    expect(await column(b.db, "SELECT id FROM subtasks")).toEqual(["s1"]);
    expect(await column(b.db, "SELECT value FROM settings WHERE key = 'fontSize'")).toEqual(["3"]);
  });
});

describe("a push after a few edits", () => {
  // The files the branch's last commit changed.
  const changedByLastCommit = (repo: string) =>
    execFileSync("git", ["show", "--name-only", "--format=", "main"], { cwd: git.repoPath(repo), encoding: "utf8" }).trim().split("\n").sort();

  // The tables a push read in full, in the order it read them.
  async function tablesRead(d: Device, work: () => Promise<unknown>): Promise<string[]> {
    const spy = recording(d.db);
    try {
      await work();
    } finally {
      spy.stop();
    }
    return spy.calls.flatMap(({ sql }) => /^SELECT \* FROM (\w+)$/.exec(sql)?.[1] ?? []);
  }

  // Two computers in step over many tasks with subtasks and a note.
  async function twoWithMany(): Promise<{ repo: string; a: Device; b: Device }> {
    const repo = newRepo();
    const a = await device(repo, "pc-a");
    const b = await device(repo, "pc-b");
    for (let n = 0; n < 300; n++) {
      await addTask(a.db, `t${n}`, `task ${n}`);
      await addSubtask(a.db, `s${n}`, `t${n}`, `step of ${n}`);
    }
    await a.db.execute("INSERT INTO notes (id, title, content, created_at, updated_at) VALUES ('n1', 'note', 'text', 'c', 'u')");
    expect((await push(a)).success).toBe(true);
    expect((await pull(b)).success).toBe(true);
    // B's first push reads every table; later ones read what changed.
    expect((await push(b)).success).toBe(true);
    expect((await pull(a)).success).toBe(true);
    return { repo, a, b };
  }

  it("reads and writes only the table that changed, and nothing when nothing did", async () => {
    const { repo, a, b } = await twoWithMany();
    await a.db.execute("UPDATE tasks SET title = 'edited', updated_at = '2025-06-01T00:00:00.000Z' WHERE id = 't7'");
    expect(await tablesRead(a, async () => expect((await push(a)).success).toBe(true))).toEqual(["tasks"]);
    expect(changedByLastCommit(repo)).toEqual(["data/metadata.json", "data/tasks.sql"]);
    expect(await tablesRead(a, async () => expect((await push(a)).success).toBe(true))).toEqual([]);
    expect(changedByLastCommit(repo)).toEqual(["data/metadata.json"]);

    expect((await pull(b)).success).toBe(true);
    expect(await column(b.db, "SELECT title FROM tasks WHERE id = 't7'")).toEqual(["edited"]);
    expect(await column(b.db, "SELECT COUNT(*) FROM tasks")).toEqual([300]);
    const tasks = fileAtHead(repo, "data/tasks.sql");
    expect(idsIn(tasks)).toHaveLength(300);
    expect(tasks).toContain("VALUES ('t7', 'edited'");
  }, 240_000);

  it("carries deletions, cascaded ones included", async () => {
    const { repo, a, b } = await twoWithMany();
    await a.db.execute("DELETE FROM tasks WHERE id IN ('t1', 't2')");
    expect(await tablesRead(a, async () => expect((await push(a)).success).toBe(true))).toEqual(["tasks", "subtasks"]);
    expect(changedByLastCommit(repo)).toEqual(["data/metadata.json", "data/subtasks.sql", "data/tasks.sql"]);
    expect((await pull(b)).success).toBe(true);
    expect(await column(b.db, "SELECT id FROM tasks WHERE id IN ('t0', 't1', 't2', 't3') ORDER BY id")).toEqual(["t0", "t3"]);
    expect(await column(b.db, "SELECT COUNT(*) FROM subtasks")).toEqual([298]);
  }, 240_000);

  // An edit of task t5 that the triggers do not count, as a database written
  // by an older version of the program, or restored from a copy, may hold.
  async function editUncounted(db: Database): Promise<void> {
    const triggers = await db.select<{ name: string; sql: string }>("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'tasks'");
    for (const { name } of triggers) await db.execute(`DROP TRIGGER ${name}`);
    await db.execute("UPDATE tasks SET title = 'uncounted', updated_at = '2025-07-01T00:00:00.000Z' WHERE id = 't5'");
    for (const { sql } of triggers) await db.execute(sql);
  }

  it.each([
    {
      case: "is a copy restored from before the last push (its marks carry another stamp)",
      mend: (d: Device) => d.db.execute("UPDATE sync_marks SET stamp = 'an older copy'"),
    },
    {
      case: "syncs through a working copy whose last push came before the marks",
      mend: (d: Device) => d.site.copy.fs.promises.unlink(`${d.site.copy.dir}/.git/quenlow-marks.json`),
    },
    {
      case: "had its counts reset",
      mend: (d: Device) => d.db.execute("UPDATE sync_marks SET changes = 0"),
    },
    {
      case: "lost its marks",
      mend: (d: Device) => d.db.execute("DELETE FROM sync_marks"),
    },
    {
      case: "lost the triggers of the table",
      mend: (d: Device) => d.db.execute("DROP TRIGGER sync_mark_tasks_update"),
    },
  ])("reads the tables in full when the database $case", async ({ mend }) => {
    const { repo, a, b } = await twoWithMany();
    await editUncounted(a.db);
    await mend(a);
    expect(await tablesRead(a, async () => expect((await push(a)).success).toBe(true))).toContain("tasks");
    expect(fileAtHead(repo, "data/tasks.sql")).toContain("VALUES ('t5', 'uncounted'");
    expect((await pull(b)).success).toBe(true);
    expect(await column(b.db, "SELECT title FROM tasks WHERE id = 't5'")).toEqual(["uncounted"]);
  }, 240_000);

  it("that could not be sent is carried by the next one, which still reads nothing it had read", async () => {
    const { repo, a, b } = await twoWithMany();
    await a.db.execute("UPDATE tasks SET title = 'offline edit', updated_at = '2025-06-01T00:00:00.000Z' WHERE id = 't3'");
    // The network is down for the upload, through the bridge and the web view alike.
    const inner = currentTransport();
    if (!inner) throw new Error("no transport");
    const offline = () => Promise.reject(new Error("network down"));
    setTransport((request) => {
      const config = (request.args as { clientConfig?: { url?: string } }).clientConfig;
      return config?.url?.endsWith("/git-receive-pack") ? offline() : inner(request);
    });
    vi.stubGlobal("fetch", offline);
    try {
      expect(await tablesRead(a, async () => expect((await push(a)).success).toBe(false))).toEqual(["tasks"]);
    } finally {
      setTransport(inner);
      vi.unstubAllGlobals();
    }
    expect(fileAtHead(repo, "data/tasks.sql")).not.toContain("'offline edit'");

    expect(await tablesRead(a, async () => expect((await push(a)).success).toBe(true))).toEqual([]);
    expect(fileAtHead(repo, "data/tasks.sql")).toContain("VALUES ('t3', 'offline edit'");
    expect((await pull(b)).success).toBe(true);
    expect(await column(b.db, "SELECT title FROM tasks WHERE id = 't3'")).toEqual(["offline edit"]);
  }, 240_000);

  it("by two computers on different rows merges them on both, reading only what either changed", async () => {
    const { repo, a, b } = await twoWithMany();
    await a.db.execute("UPDATE tasks SET title = 'by A', updated_at = '2025-06-01T00:00:00.000Z' WHERE id = 't1'");
    await b.db.execute("UPDATE subtasks SET title = 'by B' WHERE id = 's2'");
    await b.db.execute("UPDATE notes SET content = 'B wrote' WHERE id = 'n1'");
    expect(await tablesRead(a, async () => expect((await syncNow(a)).success).toBe(true))).toEqual(["tasks"]);
    // B merges A's tasks first, then writes what it changed or merged.
    const readByB = await tablesRead(b, async () => expect((await syncNow(b)).success).toBe(true));
    expect(readByB.filter((table, at) => readByB.indexOf(table) === at)).toEqual(["tasks", "subtasks", "notes"]);
    expect((await syncNow(a)).success).toBe(true);
    for (const d of [a, b]) {
      expect(await column(d.db, "SELECT title FROM tasks WHERE id = 't1'")).toEqual(["by A"]);
      expect(await column(d.db, "SELECT title FROM subtasks WHERE id = 's2'")).toEqual(["by B"]);
      expect(await column(d.db, "SELECT content FROM notes")).toEqual(["B wrote"]);
      expect(await column(d.db, "SELECT COUNT(*) FROM subtasks")).toEqual([300]);
    }
    expect(fileAtHead(repo, "data/subtasks.sql")).toContain("VALUES ('s2', 't2', 'by B'");
  }, 240_000);
});
