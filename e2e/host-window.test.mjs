// The window, its page, the bridge transport and close-to-tray, driven
// through WebKitWebDriver.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import {
  appUrl, closeWindow, findWindow, geometry, isMapped, screenSize, screenshot, sleep, startSession, trayMenu,
  waitFor, waitForPage, windowProperty,
} from "./harness.mjs";
import { execFile } from "node:child_process";
import { createServer } from "node:http";
import { By } from "selenium-webdriver";
import { promisify } from "node:util";

const run = promisify(execFile);

describe("window main", { timeout: 90000 }, () => {
  let app;
  let windowId;
  before(async () => {
    app = await startSession({ trayHost: true });
    windowId = await findWindow(app.pid);
  });
  after(async () => app?.stop());

  test("opens undecorated at 1200 x 800 in the centre of the screen", async () => {
    const screen = await screenSize();
    // The window manager places the window a moment after it is mapped.
    const centred = (box) => Math.abs(box.x - (screen.width - 1200) / 2) <= 1 && Math.abs(box.y - (screen.height - 800) / 2) <= 1;
    await waitFor(async () => centred(await geometry(windowId)), { timeout: 5000, message: "the window in the centre" }).catch(() => {});
    const box = await geometry(windowId);
    await screenshot(app.driver, "window-opened");
    assert.deepEqual({ width: box.width, height: box.height }, { width: 1200, height: 800 });
    assert.ok(Math.abs(box.x - (screen.width - 1200) / 2) <= 1, `x ${box.x}`);
    assert.ok(Math.abs(box.y - (screen.height - 800) / 2) <= 1, `y ${box.y}`);
    // Motif hints: flags 0x2 (decorations given) with decorations 0.
    assert.match(await windowProperty(windowId, "_MOTIF_WM_HINTS"), /= 0x2, 0x0, 0x0/);
    assert.equal(await app.driver.getTitle(), "Quenlow");
  });

  test("cannot be made smaller than 800 x 600, but larger", async () => {
    await run("xdotool", ["windowsize", windowId, "500", "400"]);
    // A pause the test is about: the window must not shrink below its minimum within it.
    await sleep(300);
    let box = await geometry(windowId);
    assert.ok(box.width >= 800 && box.height >= 600, `shrunk to ${box.width} x ${box.height}`);
    await run("xdotool", ["windowsize", windowId, "1400", "900"]);
    box = await waitFor(async () => {
      const now = await geometry(windowId);
      return now.width === 1400 && now.height === 900 && now;
    }, { timeout: 3000, message: "the window to grow to 1400 x 900" });
    await run("xdotool", ["windowsize", windowId, "1200", "800"]);
  });

  test("shows the page from the asset table, and a reload on a client route gets the entry document", async () => {
    const { driver } = app;
    // The program opens the entry document; the page's router then shows its
    // start screen, and a first start without an AI model goes on to the onboarding.
    // The onboarding is loaded on demand, which takes longer on a first, cold start.
    await waitFor(async () => (await driver.getCurrentUrl()) === `${appUrl}/onboarding`, {
      timeout: 15000,
      message: "the entry document to route to /home and the first start on to /onboarding",
    });
    assert.ok(await driver.executeScript("return !!document.querySelector('[data-testid=app-root]')"));
    assert.equal(await driver.executeScript("return document.documentElement.lang"), "zh-CN");

    await driver.executeScript("history.pushState({}, '', '/notes/3')");
    await driver.navigate().refresh();
    await waitForPage(driver);
    assert.equal(await driver.executeScript("return location.pathname"), "/notes/3");
    assert.ok(await driver.executeScript("return !!document.querySelector('[data-testid=app-root]')"));
    assert.equal(await driver.getTitle(), "Quenlow");
  });

  test("refuses a script from an origin the content policy does not list", async () => {
    const violation = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      document.addEventListener("securitypolicyviolation", (e) =>
        done({ directive: e.effectiveDirective, blocked: e.blockedURI }), { once: true });
      const script = document.createElement("script");
      script.src = "http://127.0.0.1:9/unlisted.js";
      document.head.append(script);
    `);
    assert.equal(violation.directive, "script-src-elem");
    assert.equal(violation.blocked, "http://127.0.0.1:9/unlisted.js");
  });

  test("answers bridge requests of its own page, with the host's error text", async () => {
    const answer = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const bridge = window.webkit.messageHandlers.bridge;
      const outcome = (p) => p.then((value) => ({ ok: true, value }), (error) => ({ ok: false, kind: error.kind, error: error.message }));
      Promise.all([
        outcome(bridge.postMessage({ cmd: "plugin:app|version", args: {}, headers: {} })),
        outcome(bridge.postMessage({ cmd: "plugin:window|set_title", args: { label: "main", title: "x" }, headers: {} })),
        outcome(bridge.postMessage({ cmd: 42 })),
        outcome(bridge.postMessage({ cmd: "plugin:fs|write_file", args: {}, headers: {}, body: "text" })),
        outcome(bridge.postMessage({ cmd: "plugin:app|version\u0000x", args: {}, headers: {} })),
      ]).then(done);
    `);
    assert.deepEqual(answer, [
      { ok: true, value: "1.0.0" },
      { ok: false, kind: "refused", error: "Command plugin:window|set_title not allowed by ACL" },
      { ok: false, kind: "invalid", error: "malformed bridge request: the request's cmd must be a string" },
      { ok: false, kind: "invalid", error: "malformed bridge request: body must be a Uint8Array" },
      { ok: false, kind: "refused", error: "Command plugin:app|version\\x00x not allowed by ACL" },
    ]);
  });

  test("a link it does not open is shown to the student as a toast", async () => {
    const toasts = () => app.script("return [...document.querySelectorAll('[role=status]')].map((el) => el.textContent)");
    // A link of a note or a reply: followed, or opened in a new window.
    for (const [target, href] of [["_self", "smb://server/followed"], ["_blank", "smb://server/new-window"]]) {
      await app.script(`
        const link = document.createElement("a");
        Object.assign(link, { id: "e2e-link", href: arguments[0], target: arguments[1], textContent: "链接" });
        Object.assign(link.style, { position: "fixed", left: "300px", top: "300px", zIndex: 100000 });
        document.body.append(link);
      `, href, target);
      await app.click(app.find(By.css("#e2e-link")));
      await waitFor(async () => (await toasts()).includes(`不支持打开此类链接：${href}`), {
        timeout: 10000,
        message: `the toast of the refused ${href}`,
      });
      await app.script("document.getElementById('e2e-link').remove()");
    }
  });

  test("keeps the bridge out of frames", async () => {
    const { driver } = app;
    await driver.executeScript(`
      const frame = document.createElement("iframe");
      frame.id = "probe";
      frame.srcdoc = "<p>frame</p>";
      document.body.append(frame);
    `);
    await waitFor(() => driver.executeScript("return document.getElementById('probe').contentDocument?.readyState === 'complete'"),
      { timeout: 5000, message: "the frame to load" });
    await driver.switchTo().frame(await driver.findElement({ id: "probe" }));
    const inFrame = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const channel = new MessageChannel();
      // A frame offering the top page a port of its own must not take over the bridge.
      top.postMessage({ quenlowBridgePort: true }, "*", [channel.port2]);
      channel.port1.onmessage = () => done("the frame received a request");
      setTimeout(() => done(typeof window.webkit), 500);
    `);
    await driver.switchTo().defaultContent();
    assert.equal(inFrame, "undefined");
    const topStillWorks = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      window.webkit.messageHandlers.bridge.postMessage({ cmd: "plugin:window|close", args: {}, headers: {} })
        .then(() => done("resolved"), (e) => done(e.message));
    `);
    assert.equal(topStillWorks, "Command plugin:window|close not allowed by ACL");
    await driver.executeScript("document.getElementById('probe').remove()");
  });

  test("a press on a drag region moves the window, a double press toggles maximise", async () => {
    const { driver } = app;
    await driver.executeScript(`
      for (const [id, mark, top] of [["drag", "", 0], ["nodrag", "false", 40]]) {
        const bar = document.createElement("div");
        bar.id = id;
        bar.setAttribute("data-drag-region", mark);
        bar.style.cssText = "position:fixed;left:0;top:" + top + "px;width:100%;height:30px;z-index:9";
        document.body.append(bar);
      }
    `);
    const mouse = (...args) => run("xdotool", args);
    const pressAndMove = async (x, y) => {
      await mouse("mousemove", String(x), String(y));
      await mouse("mousedown", "1");
      for (let step = 1; step <= 5; step++) {
        await mouse("mousemove", String(x + step * 30), String(y + step * 20));
        // Paces the drag as a hand would, one motion event at a time.
        await sleep(30);
      }
      await mouse("mouseup", "1");
      // A press that must not drag is checked after this pause: the window may not move within it.
      await sleep(300);
    };
    const start = await geometry(windowId);

    await pressAndMove(start.x + 600, start.y + 55);
    assert.deepEqual(await geometry(windowId), start, "a press on data-drag-region=false must not drag");

    await pressAndMove(start.x + 600, start.y + 15);
    const moved = await waitFor(async () => {
      const now = await geometry(windowId);
      return now.x === start.x + 150 && now.y === start.y + 100 && now;
    }, { timeout: 3000, message: "the window to follow the drag" });

    const maximised = async () => /_NET_WM_STATE_MAXIMIZED_VERT/.test(await windowProperty(windowId, "_NET_WM_STATE"));
    await mouse("mousemove", String(moved.x + 600), String(moved.y + 15));
    await mouse("click", "--repeat", "2", "--delay", "80", "1");
    await waitFor(maximised, { timeout: 3000, message: "the window to maximise" });
    // The size may follow the state a moment later.
    const box = await waitFor(async () => {
      const now = await geometry(windowId);
      return now.width !== moved.width && now;
    }, { timeout: 3000, message: "the maximised size" });
    // A second double press soon after the first restores the window too,
    // though the engine may count its presses on as the third and fourth.
    await mouse("mousemove", String(box.x + 600), String(box.y + 15));
    await mouse("click", "--repeat", "2", "--delay", "80", "1");
    await waitFor(async () => !(await maximised()), { timeout: 3000, message: "the window to restore" });
    await driver.executeScript("document.getElementById('drag').remove(); document.getElementById('nodrag').remove()");
  });

  test("a script cannot take the window away from the application", async () => {
    const { driver } = app;
    let requests = 0;
    const server = createServer((request, response) => {
      requests++;
      response.end("<p>elsewhere</p>");
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    try {
      const target = `http://127.0.0.1:${server.address().port}/`;
      const before = await driver.getCurrentUrl();
      await driver.executeScript("window.__stay = 'here'; location.href = arguments[0]", target);
      // A pause the test is about: the page must not leave within it.
      await sleep(1000);
      assert.equal(await driver.getCurrentUrl(), before);
      assert.equal(await driver.executeScript("return window.__stay"), "here");
      assert.equal(requests, 0, "no request may reach the other origin");
    } finally {
      server.close();
    }
  });

  test("a close request hides the window and the tray's 显示窗口 brings back the same page", async () => {
    const { driver } = app;
    await driver.executeScript("window.__marker = 'kept'; localStorage.setItem('e2e-marker', 'stored')");
    const tray = await trayMenu(app.pid);
    assert.deepEqual((await tray.items()).map(({ label, enabled }) => ({ label, enabled })), [
      { label: "显示窗口", enabled: true },
      { label: "退出", enabled: true },
    ]);

    await closeWindow(windowId);
    await waitFor(async () => !(await isMapped(windowId)), { timeout: 5000, message: "the window to hide" });
    // The page lives on while hidden: its timers still run.
    await driver.executeScript("window.__ticks = 0; window.__timer = setInterval(() => window.__ticks++, 20)");
    await waitFor(async () => (await driver.executeScript("return window.__ticks")) > 3, { timeout: 5000, message: "the timer to tick while hidden" });

    await tray.click("显示窗口");
    await waitFor(() => isMapped(windowId), { timeout: 5000, message: "the window to show again" });
    await screenshot(driver, "window-shown-again");
    assert.deepEqual(await driver.executeScript("clearInterval(window.__timer); return [window.__marker, localStorage.getItem('e2e-marker')]"),
      ["kept", "stored"]);
  });
});
