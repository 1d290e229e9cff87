// The command bridge in the real program: the page's transport reaches the
// real gate and plugins, refusals arrive with their exact text, bytes cross
// both ways, and a link never takes the window away from the application.
import assert from "node:assert/strict";
import { realpathSync, writeFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { appUrl, sleep, startSession } from "./harness.mjs";

// Runs bridge requests in the page the way ui/bridge/invoke does, and answers
// each as {ok, value} or {ok, error}; bytes come back as plain arrays.
const callsScript = `
  const done = arguments[arguments.length - 1];
  const requests = arguments[0];
  const bridge = window.webkit.messageHandlers.bridge;
  const plain = (value) => (value instanceof Uint8Array ? { bytes: Array.from(value) } : value);
  Promise.all(requests.map((request) => {
    const body = request.text === undefined ? undefined : new TextEncoder().encode(request.text);
    return bridge.postMessage({ cmd: request.cmd, args: request.args ?? {}, headers: request.headers ?? {}, ...(body && { body }) })
      .then((value) => ({ ok: true, value: plain(value) }), (error) => ({ ok: false, error: error.message }));
  })).then(done);
`;

describe("bridge in the real program", { timeout: 60000 }, () => {
  let app;
  let appData;
  before(async () => {
    // No shader cache: it is still being written while the session's home
    // is removed.
    app = await startSession({ env: { MESA_SHADER_CACHE_DISABLE: "true" } });
    appData = `${realpathSync(app.home.env.XDG_DATA_HOME)}/com.quenlow.app`;
  });
  after(async () => app?.stop());

  const calls = (requests) => app.driver.executeAsyncScript(callsScript, requests);

  test("a granted command answers its value, a refused one the exact refusal text", async () => {
    const answers = await calls([
      { cmd: "plugin:app|version" },
      { cmd: "plugin:path|resolve_directory", args: { directory: 14 } },
      { cmd: "plugin:window|set_title", args: { label: "main", title: "x" } },
      { cmd: "plugin:fs|read_text_file", args: { path: "/etc/passwd" } },
      { cmd: "plugin:shell|open", args: { path: "/etc/passwd" } },
    ]);
    assert.deepEqual(answers, [
      { ok: true, value: "1.0.0" },
      { ok: true, value: appData },
      { ok: false, error: "Command plugin:window|set_title not allowed by ACL" },
      { ok: false, error: "forbidden path: /etc/passwd" },
      {
        ok: false,
        error: "Scoped command argument at position 0 must match regex validation ^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+",
      },
    ]);
  });

  test("file content comes back as a Uint8Array", async () => {
    const text = "复习：函数与导数 ✅ 🚀";
    writeFileSync(`${appData}/读.md`, text);
    const [read] = await calls([{ cmd: "plugin:fs|read_text_file", args: { path: `${appData}/读.md` } }]);
    assert.equal(read.ok, true, read.error);
    assert.ok(read.value.bytes, "the value is not a Uint8Array");
    assert.equal(Buffer.from(read.value.bytes).toString("utf8"), text);
  });

  test("text goes in as the raw body and comes back as bytes", async () => {
    const path = `${appData}/学习笔记.md`;
    const text = "复习：函数与导数 ✅ 🚀";
    const [written] = await calls([
      { cmd: "plugin:fs|write_text_file", headers: { path: encodeURIComponent(path), options: "{}" }, text },
    ]);
    assert.deepEqual(written, { ok: true, value: null });
    const [read] = await calls([{ cmd: "plugin:fs|read_text_file", args: { path } }]);
    assert.equal(read.ok, true, read.error);
    assert.equal(Buffer.from(read.value.bytes).toString("utf8"), text);
  });

  test("a link click does not navigate the window", async () => {
    const { driver } = app;
    await driver.executeScript(`
      window.__beforeClick = true;
      for (const [id, target] of [["away", ""], ["blank", "_blank"]]) {
        const link = document.createElement("a");
        link.id = id;
        link.href = "https://example.com/elsewhere";
        link.target = target;
        link.textContent = id;
        link.style = "position:fixed;top:" + (id === "away" ? 100 : 140) + "px;left:100px;z-index:99999";
        document.body.append(link);
      }
    `);
    const handles = await driver.getAllWindowHandles();
    await driver.findElement({ id: "away" }).click();
    await driver.findElement({ id: "blank" }).click();
    await sleep(800);
    assert.equal(await driver.executeScript("return location.origin"), appUrl);
    assert.equal(await driver.executeScript("return window.__beforeClick === true"), true);
    assert.deepEqual(await driver.getAllWindowHandles(), handles);
    await driver.executeScript("document.getElementById('away').remove(); document.getElementById('blank').remove()");
  });
});
