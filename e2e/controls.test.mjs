// The sidebar's menus and the settings that steer the program, in the real
// program: the real pointer (xdotool) hovers rows and presses their buttons,
// choices are read back from the database file, the start-at-login entry from
// the disk, and what is about persistence after a restart.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";
import { By, Key } from "selenium-webdriver";
import { appUrl, findWindow, geometry, privateHome, program, screenshot, sqlite, startSession, waitFor } from "./harness.mjs";

const run = promisify(execFile);

const TASKS = [
  ["t1", "甲", "数学", 0],
  ["t2", "乙", "数学", 1],
  ["t3", "丙", "数学", 2],
  ["t4", "作文", "英语", 3],
  ["t5", "阅读", "英语", 4],
];

describe("menus and settings that steer the program", { timeout: 300000 }, () => {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  const autostartEntry = join(home.env.XDG_CONFIG_HOME, "autostart", "quenlow.desktop");
  let app;
  let driver;
  let origin;

  async function start(path = "/tasks") {
    app = await startSession({ home });
    driver = app.driver;
    await driver.get(`${appUrl}${path}`);
    const windowId = await findWindow(app.pid);
    // The window takes the keyboard and its first press, as the one a student works in.
    await run("xdotool", ["windowactivate", "--sync", windowId]);
    origin = await geometry(windowId);
  }
  async function stop() {
    const { pid } = app;
    await app.stop();
    await waitFor(async () => !(await run("kill", ["-0", String(pid)]).then(() => true, () => false)), {
      message: "the program to exit",
    });
  }
  async function restart(path) {
    await stop();
    await start(path);
  }

  // The real pointer: a few steps from where it is to the element's middle,
  // as a hand moves; again while the element moves (a screen settling, a
  // scroll still running) or something else lies over it.
  async function pointAt(element) {
    await waitFor(async () => {
      const rect = await element.getRect();
      const x = rect.x + rect.width / 2;
      const y = rect.y + rect.height / 2;
      const { stdout } = await run("xdotool", ["getmouselocation", "--shell"]);
      const from = Object.fromEntries(stdout.trim().split("\n").map((line) => line.split("=")));
      for (let step = 1; step <= 4; step++) {
        const at = (a, b) => String(Math.round(Number(a) + ((b - Number(a)) * step) / 4));
        await run("xdotool", ["mousemove", at(from.X, origin.x + x), at(from.Y, origin.y + y)]);
      }
      const now = await element.getRect();
      if (now.x !== rect.x || now.y !== rect.y) return false;
      return driver.executeScript("return arguments[0].contains(document.elementFromPoint(arguments[1], arguments[2]))", element, x, y);
    }, { message: "the pointer over the element" });
  }
  async function press(element) {
    await pointAt(element);
    await run("xdotool", ["click", "1"]);
  }
  // The tasks screen has no fade-in of its own; its first visit loads its code.
  const tasksScreen = () =>
    waitFor(() => driver.findElement(By.css("[data-screen=tasks]")), { timeout: 40000, message: "the tasks screen" });
  const find = (xpath) => waitFor(() => driver.findElement(By.xpath(xpath)), { message: xpath });
  const groupRow = (category) => find(`//div[@role='group' and @aria-label='${category}']/div[@role='button']`);
  const taskRow = (title) => find(`//div[@role='group']//div[@role='button'][.//span[normalize-space()='${title}']]`);
  const menuItem = (label) => find(`//*[@role='menu']//*[@role='menuitem'][normalize-space()='${label}' or starts-with(normalize-space(), '${label}')]`);
  const dialogButton = (label) => find(`//*[@role='dialog']//button[normalize-space()='${label}']`);
  const rows = () => sqlite(database, "SELECT title, category, status FROM tasks ORDER BY sort_order, title");
  const toastTexts = () => driver.executeScript("return [...document.querySelectorAll('[role=status]')].map((e) => e.textContent)");
  const waitForToast = (pattern) =>
    waitFor(async () => (await toastTexts()).some((text) => pattern.test(text)), { message: `a toast ${pattern}` });
  const rowTitles = (category) =>
    driver.executeScript(
      `return [...document.querySelectorAll('[role=group][aria-label="' + arguments[0] + '"] [role=button][tabindex="0"]')]
         .slice(1).map((row) => row.textContent)`,
      category,
    );

  // The pointer onto the row, then onto the row's tool button, and a press.
  async function openRowMenu(row, buttonLabel) {
    await pointAt(row);
    const tool = await waitFor(() => row.findElement(By.css(`button[aria-label='${buttonLabel}']`)), { message: buttonLabel });
    await press(tool);
  }

  before(async () => {
    // A first start makes the database; the tasks go in while the program is away.
    await start();
    await stop();
    for (const [id, title, category, order] of TASKS) {
      await sqlite(
        database,
        `INSERT INTO tasks (id, title, category, sort_order, created_at, updated_at) VALUES ('${id}', '${title}', '${category}', ${order}, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z')`,
      );
    }
    await start();
    await tasksScreen();
  });
  after(async () => {
    if (app) await stop();
    home.remove();
  });

  test("the task menu pins, renames and deletes by pointer, and the pinned order survives a restart", async () => {
    await press(await groupRow("数学"));
    await openRowMenu(await taskRow("丙"), "任务菜单");
    await press(await menuItem("置顶任务"));
    await waitFor(async () => (await rows()).filter((r) => r.category === "数学").map((r) => r.title).join() === "丙,甲,乙", {
      message: "丙 first in 数学",
    });
    assert.deepEqual(await rowTitles("数学"), ["丙", "甲", "乙"]);

    await openRowMenu(await taskRow("乙"), "任务菜单");
    await press(await menuItem("重命名"));
    const field = await find("//input[@aria-label='任务名称']");
    // The field comes with its text selected, so typing replaces it. The
    // driver types only what a keyboard layout has keys for.
    await field.sendKeys("Yi 2", Key.ENTER);
    await waitFor(async () => (await rows()).some((r) => r.title === "Yi 2"), { message: "the new title stored" });

    await openRowMenu(await taskRow("甲"), "任务菜单");
    await press(await menuItem("删除"));
    await find("//*[@role='dialog'][contains(., '确定要删除任务「甲」吗？此操作不可撤销。')]");
    assert.ok((await rows()).some((r) => r.title === "甲"), "deleted before the confirmation");
    await press(await dialogButton("删除"));
    await waitFor(async () => !(await rows()).some((r) => r.title === "甲"), { message: "甲 deleted" });
    await screenshot(driver, "controls-task-menu");

    await restart();
    await tasksScreen();
    await press(await groupRow("数学"));
    await waitFor(async () => (await rowTitles("数学")).join() === "丙,Yi 2", { message: "the stored order after the restart" });
  });

  test("the category menu renames, archives after naming the count, and deletes after naming the count", async () => {
    await openRowMenu(await groupRow("英语"), "分类菜单");
    await press(await menuItem("重命名"));
    const field = await find("//input[@aria-label='分类名称']");
    await field.sendKeys("Languages", Key.ENTER);
    await waitFor(async () => (await rows()).filter((r) => r.category === "Languages").length === 2, { message: "both tasks renamed" });

    await openRowMenu(await groupRow("Languages"), "分类菜单");
    await press(await menuItem("归档"));
    await find("//*[@role='dialog'][contains(., '确定要归档「Languages」中的 2 个任务吗？')]");
    await press(await dialogButton("归档"));
    await waitForToast(/^已归档 2 个任务$/);
    assert.deepEqual(
      (await rows()).filter((r) => r.category === "Languages").map((r) => r.status),
      ["archived", "archived"],
    );

    await openRowMenu(await groupRow("Languages"), "分类菜单");
    await press(await menuItem("删除"));
    await find("//*[@role='dialog'][contains(., '确定要删除「Languages」及其中的 2 个任务吗？此操作不可撤销。')]");
    await press(await dialogButton("删除"));
    await waitFor(async () => (await rows()).every((r) => r.category !== "Languages"), { message: "the category's tasks deleted" });
    await waitFor(async () => (await driver.findElements(By.css("[role=group][aria-label='Languages']"))).length === 0, {
      message: "the group to go",
    });
  });

  test("the file buttons and the user menu's 消息 and 报告问题 say they are unavailable; 语言 leads to the language setting", async () => {
    await openRowMenu(await groupRow("数学"), "分类菜单");
    await press(await menuItem("文件管理"));
    await waitForToast(/^文件管理暂不可用/);

    const userButton = await find("//button[.//span[normalize-space()='学习者']]");
    await press(userButton);
    await press(await menuItem("消息"));
    await waitForToast(/^消息暂不可用/);
    await press(await menuItem("报告问题"));
    await waitForToast(/^报告问题暂不可用/);
    await press(await menuItem("语言"));
    await waitFor(async () => (await driver.executeScript("return location.pathname + location.hash")) === "/settings#language", {
      message: "the settings screen at the language row",
    });
    await waitFor(
      () => driver.executeScript("return document.activeElement?.getAttribute('aria-labelledby') === 'setting-language'"),
      { timeout: 30000, message: "the language drop-down focused" },
    );
    await screenshot(driver, "controls-language");
  });

  test("开机自启动 writes and removes the start-at-login entry, and shows an entry made elsewhere after a restart", async () => {
    const toggle = await find("//button[@aria-labelledby='setting-autoStart']");
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", toggle);
    assert.equal(await toggle.getAttribute("aria-pressed"), "false");
    await press(toggle);
    await waitFor(() => existsSync(autostartEntry), { message: "the entry on disk" });
    assert.match(readFileSync(autostartEntry, "utf8"), new RegExp(`\\nExec="${program.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}"\\n`));
    await waitFor(async () => (await toggle.getAttribute("aria-pressed")) === "true", { message: "the switch on" });
    await press(toggle);
    await waitFor(() => !existsSync(autostartEntry), { message: "the entry removed" });
    await waitFor(async () => (await sqlite(database, "SELECT value FROM settings WHERE key = 'autoStart'"))[0]?.value === "false", {
      message: "the stored switch off",
    });

    await stop();
    mkdirSync(join(home.env.XDG_CONFIG_HOME, "autostart"), { recursive: true });
    writeFileSync(autostartEntry, `[Desktop Entry]\nType=Application\nName=Quenlow\nExec="${program}"\n`);
    await start("/settings");
    const shown = await find("//button[@aria-labelledby='setting-autoStart']");
    await waitFor(async () => (await shown.getAttribute("aria-pressed")) === "true", { timeout: 30000, message: "the switch showing the entry" });
  });

  test("the theme colour and 跟随系统 survive a restart", async () => {
    // The driver's own click here: it scrolls the tile into view itself, where
    // a scroll of ours may still be moving the card when the pointer presses.
    const tile = (label) => find(`//button[normalize-space()='${label}']`);
    await (await tile("森林绿")).click();
    await (await tile("跟随系统")).click();
    const brand = () => driver.executeScript("return document.documentElement.style.getPropertyValue('--brand-500')");
    await waitFor(async () => (await brand()) === "#22c55e", { message: "the green brand colour" });
    await waitFor(async () => (await sqlite(database, "SELECT value FROM settings WHERE key = 'themeMode'"))[0]?.value === "system", {
      message: "the stored theme mode",
    });

    await restart("/settings");
    await waitFor(async () => (await brand()) === "#22c55e", { timeout: 30000, message: "the green brand colour after the restart" });
    const pressed = async (label) => (await (await tile(label)).getAttribute("aria-pressed")) === "true";
    await waitFor(() => pressed("跟随系统"), { message: "跟随系统 chosen after the restart" });
    assert.equal(await pressed("森林绿"), true);
    await screenshot(driver, "controls-theme-after-restart");
  });

  test("a recorded shortcut answers at once and after a restart", async () => {
    const row = await find("//button[@data-shortcut-id='toggleSidebar']");
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", row);
    await press(row);
    await waitFor(async () => /按下新按键\.\.\./.test(await row.getText()), { message: "the row to wait for keys" });
    await driver.actions().keyDown(Key.ALT).sendKeys("s").keyUp(Key.ALT).perform();
    await waitFor(async () => (await row.getText()).includes("Alt+S"), { message: "the captured keys" });
    const sidebarWidth = () => driver.executeScript("return document.querySelector('[data-testid=sidebar-container]').style.width");
    assert.equal(await sidebarWidth(), "224px");
    await driver.actions().keyDown(Key.ALT).sendKeys("s").keyUp(Key.ALT).perform();
    await waitFor(async () => (await sidebarWidth()) === "0px", { message: "the sidebar to collapse" });

    await restart();
    await tasksScreen();
    await driver.actions().keyDown(Key.ALT).sendKeys("s").keyUp(Key.ALT).perform();
    await waitFor(async () => (await sidebarWidth()) === "0px", { message: "the sidebar to collapse after the restart" });
    // Had the old binding answered, this Alt+S would collapse the sidebar again.
    await driver.actions().keyDown(Key.CONTROL).sendKeys("b").keyUp(Key.CONTROL).perform();
    await driver.actions().keyDown(Key.ALT).sendKeys("s").keyUp(Key.ALT).perform();
    await waitFor(async () => (await sidebarWidth()) === "224px", { message: "the sidebar back, the old Ctrl+B unbound" });
  });
});
