// The data panel of the settings screen in the real program: a note of more
// than ten megabytes goes out through "导出数据" and comes back through
// "导入数据" unchanged, the toast saying what the merge took; a folder whose
// export was cut off is refused with a message that says so; "立即备份"
// leaves a complete backup and no temporary file.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { makeDatabase } from "../bench/makeDatabase.mjs";
import { appUrl, privateHome, screenshot, startSession, waitFor, waitForPage } from "./harness.mjs";

const BIG = `<p>复习 'quoted'; (一)</p><img src="data:image/png;base64,${"iVBORw0KGgoAAAANSUhEUg".repeat(480_000)}">`;
const sqlite = (file, statement) => execFileSync("sqlite3", [file, statement], { encoding: "utf8", maxBuffer: 1 << 26 }).trim();

describe("data panel", { timeout: 240000 }, () => {
  const home = privateHome();
  const appData = join(home.env.XDG_DATA_HOME, "com.quenlow.app");
  const database = join(appData, "quenlow.db");
  let app;
  let driver;
  let panel;
  // The folder the export dialog offers as its example, in the documents folder.
  let example;

  const button = (text, scope = driver) => scope.findElement(By.xpath(`.//button[normalize-space()='${text}']`));
  async function click(elementOrPromise) {
    const element = await elementOrPromise;
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
    await element.click();
  }
  const dialog = (title) =>
    waitFor(() => driver.findElement(By.xpath(`//*[@role='dialog'][.//*[normalize-space()='${title}']]`)), {
      message: `the dialog ${title}`,
    });
  const toastTexts = () => driver.executeScript("return [...document.querySelectorAll('[role=status]')].map((e) => e.textContent)");
  const waitForToast = (pattern) =>
    waitFor(async () => (await toastTexts()).find((text) => pattern.test(text)), {
      timeout: 120000,
      message: `a toast matching ${pattern}`,
    }).catch(async (error) => {
      throw new Error(`${error.message}; toasts now: ${JSON.stringify(await toastTexts())}`);
    });
  const toastGone = () =>
    waitFor(async () => (await toastTexts()).length === 0, { timeout: 20000, message: "the toast to go" });
  async function folderDialog(title, label, folder) {
    await click(button(title, panel));
    const found = await dialog(title);
    const field = () => found.findElement(By.xpath(`.//label[normalize-space()='${label}']/following::input[1]`));
    example = await waitFor(async () => (await field()).getAttribute("placeholder"), { message: "the example folder" });
    // The field starts with the example; the student's own folder replaces it.
    assert.equal(await (await field()).getAttribute("value"), example);
    await driver.executeScript("arguments[0].select()", await field());
    await (await field()).sendKeys(folder(example));
    assert.equal(await (await field()).getAttribute("value"), folder(example));
    return found;
  }

  before(async () => {
    mkdirSync(appData, { recursive: true });
    await makeDatabase("empty", database);
    sqlite(database, `INSERT INTO notes (id, title, content, created_at, updated_at) VALUES ('big', '大笔记', CAST(readfile('${writeBig()}') AS TEXT), 'a', 'b')`);
    app = await startSession({ home });
    driver = app.driver;
    await driver.get(`${appUrl}/settings`);
    await waitForPage(driver);
    panel = await waitFor(() => driver.findElement(By.css("section[aria-label='数据管理']")), {
      timeout: 40000,
      message: "the data panel",
    });
  });

  function writeBig() {
    const file = join(home.root, "big.txt");
    writeFileSync(file, BIG);
    return file;
  }

  after(async () => {
    await app?.stop();
    home.remove();
  });

  test("a backup is complete and leaves no temporary file", async () => {
    await click(button("立即备份", panel));
    await waitForToast(/^备份创建成功$/);
    const files = readdirSync(join(appData, "backups"));
    assert.equal(files.length, 1);
    assert.match(files[0], /^quenlow-\d{8}-\d{6}\.db$/);
    const backup = join(appData, "backups", files[0]);
    assert.equal(sqlite(backup, "PRAGMA quick_check"), "ok");
    assert.equal(sqlite(backup, "SELECT length(content) FROM notes WHERE id = 'big'"), String(BIG.length));
    await toastGone();
  });

  test("a note of ten megabytes goes out and comes back unchanged", async () => {
    const exportDialog = await folderDialog("导出数据", "导出目录路径", (offered) => `${offered}-big`);
    const folder = `${example}-big`;
    await click(button("开始导出", exportDialog));
    await waitForToast(/^数据导出成功$/);
    assert.ok(statSync(join(folder, "data", "notes.sql")).size > 10_000_000);
    assert.deepEqual(JSON.parse(readFileSync(join(folder, "metadata.json"), "utf8")).tables.includes("notes"), true);
    await toastGone();

    // Lost here, to be brought back by the import.
    sqlite(database, "DELETE FROM notes WHERE id = 'big'");
    const importDialog = await folderDialog("导入数据", "导入目录路径", () => folder);
    await click(button("开始导入", importDialog));
    const choice = await dialog("⚠️ 危险操作");
    await click(choice.findElement(By.xpath(".//button[.//*[normalize-space()='合并（推荐）']]")));
    const toast = await waitForToast(/^数据导入成功/);
    assert.match(toast, /^数据导入成功：已合并 .*笔记 1 条/);
    assert.doesNotMatch(toast, /跳过/);
    await screenshot(driver, "data-panel-big-note-imported");
    assert.equal(sqlite(database, "SELECT content FROM notes WHERE id = 'big'"), BIG);
    await toastGone();
  });

  test("a folder whose export was cut off is refused and changes nothing", async () => {
    const folder = join(dirname(example), "cut-off");
    mkdirSync(join(folder, "data"), { recursive: true });
    writeFileSync(join(folder, "data", "notes.sql"), "INSERT INTO notes (id, title, created_at, updated_at) VALUES ('x', 'x', 'a', 'b');");
    const before = sqlite(database, "SELECT COUNT(*) FROM notes");
    const importDialog = await folderDialog("导入数据", "导入目录路径", () => folder);
    await click(button("开始导入", importDialog));
    const choice = await dialog("⚠️ 危险操作");
    await click(choice.findElement(By.xpath(".//button[.//*[normalize-space()='合并（推荐）']]")));
    await waitForToast(/^导入失败：这个导出不完整/);
    assert.equal(sqlite(database, "SELECT COUNT(*) FROM notes"), before);
  });
});
