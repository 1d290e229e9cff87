// The page's chrome in the real program: start-up with a broken database,
// the title bar's drag region and window buttons, the font-size keys, the
// theme switch and the search palette.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";
import { By, Key } from "selenium-webdriver";
import {
  appUrl, findWindow, geometry, isMapped, screenshot, screenSize, sleep, startSession, trayMenu, waitFor, waitForScreen, windowProperty,
} from "./harness.mjs";

const run = promisify(execFile);
// The window manager and the page answer a window change in well under a
// second on a quiet machine, but a busy one can take several.
const WINDOW_WAIT_MS = 20000;

async function endProgram(pid) {
  try {
    process.kill(pid, "SIGTERM");
  } catch {
    return;
  }
  await waitFor(() => {
    try {
      process.kill(pid, 0);
      return false;
    } catch {
      return true;
    }
  }, { timeout: 5000, message: `process ${pid} to end` });
}

// Two presses 120 ms apart, as a person double-clicks.
const doublePress = (x, y) =>
  run("xdotool", ["mousemove", String(x), String(y), "click", "--repeat", "2", "--delay", "120", "1"]);

// The top-level windows of a process that the window manager manages.
async function managedWindows(pid) {
  const { stdout } = await run("wmctrl", ["-lp"]);
  return stdout
    .split("\n")
    .map((line) => line.trim().split(/\s+/))
    .filter((cols) => Number(cols[2]) === pid)
    .map((cols) => Number(cols[0]));
}

async function storedSetting(home, key) {
  const file = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  const { stdout } = await run("sqlite3", [file, `SELECT value FROM settings WHERE key = '${key}'`]);
  return stdout.trim();
}

const rootFontSize = (driver) => driver.executeScript("return document.documentElement.style.fontSize");
const press = (driver, modifier, key) => driver.actions().keyDown(modifier).sendKeys(key).keyUp(modifier).perform();
const button = (driver, label) => driver.findElement(By.css(`button[aria-label="${label}"]`));

describe("start-up with a database that cannot be opened", { timeout: 60000 }, () => {
  test("shows exactly one native message box and still opens the home route", async () => {
    const data = mkdtempSync(join(tmpdir(), "quenlow-e2e-data-"));
    // A folder in place of the database file cannot be opened as a database.
    mkdirSync(join(data, "com.quenlow.app", "quenlow.db"), { recursive: true });
    const app = await startSession({ env: { XDG_DATA_HOME: data } });
    try {
      const main = Number(await findWindow(app.pid));
      await waitFor(async () => (await managedWindows(app.pid)).length >= 2, { message: "the message box" });
      // A second box would show within this second: the pause is what is checked.
      await sleep(1000);
      const boxes = (await managedWindows(app.pid)).filter((id) => id !== main);
      assert.equal(boxes.length, 1, `message boxes: ${boxes.join(", ")}`);
      await waitFor(async () => (await app.driver.executeScript("return location.pathname")) === "/home", { message: "the home route" });
      await waitFor(async () => (await app.driver.findElements(By.css("[data-testid=main-frame]")))[0]?.isDisplayed(), {
        message: "the main frame",
      });
    } finally {
      // The open message box keeps the program running after the session ends,
      // and its web processes may still write to the cache folder for a moment.
      await endProgram(app.pid);
      await app.stop().catch(async (error) => {
        if (error.code !== "ENOTEMPTY") throw error;
        await waitFor(() => {
          try {
            app.home.remove();
            return true;
          } catch {
            return false;
          }
        }, { message: "the web processes to leave the home folder" });
      });
      rmSync(data, { recursive: true, force: true });
    }
  });
});

describe("window chrome", { timeout: 240000 }, () => {
  let app;
  let windowId;
  before(async () => {
    app = await startSession({ trayHost: true });
    windowId = await findWindow(app.pid);
    // A first start without an AI model opens the onboarding, which has no
    // window chrome; the chrome is tested on the home screen.
    await waitFor(async () => (await app.driver.executeScript("return location.pathname")) === "/onboarding", {
      timeout: 15000,
      message: "the first start's onboarding",
    });
    await app.driver.get(`${appUrl}/home`);
    await waitFor(() => app.driver.executeScript("return !!document.querySelector('[data-testid=main-frame]')"), {
      message: "the layout",
    });
    // The pointer tests need a page that answers at once: the home screen's
    // first drawing (its charts included) is over once its fade-in has ended.
    await waitForScreen(app.driver, "home");
  });
  after(async () => app?.stop());

  test("the window buttons maximise and restore, minimise and hide to the tray", async () => {
    const { driver } = app;
    await button(driver, "最大化").click();
    const screen = await screenSize();
    await waitFor(async () => (await geometry(windowId)).width === screen.width, { timeout: WINDOW_WAIT_MS, message: "maximised" });
    await waitFor(() => button(driver, "还原").isDisplayed(), { message: "the restore button" });
    await button(driver, "还原").click();
    await waitFor(async () => (await geometry(windowId)).width === 1200, { timeout: WINDOW_WAIT_MS, message: "restored" });
    await waitFor(() => button(driver, "最大化").isDisplayed(), { message: "the maximise button" });

    await button(driver, "最小化").click();
    await waitFor(async () => /_NET_WM_STATE_HIDDEN/.test(await windowProperty(windowId, "_NET_WM_STATE")) || !(await isMapped(windowId)), {
      timeout: WINDOW_WAIT_MS,
      message: "the window to minimise",
    });
    await run("xdotool", ["windowactivate", "--sync", windowId]).catch(() => run("xdotool", ["windowmap", windowId]));
    await waitFor(() => isMapped(windowId), { timeout: WINDOW_WAIT_MS, message: "the window to come back" });

    // A real press: WebDriver's own click waits for the page to render again,
    // which a hidden window never does.
    const hide = await button(driver, "关闭到托盘").getRect();
    const at = await geometry(windowId);
    await run("xdotool", ["mousemove", String(at.x + Math.round(hide.x + hide.width / 2)), String(at.y + Math.round(hide.y + hide.height / 2)), "click", "1"]);
    await waitFor(async () => !(await isMapped(windowId)), { timeout: WINDOW_WAIT_MS, message: "the window to hide" });
    const tray = await trayMenu(app.pid);
    await tray.click("显示窗口");
    await waitFor(() => isMapped(windowId), { timeout: WINDOW_WAIT_MS, message: "the window to show again" });
  });

  test("pressing a title-bar button never moves the window", async () => {
    const start = await geometry(windowId);
    const search = await button(app.driver, "搜索 (Ctrl+K)").getRect();
    const x = start.x + Math.round(search.x + search.width / 2);
    const y = start.y + Math.round(search.y + search.height / 2);
    await run("xdotool", ["mousemove", String(x), String(y), "mousedown", "1"]);
    await run("xdotool", ["mousemove", String(x + 80), String(y + 80)]);
    await run("xdotool", ["mouseup", "1"]);
    // A move would have begun within half a second: the pause is what is checked.
    await sleep(500);
    const now = await geometry(windowId);
    assert.deepEqual({ x: now.x, y: now.y }, { x: start.x, y: start.y });
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  });

  test("dragging the middle of the title bar moves the window; a double press maximises and restores it", async () => {
    const start = await geometry(windowId);
    const x = start.x + Math.round(start.width / 2);
    const y = start.y + 14;
    await run("xdotool", ["mousemove", String(x), String(y)]);
    await run("xdotool", ["mousedown", "1"]);
    for (let step = 1; step <= 10; step++) {
      await run("xdotool", ["mousemove", String(x - 12 * step), String(y + 6 * step)]);
      // Paced as a hand moves.
      await sleep(30);
    }
    await run("xdotool", ["mouseup", "1"]);
    const moved = await waitFor(async () => {
      const now = await geometry(windowId);
      return (now.x !== start.x || now.y !== start.y) && now;
    }, { timeout: WINDOW_WAIT_MS, message: "the window to move" });
    assert.ok(Math.abs(moved.x - (start.x - 120)) <= 4 && Math.abs(moved.y - (start.y + 60)) <= 4, JSON.stringify(moved));

    const screen = await screenSize();
    await doublePress(moved.x + 400, moved.y + 14);
    const maximised = await waitFor(async () => {
      const now = await geometry(windowId);
      return now.width === screen.width && now;
    }, { timeout: WINDOW_WAIT_MS, message: "the window to maximise" });
    // The window manager may set the state a moment after the size.
    await waitFor(async () => /_NET_WM_STATE_MAXIMIZED_HORZ/.test(await windowProperty(windowId, "_NET_WM_STATE")), {
      timeout: WINDOW_WAIT_MS,
      message: "the maximised state",
    });
    // Only the button itself flips its icon.
    assert.ok(await button(app.driver, "最大化").isDisplayed());
    // The page takes its new size before the next press.
    await waitFor(async () => (await app.script("return innerWidth")) === screen.width, { message: "the page's maximised width" });
    await doublePress(maximised.x + 400, maximised.y + 14);
    await waitFor(async () => (await geometry(windowId)).width === 1200, { timeout: WINDOW_WAIT_MS, message: "the window to restore" });
  });

  test("Ctrl+= and Ctrl+0 change the root font size and the stored setting", async () => {
    const { driver } = app;
    assert.equal(await rootFontSize(driver), "14px");
    await press(driver, Key.CONTROL, "=");
    await waitFor(async () => (await rootFontSize(driver)) === "15px", { message: "15px" });
    await waitFor(async () => (await storedSetting(app.home, "fontSize")) === "15", { message: "the stored 15" });
    assert.equal(await driver.executeScript("return document.querySelector('header').getBoundingClientRect().height"), 15 * 2.25);
    await press(driver, Key.CONTROL, "0");
    await waitFor(async () => (await rootFontSize(driver)) === "14px", { message: "14px" });
    await waitFor(async () => (await storedSetting(app.home, "fontSize")) === "14", { message: "the stored 14" });
  });

  test("the user menu's 主题 switches to the dark tokens and back", async () => {
    const { driver } = app;
    const themeItem = () =>
      waitFor(async () => (await driver.findElements(By.xpath("//button[@role='menuitem'][.//span[text()='主题']]")))[0], {
        message: "the menu's 主题",
      });
    const background = () =>
      driver.executeScript("return getComputedStyle(document.querySelector('[data-testid=main-frame]')).backgroundColor");
    assert.equal(await background(), "rgb(250, 249, 245)");
    await screenshot(driver, "shell-light");

    await driver.findElement(By.xpath("//button[.//span[text()='学习者']]")).click();
    await (await themeItem()).click();
    await waitFor(async () => (await background()) === "rgb(38, 38, 36)", { message: "the dark background" });
    assert.equal(await driver.executeScript("return document.documentElement.classList.contains('dark')"), true);
    await waitFor(async () => (await storedSetting(app.home, "darkMode")) === "true", { message: "the stored dark mode" });
    await screenshot(driver, "shell-dark-menu");
    await driver.findElement(By.css("[data-testid=main-frame]")).click();
    await waitFor(async () => (await driver.findElements(By.css("[role=menuitem]"))).length === 0, { message: "the menu to close" });
    await screenshot(driver, "shell-dark");

    await driver.findElement(By.xpath("//button[.//span[text()='学习者']]")).click();
    await (await themeItem()).click();
    await waitFor(async () => (await background()) === "rgb(250, 249, 245)", { message: "the light background" });
    await waitFor(async () => (await storedSetting(app.home, "darkMode")) === "false", { message: "the stored light mode" });
    await driver.findElement(By.css("[data-testid=main-frame]")).click();
  });

  test("the search palette opens on Ctrl+K and closes on Escape", async () => {
    const { driver } = app;
    const palette = () => driver.findElements(By.css("input[placeholder='搜索任务名称及内容...']"));
    assert.equal((await palette()).length, 0);
    await press(driver, Key.CONTROL, "k");
    await waitFor(async () => (await palette()).length === 1, { message: "the palette" });
    await waitFor(async () => (await driver.switchTo().activeElement().getAttribute("placeholder")) === "搜索任务名称及内容...", {
      message: "the focused query",
    });
    // The palette fades in over the home screen; it counts once it is visible.
    await waitFor(() => driver.findElement(By.xpath("//p[text()='输入关键词搜索任务']")).isDisplayed(), { message: "the empty-query hint" });
    await screenshot(driver, "shell-palette");
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitFor(async () => (await palette()).length === 0, { message: "the palette to close" });
  });
});
