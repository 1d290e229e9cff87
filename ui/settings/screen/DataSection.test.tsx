// @vitest-environment jsdom
import { cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { currentTransport, setTransport } from "../../bridge/transport";
import { DEFAULT_SETTINGS, settingsStore } from "../settingsStore";
import { SCHEMA_VERSION } from "../../data";
import { openPageDatabase, type PageDatabase } from "../../data/testing/databases";
import { putSettings } from "../testing/database";
import { SettingsPage } from "./SettingsPage";

let t: PageDatabase;
let backups: string;
let documents: string;
let folders = 0;
const initialSettings = settingsStore.getState();
const NOW = "2026-03-01T08:00:00.000Z";

beforeAll(async () => {
  t = await openPageDatabase();
  backups = join(t.server.home, "data", "com.quenlow.app", "backups");
  documents = join(t.server.home, "home", "Documents");
});
afterAll(() => t?.stop());
beforeEach(async () => {
  for (const table of ["subtasks", "tasks", "notes", "settings", "models"]) await t.db.execute(`DELETE FROM ${table}`);
  rmSync(backups, { recursive: true, force: true });
  settingsStore.setState(initialSettings, true);
});
afterEach(cleanup);

async function renderPanel() {
  const user = userEvent.setup({ delay: null });
  render(<SettingsPage />);
  await waitFor(() => expect(settingsStore.getState().loaded).toBe(true));
  return { user, panel: screen.getByRole("region", { name: "数据管理" }) };
}

const toast = () => screen.queryByRole("status")?.textContent ?? null;
const expectToast = (text: string | RegExp) =>
  waitFor(() => (typeof text === "string" ? expect(toast()).toBe(text) : expect(toast()).toMatch(text)));
const dialogTitled = (title: string) => screen.getByRole("dialog", { name: title });
// Replaces what a folder field holds (it starts with the example folder) with `value`.
async function fill(title: string, label: string, value: string) {
  const field = within(dialogTitled(title)).getByLabelText(label) as HTMLInputElement;
  await waitFor(() => expect(field.value).not.toBe(""));
  const user = userEvent.setup({ delay: null });
  await user.clear(field);
  await user.type(field, value);
}
const count = async (table: string) => (await t.db.select<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`))[0].n;

function exportFolderWithTask(id: string): string {
  folders += 1;
  const folder = join(documents, `panel-${folders}`);
  mkdirSync(join(folder, "data"), { recursive: true });
  writeFileSync(join(folder, "metadata.json"), JSON.stringify({ schemaVersion: SCHEMA_VERSION, exportedAt: NOW, deviceName: "x", tables: ["tasks"] }));
  writeFileSync(
    join(folder, "data", "tasks.sql"),
    `INSERT OR REPLACE INTO tasks (id, title, created_at, updated_at) VALUES ('${id}', '导入的任务', '${NOW}', '${NOW}');`,
  );
  return folder;
}

async function addLocalTask() {
  await t.db.execute("INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('local', '本地', $1, $1)", [NOW]);
  await t.db.execute("INSERT INTO subtasks (id, task_id, title) VALUES ('s1', 'local', 'a'), ('s2', 'local', 'b')");
}

describe("the backup card", () => {
  it("makes a backup and shows when and how many", async () => {
    const { user, panel } = await renderPanel();
    expect(within(panel).getByText("暂无备份记录")).toBeTruthy();
    await user.click(within(panel).getByRole("button", { name: "立即备份" }));
    await expectToast("备份创建成功");
    expect(readdirSync(backups)).toHaveLength(1);
    expect(within(panel).getByText(/^最近备份：.+ 共 1 份$/)).toBeTruthy();
    expect(settingsStore.getState().backupCount).toBe(1);
  });

  it("reports a failed backup with its reason", async () => {
    mkdirSync(join(backups, ".."), { recursive: true });
    writeFileSync(backups, "not a folder");
    try {
      const { user, panel } = await renderPanel();
      await user.click(within(panel).getByRole("button", { name: "立即备份" }));
      await expectToast(/^备份失败：.+/);
      expect(settingsStore.getState().lastBackupAt).toBeNull();
    } finally {
      rmSync(backups, { force: true });
    }
  });
});

describe("export", () => {
  it("writes the folder, then closes and empties the dialog", async () => {
    await addLocalTask();
    const { user, panel } = await renderPanel();
    await user.click(within(panel).getByRole("button", { name: "导出数据" }));
    const dialog = dialogTitled("导出数据");
    const start = within(dialog).getByRole("button", { name: "开始导出" }) as HTMLButtonElement;
    // The field starts with an example folder in the documents folder, where the program may write.
    const field = within(dialog).getByLabelText("导出目录路径") as HTMLInputElement;
    expect(field.value).toBe(join(documents, "quenlow-data"));
    await user.clear(field);
    expect(start.disabled).toBe(true);
    const folder = join(documents, "panel-export");
    await user.type(field, `  ${folder}  `);
    await user.click(start);
    await expectToast("数据导出成功");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(readdirSync(join(folder, "data")).sort()).toEqual(["subtasks.sql", "tasks.sql"]);
    await user.click(within(panel).getByRole("button", { name: "导出数据" }));
    expect((within(dialogTitled("导出数据")).getByLabelText("导出目录路径") as HTMLInputElement).value).toBe(join(documents, "quenlow-data"));
  });

  it("answers a folder outside its reach in Chinese, naming the folders it may use", async () => {
    const { user, panel } = await renderPanel();
    await user.click(within(panel).getByRole("button", { name: "导出数据" }));
    await fill("导出数据", "导出目录路径", "/proc/quenlow-export");
    await user.click(within(dialogTitled("导出数据")).getByRole("button", { name: "开始导出" }));
    await expectToast(
      `导出失败：程序不能使用这个目录。请选择“文档”文件夹（${documents}）或应用数据文件夹（${join(t.server.home, "data", "com.quenlow.app")}）中的目录`,
    );
    expect(dialogTitled("导出数据")).toBeTruthy();
  });

  // The host's folder chooser answers with `answer`, or fails with it when it is an Error.
  async function withChooser(answer: string | null | Error, run: (asked: unknown[]) => Promise<void>) {
    const inner = currentTransport();
    if (!inner) throw new Error("no bridge transport");
    const asked: unknown[] = [];
    setTransport((request) => {
      if (request.cmd !== "plugin:dialog|open") return inner(request);
      asked.push(request.args);
      return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
    });
    try {
      await run(asked);
    } finally {
      setTransport(inner);
    }
  }

  it.each([
    ["a chosen folder fills the field", join("/tmp", "chosen"), join("/tmp", "chosen"), null],
    ["a cancelled chooser leaves the field", null, join("/tmp", "typed"), null],
    ["a chooser that cannot open says so and leaves the field", new Error("no dialogs"), join("/tmp", "typed"), "无法打开文件夹选择窗口：no dialogs。请直接输入目录路径"],
  ])("选择文件夹: %s", async (_case, answer, expected, message) => {
    await withChooser(answer, async (asked) => {
      const { user, panel } = await renderPanel();
      await user.click(within(panel).getByRole("button", { name: "导出数据" }));
      await fill("导出数据", "导出目录路径", join("/tmp", "typed"));
      await user.click(within(dialogTitled("导出数据")).getByRole("button", { name: "选择文件夹" }));
      await waitFor(() => expect(asked).toEqual([{ options: { directory: true, title: "选择导出目录", defaultPath: join("/tmp", "typed") } }]));
      await waitFor(() => expect((within(dialogTitled("导出数据")).getByLabelText("导出目录路径") as HTMLInputElement).value).toBe(expected));
      if (message) await expectToast(message);
    });
  });
});

describe("import", () => {
  it("without local data, backs up and merges at once", async () => {
    const { user, panel } = await renderPanel();
    await user.click(within(panel).getByRole("button", { name: "导入数据" }));
    await fill("导入数据", "导入目录路径", exportFolderWithTask("t1"));
    await user.click(within(dialogTitled("导入数据")).getByRole("button", { name: "开始导入" }));
    await expectToast("数据导入成功：已合并 任务 1 条");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(await count("tasks")).toBe(1);
    expect(readdirSync(backups)).toHaveLength(1);
  });

  it("with local data, asks, and an overwrite after the second confirmation replaces the table", async () => {
    await addLocalTask();
    await putSettings(t.db, { fontSize: "18" });
    const { user, panel } = await renderPanel();
    await user.click(within(panel).getByRole("button", { name: "导入数据" }));
    await fill("导入数据", "导入目录路径", exportFolderWithTask("t2"));
    await user.click(within(dialogTitled("导入数据")).getByRole("button", { name: "开始导入" }));
    const choice = await waitFor(() => dialogTitled("⚠️ 危险操作"));
    expect(within(choice).getAllByRole("listitem").map((item) => item.textContent)).toEqual([
      "设置：1 条",
      "任务：1 条",
      "子任务：2 条",
    ]);
    await user.click(within(choice).getByRole("button", { name: /完全覆盖/ }));
    const confirm = dialogTitled("⚠️ 再次确认");
    expect(within(confirm).getByText("完全覆盖将删除本地所有数据，此操作不可撤销！")).toBeTruthy();
    await user.click(within(confirm).getByRole("button", { name: "确认覆盖" }));
    await expectToast("数据导入成功");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(await t.db.select("SELECT id FROM tasks")).toEqual([{ id: "t2" }]);
    expect(await count("subtasks")).toBe(0);
    expect(readdirSync(backups)).toHaveLength(1);
  });

  it("waits for the local count before it decides, instead of merging unasked", async () => {
    await addLocalTask();
    // Hold the counting statements until the import has been asked for.
    const inner = currentTransport();
    if (!inner) throw new Error("no bridge transport");
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    setTransport((request) => {
      const query = (request.args as { query?: unknown }).query;
      if (typeof query === "string" && query.includes("COUNT(*) as cnt")) return gate.then(() => inner(request));
      return inner(request);
    });
    try {
      const { user, panel } = await renderPanel();
      await user.click(within(panel).getByRole("button", { name: "导入数据" }));
      await fill("导入数据", "导入目录路径", exportFolderWithTask("t3"));
      await user.click(within(dialogTitled("导入数据")).getByRole("button", { name: "开始导入" }));
      await waitFor(() => expect(within(dialogTitled("导入数据")).getByRole("button", { name: "导入中..." })).toBeTruthy());
      expect(await count("tasks")).toBe(1);
      release();
      await waitFor(() => dialogTitled("⚠️ 危险操作"));
      await user.click(within(dialogTitled("⚠️ 危险操作")).getByRole("button", { name: /取消/ }));
      expect(screen.queryByRole("dialog", { name: "⚠️ 危险操作" })).toBeNull();
      expect(await t.db.select("SELECT id FROM tasks")).toEqual([{ id: "local" }]);
    } finally {
      setTransport(inner);
    }
  });

  async function importFolderNow(folder: string) {
    const { user, panel } = await renderPanel();
    await user.click(within(panel).getByRole("button", { name: "导入数据" }));
    await fill("导入数据", "导入目录路径", folder);
    await user.click(within(dialogTitled("导入数据")).getByRole("button", { name: "开始导入" }));
    return { user, panel };
  }

  it.each([
    ["without its metadata", (folder: string) => rmSync(join(folder, "metadata.json")), /^导入失败：这个导出不完整（缺少 metadata\.json/],
    [
      "whose metadata says it was cut off",
      (folder: string) => writeFileSync(join(folder, "metadata.json"), JSON.stringify({ schemaVersion: SCHEMA_VERSION, exportIncomplete: true })),
      /^导入失败：这个导出不完整（导出在中途被中断）/,
    ],
    ["with no folder at all", (folder: string) => rmSync(folder, { recursive: true }), /^导入失败：metadata\.json 无法读取/],
  ])("reports an export %s and imports nothing", async (_, damage, message) => {
    const folder = exportFolderWithTask("t4");
    damage(folder);
    await importFolderNow(folder);
    await expectToast(message);
    expect(await count("tasks")).toBe(0);
  });

  it("says how many rows a merge left out, and why, table by table", async () => {
    const folder = exportFolderWithTask("t5");
    const row = (id: string, title: string) =>
      `INSERT OR REPLACE INTO tasks (id, title, created_at, updated_at) VALUES ('${id}', '${title}', '${NOW}', '${NOW}');`;
    // The second row's title holds two bytes that are no UTF-8.
    const [before, after] = row("t7", "|").split("|");
    const bytes = Buffer.concat([
      Buffer.from(`${row("t6", "好的")}\n${before}`),
      Buffer.from([0xff, 0xfe]),
      Buffer.from(`${after}\nUPDATE tasks SET title = 'x';\n${row("t8", "也好")}`),
    ]);
    writeFileSync(join(folder, "data", "tasks.sql"), bytes);
    writeFileSync(
      join(folder, "data", "subtasks.sql"),
      "INSERT INTO subtasks (id, task_id, title) VALUES ('s1', 't6', '有父任务');\n" +
        "INSERT INTO subtasks (id, task_id, title) VALUES ('s2', 'nobody', '没有父任务');\n" +
        "INSERT INTO subtasks (id, task_id, title, colour) VALUES ('s3', 't6', '新版本', 'red');",
    );
    writeFileSync(
      join(folder, "metadata.json"),
      JSON.stringify({ schemaVersion: SCHEMA_VERSION, exportedAt: NOW, deviceName: "x", tables: ["tasks", "subtasks", "notes", "secrets"] }),
    );
    await importFolderNow(folder);
    await expectToast(
      "数据导入成功：已合并 任务 2 条、子任务 1 条；" +
        "跳过 4 条：任务 2 条（不是有效的 UTF-8 文本 1 条、格式无效 1 条）、子任务 2 条（含本版本没有的列 1 条、所属的记录不存在 1 条）；" +
        "缺少文件 notes.sql；忽略未知的表 secrets",
    );
    expect(await t.db.select("SELECT id, title FROM tasks ORDER BY id")).toEqual([
      { id: "t6", title: "好的" },
      { id: "t8", title: "也好" },
    ]);
    expect(await t.db.select("SELECT id FROM subtasks")).toEqual([{ id: "s1" }]);
  });

  it("shows in the status line which table an import is at", async () => {
    const folder = exportFolderWithTask("t9");
    // Hold the import's first upsert until the line has been read.
    const inner = currentTransport();
    if (!inner) throw new Error("no bridge transport");
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    setTransport((request) => {
      const query = (request.args as { query?: unknown }).query;
      if (typeof query === "string" && query.startsWith("INSERT INTO tasks")) return gate.then(() => inner(request));
      return inner(request);
    });
    try {
      const { panel } = await importFolderNow(folder);
      await waitFor(() => expect(within(panel).getByText("正在导入：任务（1/1）")).toBeTruthy());
      expect(within(dialogTitled("导入数据")).getByText("正在导入：任务（1/1）")).toBeTruthy();
      release();
      await expectToast("数据导入成功：已合并 任务 1 条");
      expect(within(panel).getByText(/^最近备份：/)).toBeTruthy();
    } finally {
      setTransport(inner);
    }
  });

  it("counts in the status line the rows an import has written so far", async () => {
    const folder = exportFolderWithTask("t0");
    const rows = Array.from({ length: 250 }, (_, i) =>
      `INSERT OR REPLACE INTO tasks (id, title, created_at, updated_at) VALUES ('t${i}', '任务 ${i}', '${NOW}', '${NOW}');`,
    );
    writeFileSync(join(folder, "data", "tasks.sql"), rows.join("\n"));
    // Hold the second batch of rows until the line has been read.
    const inner = currentTransport();
    if (!inner) throw new Error("no bridge transport");
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    let batches = 0;
    setTransport((request) => {
      const query = (request.args as { query?: unknown }).query;
      if (typeof query === "string" && query.startsWith("INSERT INTO tasks") && ++batches === 2) return gate.then(() => inner(request));
      return inner(request);
    });
    try {
      const { panel } = await importFolderNow(folder);
      await waitFor(() => expect(within(panel).getByText("正在导入：任务（1/1），已导入 200 条")).toBeTruthy());
      release();
      await expectToast("数据导入成功：已合并 任务 250 条");
    } finally {
      setTransport(inner);
    }
  });
});

describe("clearing", () => {
  it("asks twice, empties every table and brings the settings back to their defaults", async () => {
    await addLocalTask();
    await putSettings(t.db, { fontSize: "20" });
    const { user, panel } = await renderPanel();
    await waitFor(() => expect(settingsStore.getState().fontSize).toBe(20));
    await user.click(within(panel).getByRole("button", { name: "清除数据" }));
    await user.click(within(dialogTitled("清除数据")).getByRole("button", { name: "继续清除" }));
    await user.click(within(dialogTitled("⚠️ 再次确认")).getByRole("button", { name: "确认清除" }));
    await expectToast("数据已清除");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect([await count("tasks"), await count("subtasks"), await count("settings")]).toEqual([0, 0, 0]);
    expect(await count("migrations")).toBe(SCHEMA_VERSION);
    expect(settingsStore.getState().fontSize).toBe(DEFAULT_SETTINGS.fontSize);
    expect(existsSync(backups)).toBe(false);
  });
});
