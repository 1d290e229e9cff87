// @vitest-environment jsdom
import { cleanup, configure, render, screen, waitFor, within } from "@testing-library/react";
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

configure({ asyncUtilTimeout: 5000 });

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
const count = async (table: string) => (await t.db.select<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`))[0].n;

function exportFolderWithTask(id: string): string {
  folders += 1;
  const folder = join(documents, `panel-${folders}`);
  mkdirSync(join(folder, "data"), { recursive: true });
  writeFileSync(join(folder, "metadata.json"), JSON.stringify({ schemaVersion: 6, exportedAt: NOW, deviceName: "x", tables: ["tasks"] }));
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
    expect(start.disabled).toBe(true);
    // The example is a folder in the documents folder the program may write.
    const field = within(dialog).getByLabelText("导出目录路径") as HTMLInputElement;
    await waitFor(() => expect(field.placeholder).toBe(join(documents, "quenlow-data")));
    const folder = join(documents, "panel-export");
    await user.type(field, `  ${folder}  `);
    await user.click(start);
    await expectToast("数据导出成功");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(readdirSync(join(folder, "data")).sort()).toEqual(["subtasks.sql", "tasks.sql"]);
    await user.click(within(panel).getByRole("button", { name: "导出数据" }));
    expect((within(dialogTitled("导出数据")).getByLabelText("导出目录路径") as HTMLInputElement).value).toBe("");
  });

  it("reports a folder the program may not write", async () => {
    const { user, panel } = await renderPanel();
    await user.click(within(panel).getByRole("button", { name: "导出数据" }));
    await user.type(within(dialogTitled("导出数据")).getByLabelText("导出目录路径"), "/proc/quenlow-export");
    await user.click(within(dialogTitled("导出数据")).getByRole("button", { name: "开始导出" }));
    await expectToast(/^导出失败：.+/);
    expect(dialogTitled("导出数据")).toBeTruthy();
  });
});

describe("import", () => {
  it("without local data, backs up and merges at once", async () => {
    const { user, panel } = await renderPanel();
    await user.click(within(panel).getByRole("button", { name: "导入数据" }));
    await user.type(within(dialogTitled("导入数据")).getByLabelText("导入目录路径"), exportFolderWithTask("t1"));
    await user.click(within(dialogTitled("导入数据")).getByRole("button", { name: "开始导入" }));
    await expectToast("数据导入成功");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(await count("tasks")).toBe(1);
    expect(readdirSync(backups)).toHaveLength(1);
  });

  it("with local data, asks, and an overwrite after the second confirmation replaces the table", async () => {
    await addLocalTask();
    await putSettings(t.db, { fontSize: "18" });
    const { user, panel } = await renderPanel();
    await user.click(within(panel).getByRole("button", { name: "导入数据" }));
    await user.type(within(dialogTitled("导入数据")).getByLabelText("导入目录路径"), exportFolderWithTask("t2"));
    await user.click(within(dialogTitled("导入数据")).getByRole("button", { name: "开始导入" }));
    const choice = await waitFor(() => dialogTitled("⚠️ 危险操作"));
    expect(within(choice).getAllByRole("listitem").map((item) => item.textContent)).toEqual([
      "settings：1 条",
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
      await user.type(within(dialogTitled("导入数据")).getByLabelText("导入目录路径"), exportFolderWithTask("t3"));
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

  it("reports a folder without metadata and imports nothing", async () => {
    const folder = exportFolderWithTask("t4");
    rmSync(join(folder, "metadata.json"));
    const { user, panel } = await renderPanel();
    await user.click(within(panel).getByRole("button", { name: "导入数据" }));
    await user.type(within(dialogTitled("导入数据")).getByLabelText("导入目录路径"), folder);
    await user.click(within(dialogTitled("导入数据")).getByRole("button", { name: "开始导入" }));
    await expectToast(/^导入失败：metadata\.json/);
    expect(await count("tasks")).toBe(0);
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
