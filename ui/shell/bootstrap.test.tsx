// @vitest-environment jsdom
// Start-up against the real bridge server: each case gets a fresh server and
// fresh page modules, since the database handle lives for the page's life.
import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { act, cleanup, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";

let server: BridgeServer | undefined;

beforeEach(async () => {
  vi.resetModules();
  // Started from the fresh modules, so that the page's modules use its transport.
  const { startBridgeServer } = await import("../bridge/testing/bridgeServer");
  server = await startBridgeServer();
  document.body.innerHTML = '<div id="root"></div>';
  window.history.replaceState(null, "", "/");
});
afterEach(async () => {
  cleanup();
  vi.restoreAllMocks();
  document.body.innerHTML = "";
  await server?.stop();
});

const dataFolder = () => join(server!.home, "data", "com.quenlow.app");

async function runBootstrap() {
  const { bootstrap } = await import("./bootstrap");
  await act(() => bootstrap());
}

describe("bootstrap", () => {
  // Loading the whole page afresh takes about 20 s on a busy machine.
  it("with a database that cannot be opened logs once, says what and where in one native message box and still opens /home", async () => {
    // A folder where the database file should be cannot be opened as one.
    await mkdir(join(dataFolder(), "quenlow.db"), { recursive: true });
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});

    await runBootstrap();

    const events = await server!.desktopEvents();
    expect(events.messages.map((m) => m.message)).toEqual([
      `无法打开数据库文件 ${dataFolder()}/quenlow.db（unable to open database file），你的数据暂时无法显示，修改也无法保存。` +
        `程序不会覆盖或删除这个文件。请检查该文件和所在文件夹后重启应用；自动备份在 ${dataFolder()}/backups。`,
    ]);
    expect(errors.mock.calls.filter((call) => call[0] === "[main] Database initialization failed")).toHaveLength(1);
    expect(window.location.pathname).toBe("/home");
    expect(screen.getByTestId("main-frame")).toBeTruthy();
    expect(screen.getByRole("button", { name: "关闭到托盘" })).toBeTruthy();
    // The same words stand above the screen, and no example task passes for the student's.
    expect((await screen.findByRole("alert")).textContent).toContain(`自动备份在 ${dataFolder()}/backups`);
    const { taskStore } = await import("../tasks");
    expect(taskStore.getState()).toMatchObject({ loaded: true, tasks: [], loadError: "数据库连接失败，请重试" });
  }, 60_000);

  it("migrates the database and loads the settings before the view is mounted", async () => {
    const { getDb, runMigrations, SCHEMA_VERSION } = await import("../data");
    const db = await getDb();
    await runMigrations(db);
    await db.execute("INSERT INTO settings (key, value) VALUES ($1, $2), ($3, $4)", ["fontSize", "20", "darkMode", "true"]);
    const { settingsStore } = await import("../settings");
    const fontSizesAtFirstRender: string[] = [];
    const observer = new MutationObserver(() => fontSizesAtFirstRender.push(document.documentElement.style.fontSize));
    observer.observe(document.documentElement, { attributes: true });

    await runBootstrap();
    observer.disconnect();

    expect(settingsStore.getState()).toMatchObject({ loaded: true, fontSize: 20, darkMode: true });
    expect(fontSizesAtFirstRender[0]).toBe("20px");
    expect(document.documentElement.classList.contains("dark")).toBe(true);
    const [{ version }] = await db.select<{ version: number }>("SELECT MAX(version) AS version FROM migrations");
    expect(version).toBe(SCHEMA_VERSION);
    expect((await server!.desktopEvents()).messages).toEqual([]);
  });

  it("works out faded weak points with the student's own number of days", async () => {
    const { getDb, runMigrations } = await import("../data");
    const db = await getDb();
    await runMigrations(db);
    const tenDaysAgo = new Date(Date.now() - 10 * 86_400_000).toISOString();
    await db.execute("INSERT INTO settings (key, value) VALUES ('weakPointD', '7')");
    await db.execute(
      "INSERT INTO weak_points (id, knowledge_node_id, status, wrong_count, last_practiced, created_at) VALUES " +
        "('w1', '二次函数', 'weak', 6, $1, $1), ('w2', '判别式', 'weak', 6, $2, $2)",
      [tenDaysAgo, new Date().toISOString()],
    );
    const { weakPointStore } = await import("../exercise");

    await runBootstrap();

    // Practised 10 days ago, with 7 days set: no longer weak; practised today: still weak.
    expect(weakPointStore.getState().weakPoints.map((point) => [point.id, point.status])).toEqual([
      ["w1", "observed"],
      ["w2", "weak"],
    ]);
  });

  it("shows the shell while the tasks are still being read", async () => {
    // The read of the tasks is held at the bridge until the shell is there.
    const { currentTransport, setTransport } = await import("../bridge/transport");
    const inner = currentTransport()!;
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    setTransport(async (request) => {
      if ((request.args as { query?: unknown }).query === "SELECT * FROM tasks ORDER BY sort_order ASC, created_at DESC") await held;
      return inner(request);
    });
    const { taskStore } = await import("../tasks");
    const { bootstrap } = await import("./bootstrap");
    let finished = false;
    const starting = bootstrap().then(() => (finished = true));

    expect(await screen.findByTestId("main-frame")).toBeTruthy();
    expect([finished, taskStore.getState().loaded]).toEqual([false, false]);
    release();
    await act(() => starting);
    expect(taskStore.getState().loaded).toBe(true);
  }, 60_000);

  it("reads the tasks again when rows are replaced while their first read is on its way", async () => {
    const { getDb, runMigrations, announceDataReplaced } = await import("../data");
    const db = await getDb();
    await runMigrations(db);
    await db.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('old', '旧任务', 'a', 'a')");
    // The reply of the first read of the tasks is held until a pull has replaced the rows.
    const { currentTransport, setTransport } = await import("../bridge/transport");
    const inner = currentTransport()!;
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    let holding = true;
    setTransport(async (request) => {
      const reply = await inner(request);
      if (holding && (request.args as { query?: unknown }).query === "SELECT * FROM tasks ORDER BY sort_order ASC, created_at DESC") {
        holding = false;
        await held;
      }
      return reply;
    });
    const { taskStore } = await import("../tasks");
    const { bootstrap } = await import("./bootstrap");
    const starting = bootstrap();
    await screen.findByTestId("main-frame");

    await db.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('pulled', '拉取的任务', 'b', 'b')");
    const replaced = announceDataReplaced();
    release();
    await act(() => Promise.all([starting, replaced]));

    expect(taskStore.getState().tasks.map((task) => task.id).sort()).toEqual(["old", "pulled"]);
  }, 60_000);

  it("stops with an error when the page has no root element", async () => {
    document.body.innerHTML = "";
    const { bootstrap } = await import("./bootstrap");
    await expect(bootstrap()).rejects.toThrow("Root element not found");
  });
});

describe("loadStores", () => {
  it("starts every load at once and waits for all of them, whatever their outcome", async () => {
    const { loadStores } = await import("./bootstrap");
    const started: string[] = [];
    let finishSlow!: () => void;
    const slow = new Promise<void>((resolve) => (finishSlow = resolve));
    let settled = false;
    const loading = loadStores([
      { name: "failing", loadFromDB: () => (started.push("failing"), Promise.reject(new Error("no table"))) },
      { name: "slow", loadFromDB: () => (started.push("slow"), slow) },
    ]).then(() => (settled = true));
    expect(started).toEqual(["failing", "slow"]);
    // A pause the test is about: the loading must not end within it while a store is still loading.
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(settled).toBe(false);
    finishSlow();
    await loading;
    expect(settled).toBe(true);
  });
});
