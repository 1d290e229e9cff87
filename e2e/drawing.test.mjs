// The GeoGebra canvas in the real program's web view, on its test page, with
// the applet's sandboxed frame: a stand-in deploy script from the test
// program's assets (the real one cannot be reached from this machine), the
// replay rules, the failure text without a network, and a frame that cannot
// reach the bridge.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { appUrl, screenshot, startSession, testingProgram, waitFor } from "./harness.mjs";

const testPage = `${appUrl}/draw/testing/geogebra.html`;
const standIn = `${appUrl}/testing/geogebra`;

describe("the GeoGebra canvas in the real web view", { timeout: 120000 }, () => {
  let app;
  const calls = () => app.script("return window.geogebraTest.report.calls");
  const evaluated = async () => (await calls()).filter(([m]) => m === "evalCommand").map(([, c]) => c);
  const clearCalls = () => app.script("window.geogebraTest.report.calls.length = 0");
  const mount = (props) => app.script("window.geogebraTest.mount(arguments[0])", props);
  const readyCount = () => app.script("return window.geogebraTest.report.ready");

  async function openPage(host) {
    await app.driver.get(testPage);
    await waitFor(() => app.script("return !!window.geogebraTest"), { timeout: 30000, message: "the GeoGebra test page" });
    await app.script(host ? "localStorage.setItem('geogebra-applet-host', arguments[0])" : "localStorage.removeItem('geogebra-applet-host')", host);
    await app.driver.navigate().refresh();
    await waitFor(() => app.script("return !!window.geogebraTest"), { timeout: 30000, message: "the GeoGebra test page" });
  }

  before(async () => {
    app = await startSession({ binary: testingProgram });
  });
  after(() => app?.stop());

  test("without a network the script cannot load and the canvas says so", async () => {
    await openPage(null);
    await mount({ commands: ["A=(0,0)"], styleOps: [] });
    await waitFor(async () => (await app.script("return document.querySelector('[role=alert]')?.textContent")) === "GeoGebra 脚本加载失败，请检查网络连接", {
      timeout: 40000,
      message: "the script failure text",
    });
    assert.equal(await app.script("return document.querySelectorAll('iframe').length"), 0);
  });

  test("the applet runs in a sandboxed frame and replays only what was added", async () => {
    await openPage(standIn);
    const commands = ["A=(0,0)", "B=(1,1)"];
    await mount({ commands, styleOps: [] });
    await waitFor(async () => (await readyCount()) === 1, { timeout: 20000, message: "the stand-in applet" });
    assert.deepEqual(await app.script("const f = document.querySelector('iframe'); return [f.getAttribute('sandbox'), !!f.srcdoc]"), ["allow-scripts", true]);
    assert.deepEqual(await evaluated(), commands);
    assert.deepEqual((await calls())[0], ["inject", "applet", "graphing"]);
    await screenshot(app.driver, "geogebra-stand-in");

    await clearCalls();
    await mount({ commands: [...commands, "C=(2,2)"], styleOps: [{ type: "showLabel", name: "C", args: [true] }] });
    await waitFor(async () => (await calls()).some(([m, name, visible]) => m === "setLabelVisible" && name === "C" && visible === true), {
      message: "the style operation",
    });
    assert.deepEqual(await evaluated(), ["C=(2,2)"]);
    assert.equal((await calls()).some(([m]) => m === "deleteObject"), false);

    await clearCalls();
    await mount({ commands: ["A=(0,0)", "C=(2,2)"], styleOps: [] });
    await waitFor(async () => (await evaluated()).length === 2, { message: "the full replay" });
    assert.deepEqual((await calls()).filter(([m]) => m === "deleteObject").map(([, n]) => n), ["A", "B", "C"]);
    assert.deepEqual(await evaluated(), ["A=(0,0)", "C=(2,2)"]);

    await clearCalls();
    await mount({ commands: ["A=(0,0)", "C=(2,2)"], styleOps: [], appType: "3d" });
    await waitFor(async () => (await readyCount()) === 2, { message: "the 3d applet" });
    assert.deepEqual((await calls())[0], ["inject", "applet", "3d"]);
    assert.equal(await app.script("return document.querySelectorAll('iframe').length"), 1);
  });

  test("a frame of another origin inside the page cannot reach the bridge", async () => {
    const frame = await app.driver.findElement(By.css("iframe"));
    await app.driver.switchTo().frame(frame);
    try {
      const inside = await app.script(`
        let parentReached = false;
        try { parentReached = !!window.parent.document; } catch { parentReached = false; }
        return { origin: window.origin, bridge: typeof window.webkit?.messageHandlers?.bridge, parentReached };
      `);
      assert.deepEqual(inside, { origin: "null", bridge: "undefined", parentReached: false });
    } finally {
      await app.driver.switchTo().defaultContent();
    }
    // The page itself still has its bridge.
    assert.equal(await app.script("return typeof window.webkit?.messageHandlers?.bridge?.postMessage"), "function");
  });
});
