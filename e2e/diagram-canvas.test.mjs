// The diagram canvas in the real program's web view, on the engine's test
// page: the backing store, the listeners it attaches, and zoom and pan
// driven by real pointer input from the X server.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";
import { appUrl, findWindow, geometry, screenshot, sleep, startSession, testingProgram, waitFor } from "./harness.mjs";

const run = promisify(execFile);
const testPage = `${appUrl}/draw/engine/testing/canvas.html`;

describe("the diagram canvas in the real web view", { timeout: 120000 }, () => {
  let app;
  let origin;

  before(async () => {
    app = await startSession({ binary: testingProgram });
    await app.driver.get(testPage);
    await waitFor(() => app.driver.executeScript("return !!window.diagramCanvasTest && !!document.querySelector('canvas')"), {
      timeout: 30000,
      message: "the canvas test page",
    });
    origin = await geometry(await findWindow(app.pid));
  });
  after(() => app?.stop());

  const mount = async (props) => {
    await app.script("window.scrollTo(0, 0); window.diagramCanvasTest.mount(arguments[0])", props);
    await waitFor(() => app.script("return window.diagramCanvasTest.report.drawn.length > 0"), { message: "the canvas to draw" });
    // Listeners are attached after the first paint.
    if (props.interactive) {
      await waitFor(() => app.script("return window.diagramCanvasTest.report.listeners.length >= 7"), { message: "the listeners" });
    }
  };
  const report = () => app.script("return window.diagramCanvasTest.report");
  const box = () => app.script("const r = document.querySelector('canvas').getBoundingClientRect(); return {left: r.left, top: r.top, width: r.width}");
  // Real pointer input at a point of the page (CSS pixels from its top-left corner).
  const xdo = (...args) => run("xdotool", args.map(String));
  const pointAt = (x, y) => xdo("mousemove", origin.x + x, origin.y + y);
  // The program's visible X windows: its main window's, and a menu's while one is open.
  const windowsOfProgram = async () => {
    const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--pid", String(app.pid), ""]).catch(() => ({ stdout: "" }));
    return stdout.trim().split("\n").filter(Boolean);
  };
  const wheel = async (direction, times = 1) => {
    for (let i = 0; i < times; i++) {
      await xdo("click", direction === "down" ? 5 : 4);
      // Paces the wheel clicks as a hand would, so that each is its own event.
      await sleep(30);
    }
  };

  test("a 600 × 400 canvas at device pixel ratio 1.5 gets an 1800 × 1200 backing store and draws at 600 × 400", async () => {
    await mount({ dpr: 1.5, width: 600, height: 400 });
    const size = await app.script("const c = document.querySelector('canvas'); return [c.width, c.height, c.style.width, c.style.height]");
    assert.deepEqual(size, [1800, 1200, "600px", "400px"]);
    // Without a viewport the probe kind gets no world mapper.
    assert.deepEqual((await report()).drawn.at(-1), { width: 600, height: 400, origin: null });
  });

  test("a canvas that is not interactive attaches no listener and lets the wheel scroll the page", async () => {
    await mount({ dpr: 1, interactive: false });
    // Listeners are attached after the first paint: a pause the test is about,
    // in which none may appear.
    await sleep(300);
    const { listeners } = await report();
    assert.deepEqual(listeners, []);
    assert.deepEqual(await app.script("const s = document.querySelector('canvas').style; return [s.cursor, s.touchAction]"), ["", ""]);
    await pointAt(300, 200);
    await wheel("down", 3);
    await waitFor(() => app.script("return window.scrollY > 0"), { timeout: 5000, message: "the page to scroll" });
  });

  test("viewport mode: one wheel-down at world (0, 0) widens the ranges by 1.12, and the page does not scroll", async () => {
    await mount({ dpr: 1, interactive: "viewport" });
    const { listeners } = await report();
    const passive = Object.fromEntries(listeners.map((l) => [`${l.target} ${l.type}`, l.passive]));
    assert.deepEqual(passive, {
      "canvas wheel": false,
      "canvas mousedown": null,
      "window mousemove": null,
      "window mouseup": null,
      "canvas touchstart": false,
      "canvas touchmove": false,
      "canvas touchend": null,
    });
    assert.equal(await app.script("return document.querySelector('canvas').style.cursor"), "grab");
    await pointAt(300, 200);
    await wheel("down");
    await waitFor(async () => (await report()).viewports.length > 0, { message: "a viewport change" });
    const [first] = (await report()).viewports;
    const close = (a, b) => Math.abs(a - b) < 1e-9;
    assert.ok(close(first.xRange[0], -8.96) && close(first.xRange[1], 8.96), `x range ${first.xRange}`);
    assert.ok(close(first.yRange[0], -6.72) && close(first.yRange[1], 6.72), `y range ${first.yRange}`);
    assert.equal(await app.script("return window.scrollY"), 0);
    // The probe kind saw the new viewport: world (0, 0) is still under the pointer.
    // It is drawn in a frame after the change.
    const underPointer = ({ origin }) => Math.abs(origin?.[0] - 300) < 1e-6 && Math.abs(origin?.[1] - 200) < 1e-6;
    await waitFor(async () => underPointer((await report()).drawn.at(-1)), { timeout: 3000, message: "the redrawn viewport" }).catch(() => {});
    const drawn = (await report()).drawn.at(-1);
    assert.ok(Math.abs(drawn.origin[0] - 300) < 1e-6 && Math.abs(drawn.origin[1] - 200) < 1e-6, `origin ${drawn.origin}`);
  });

  test("viewport mode: a drag with the secondary button does nothing, one with the primary button pans", async () => {
    await mount({ dpr: 1, interactive: "viewport" });
    const shown = await windowsOfProgram();
    await pointAt(200, 200);
    await xdo("mousedown", 3);
    await pointAt(300, 200);
    await xdo("mouseup", 3);
    // The secondary button opens the engine's context menu, which takes the
    // pointer until it is closed: close it once it is there (a loaded machine
    // may show it late), so that the next drag reaches the page.
    await waitFor(async () => (await windowsOfProgram()).length > shown.length, { timeout: 3000 }).catch(() => {});
    await xdo("key", "Escape");
    await waitFor(async () => (await windowsOfProgram()).length === shown.length, { timeout: 5000, message: "the context menu to close" });
    assert.deepEqual((await report()).viewports, []);
    const before = { xRange: [-8, 8], yRange: [-6, 6] };
    const span = 16;
    await pointAt(200, 200);
    await xdo("mousedown", 1);
    await pointAt(250, 200);
    await pointAt(300, 200);
    await xdo("mouseup", 1);
    const expected = before.xRange[0] - 100 / (540 / span);
    await waitFor(async () => Math.abs((await report()).viewports.at(-1)?.xRange[0] - expected) < 1e-6, { timeout: 3000 }).catch(
      async (error) => {
        throw new Error(`${error.message}; viewports ${JSON.stringify((await report()).viewports)}`);
      },
    );
    const last = (await report()).viewports.at(-1);
    assert.ok(Math.abs(last.xRange[1] - last.xRange[0] - span) < 1e-9, `span ${last.xRange}`);
    assert.deepEqual(last.yRange, before.yRange);
  });

  test("transform mode: after a pan, the point under the pointer stays put while zooming, and the scale stops at 20", async () => {
    await mount({ dpr: 1, interactive: "transform" });
    await pointAt(100, 100);
    await xdo("mousedown", 1);
    await pointAt(130, 120);
    await pointAt(160, 140);
    await xdo("mouseup", 1);
    await waitFor(async () => (await box()).left === 60, { message: "the pan" });
    const pointer = [250, 200];
    await pointAt(...pointer);
    const local = async () => {
      const b = await box();
      const scale = b.width / 600;
      return { scale, x: (pointer[0] - b.left) / scale, y: (pointer[1] - b.top) / scale };
    };
    const start = await local();
    assert.deepEqual([start.x, start.y], [190, 160]);
    let scale = 1;
    for (let step = 0; step < 6; step++) {
      await wheel("up");
      await waitFor(async () => (await local()).scale > scale + 1e-6, { message: `zoom step ${step + 1}` });
      const now = await local();
      scale = now.scale;
      assert.ok(Math.abs(now.x - start.x) < 0.05 && Math.abs(now.y - start.y) < 0.05, `point under the pointer moved to ${now.x}, ${now.y}`);
    }
    await screenshot(app.driver, "diagram-canvas-transform");
    await wheel("up", 30);
    await waitFor(async () => Math.abs((await local()).scale - 20) < 1e-6, { timeout: 10000, message: "the scale to stop at 20" });
    await wheel("up", 2);
    // A pause the test is about: the scale must stay at its limit.
    await sleep(200);
    assert.ok(Math.abs((await local()).scale - 20) < 1e-6);
    assert.equal(await app.script("return window.scrollY"), 0);
  });
});
