// The tray's 退出 and a start without the default window icon, with the
// program started directly so that its exit status and standard error can be
// read.
import assert from "node:assert/strict";
import { existsSync, readFileSync, realpathSync } from "node:fs";
import { describe, test } from "node:test";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import {
  closeWindow,
  findTrayMenu,
  ownLines,
  findWindow,
  isMapped,
  sleep,
  sqlite,
  startDrivenProgram,
  startProgram,
  startTrayHost,
  trayMenu,
  waitFor,
  waitForSchema,
} from "./harness.mjs";

const run = promisify(execFile);

// Registers quit work in the page the way its own listeners do: "marker"
// writes the file `arguments[1]` through the bridge two seconds after the quit
// request (long enough for the checks made while it waits, on a busy machine); "never" never settles. (The page's content policy allows no eval.)
const registerQuitWork = `
  const [kind, path] = arguments;
  const writeMarker = () =>
    window.webkit.messageHandlers.bridge.postMessage({
      cmd: "plugin:fs|write_text_file",
      args: {},
      headers: { path: encodeURIComponent(path), options: "{}" },
      body: new TextEncoder().encode("pushed"),
    });
  const work = () =>
    kind === "marker" ? new Promise((resolve) => setTimeout(resolve, 2000)).then(writeMarker) : new Promise(() => {});
  window.addEventListener("quenlow:quit-requested", (event) => event.detail.waitUntil(work()));
`;

// The time from `start` to the program's exit, and whether the marker was
// there when it exited.
function exitOfProgram(app, start, marker) {
  return app.exited.then((result) => ({ ...result, elapsed: Date.now() - start, marker: existsSync(marker) }));
}

describe("tray", { timeout: 120000 }, () => {
  test("退出 ends the program with exit code 0, also while the window is hidden", async () => {
    const app = await startProgram({ trayHost: true });
    try {
      const windowId = await findWindow(app.pid);
      await closeWindow(windowId);
      await waitFor(async () => !(await isMapped(windowId)), { timeout: 5000, message: "the window to hide" });
      assert.equal(app.child.exitCode, null, "closing the window must not end the program");

      const tray = await trayMenu(app.pid);
      await tray.click("退出");
      const result = await Promise.race([app.exited, sleep(5000).then(() => "still running")]);
      assert.deepEqual(result, { code: 0, signal: null });
      assert.deepEqual(ownLines(app.stderr()), []);
    } finally {
      await app.stop();
    }
  });

  test("退出 waits for the page's quit work, also while the window is hidden, and ignores a second click", async () => {
    const app = await startDrivenProgram({ trayHost: true });
    try {
      const marker = `${realpathSync(app.home.env.XDG_DATA_HOME)}/com.quenlow.app/quit-marker.txt`;
      await app.driver.executeScript(registerQuitWork, "marker", marker);
      const windowId = await findWindow(app.pid);
      await closeWindow(windowId);
      await waitFor(async () => !(await isMapped(windowId)), { timeout: 5000, message: "the window to hide" });

      const tray = await trayMenu(app.pid);
      const clicked = Date.now();
      const exit = exitOfProgram(app, clicked, marker);
      await tray.click("退出");
      // The second 退出 comes while the first still waits for the page's work.
      await sleep(300);
      await tray.click("退出");
      assert.equal(app.child.exitCode, null, "the program must wait for the page's work");
      assert.equal(existsSync(marker), false);

      const result = await Promise.race([exit, sleep(8000).then(() => "still running")]);
      assert.equal(typeof result, "object", "the program did not exit within 8 s");
      assert.deepEqual({ code: result.code, signal: result.signal, marker: result.marker }, { code: 0, signal: null, marker: true });
      assert.ok(result.elapsed >= 2000, `exited ${result.elapsed} ms after the click`);
      assert.equal(readFileSync(marker, "utf8"), "pushed");
      assert.deepEqual(ownLines(app.stderr()), []);
    } finally {
      await app.stop();
    }
  });

  test("退出 ends the program after about 10 s when the page's quit work never settles", async () => {
    const app = await startDrivenProgram();
    try {
      const marker = `${realpathSync(app.home.env.XDG_DATA_HOME)}/com.quenlow.app/never-written.txt`;
      await app.driver.executeScript(registerQuitWork, "never", marker);

      const tray = await trayMenu(app.pid);
      const clicked = Date.now();
      const exit = exitOfProgram(app, clicked, marker);
      await tray.click("退出");
      const result = await Promise.race([exit, sleep(14000).then(() => "still running")]);
      assert.equal(typeof result, "object", "the program did not exit within 14 s");
      assert.deepEqual({ code: result.code, signal: result.signal }, { code: 0, signal: null });
      assert.ok(result.elapsed >= 9500 && result.elapsed < 12000, `exited ${result.elapsed} ms after the click`);
    } finally {
      await app.stop();
    }
  });

  test("without the default window icon the program says so and runs without a tray", async () => {
    const app = await startProgram({ env: { QUENLOW_WITHOUT_DEFAULT_ICON: "1" } });
    try {
      await findWindow(app.pid);
      await waitFor(() => ownLines(app.stderr()).length > 0, { timeout: 5000, message: "a line on standard error" });
      assert.deepEqual(ownLines(app.stderr()), ["[lib] No default window icon available; skipping tray setup"]);
      assert.match(app.stderr(), /^\[lib\] No default window icon available; skipping tray setup\n/m);
      // A pause the test is about: no tray menu may appear within it.
      await sleep(500);
      assert.equal(await findTrayMenu(app.pid), null);
      assert.equal(app.child.exitCode, null);
    } finally {
      await app.stop();
    }
  });
});

// The page's own close button, as the title bar sends it.
const pressCloseButton = `
  window.webkit.messageHandlers.bridge.postMessage({ cmd: "plugin:window|hide", args: {}, headers: {} });
`;

// What a close does, as the host holds it; null when the call fails.
const readCloseToTray = `
  return window.webkit.messageHandlers.bridge
    .postMessage({ cmd: "plugin:window|is_close_to_tray", args: { label: "main" }, headers: {} })
    .catch(() => null);
`;

// The items the stand-in tray host has been given.
async function registeredItems() {
  const { stdout } = await run("busctl", ["--user", "--json=short", "get-property", "org.kde.StatusNotifierWatcher",
    "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"]);
  return JSON.parse(stdout).data;
}

describe("closing the window", { timeout: 180000 }, () => {
  for (const [closer, close] of [
    ["the window manager's close", async (app, windowId) => closeWindow(windowId)],
    ["the title bar's close button", async (app) => app.driver.executeScript(pressCloseButton)],
  ]) {
    test(`without a tray, ${closer} quits, after the page's quit work`, async () => {
      const app = await startDrivenProgram();
      try {
        const marker = `${realpathSync(app.home.env.XDG_DATA_HOME)}/com.quenlow.app/quit-marker.txt`;
        await app.driver.executeScript(registerQuitWork, "marker", marker);
        const windowId = await findWindow(app.pid);
        const exit = exitOfProgram(app, Date.now(), marker);
        await close(app, windowId);
        const result = await Promise.race([exit, sleep(10000).then(() => "still running")]);
        assert.equal(typeof result, "object", "the program did not exit within 10 s");
        assert.deepEqual({ code: result.code, signal: result.signal, marker: result.marker }, { code: 0, signal: null, marker: true });
        assert.deepEqual(ownLines(app.stderr()), []);
      } finally {
        await app.stop();
      }
    });
  }

  test("a tray host that comes or goes while the program runs decides what a close does", async () => {
    const app = await startDrivenProgram();
    let host;
    try {
      const windowId = await findWindow(app.pid);
      host = await startTrayHost();
      await waitFor(async () => (await registeredItems()).length > 0, { timeout: 10000, message: "the tray icon to register" });

      await closeWindow(windowId);
      await waitFor(async () => !(await isMapped(windowId)), { timeout: 5000, message: "the window to hide" });
      // A pause the test is about: the program must not end within it.
      await sleep(1000);
      assert.equal(app.child.exitCode, null, "with a tray, closing must not end the program");
      await (await trayMenu(app.pid)).click("显示窗口");
      await waitFor(() => isMapped(windowId), { timeout: 5000, message: "the window to show again" });

      await host.stop();
      host = null;
      const exit = exitOfProgram(app, Date.now(), "");
      await closeWindow(windowId);
      const result = await Promise.race([exit, sleep(10000).then(() => "still running")]);
      assert.deepEqual(result === "still running" ? result : { code: result.code, signal: result.signal }, { code: 0, signal: null });
    } finally {
      await host?.stop();
      await app.stop();
    }
  });

  test("with a tray, 关闭时最小化到托盘 switched off makes a close quit", async () => {
    const app = await startDrivenProgram({ trayHost: true });
    try {
      const database = `${app.home.env.XDG_DATA_HOME}/com.quenlow.app/quenlow.db`;
      await waitForSchema(database);
      await sqlite(database, "INSERT OR REPLACE INTO settings (key, value) VALUES ('minimizeToTray', 'false')");
      await app.driver.navigate().refresh();
      // The fresh page reports the setting as soon as it has read it; the
      // close comes right then, before anything of the page has settled.
      await waitFor(async () => (await app.driver.executeScript(readCloseToTray)) === false, {
        timeout: 30000,
        message: "the page to tell the host that a close quits",
      });
      const windowId = await findWindow(app.pid);
      const exit = exitOfProgram(app, Date.now(), "");
      await closeWindow(windowId);
      const result = await Promise.race([exit, sleep(10000).then(() => "still running")]);
      assert.deepEqual(result === "still running" ? result : { code: result.code, signal: result.signal }, { code: 0, signal: null });
    } finally {
      await app.stop();
    }
  });
});
