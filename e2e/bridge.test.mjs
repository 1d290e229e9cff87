// The command bridge in the real program: the page's transport reaches the
// real gate and plugins, refusals arrive with their exact text, bytes cross
// both ways, frames cannot reach it, a reply for a page that has been
// reloaded is dropped, a program without its page-process module still
// answers every request, and a link never takes the window away from the
// application.
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { appUrl, ownLines, program, sleep, startDrivenProgram, startSession, waitFor, waitForPage } from "./harness.mjs";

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
      .then((value) => ({ ok: true, value: plain(value) }), (error) => ({ ok: false, kind: error.kind, error: error.message }));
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
      { ok: false, kind: "refused", error: "Command plugin:window|set_title not allowed by ACL" },
      { ok: false, kind: "refused", error: "forbidden path: /etc/passwd" },
      {
        ok: false,
        kind: "refused",
        error: "Scoped command argument at position 0 must match regex validation ^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+",
      },
    ]);
  });

  // The transport reuses its event objects: a text left over from one
  // request or reply must never reach the next.
  test("requests sent one after another each get their own answer", async () => {
    const kinds = [
      [{ cmd: "plugin:app|version" }, { ok: true, value: "1.0.0" }],
      [{ cmd: "plugin:path|resolve_directory", args: { directory: 14 } }, { ok: true, value: appData }],
      [{ cmd: "plugin:window|set_title", args: { label: "main", title: "x" } },
        { ok: false, error: "Command plugin:window|set_title not allowed by ACL" }],
    ];
    const order = Array.from({ length: 30 }, (_, i) => (i * 7) % kinds.length);
    const answers = await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const [requests] = arguments;
      const bridge = window.webkit.messageHandlers.bridge;
      (async () => {
        const answers = [];
        for (const request of requests) {
          answers.push(await bridge.postMessage({ headers: {}, args: {}, ...request })
            .then((value) => ({ ok: true, value }), (error) => ({ ok: false, error: error.message })));
        }
        return answers;
      })().then(done);
    `, order.map((kind) => kinds[kind][0]));
    assert.deepEqual(answers, order.map((kind) => kinds[kind][1]));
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

  // Only the application's top-level document gets the page process's entry
  // to the host, and its bridge script takes it before the page runs. A frame
  // gets no entry of its own, whatever its origin, and one of another origin
  // cannot reach the top document's bridge either.
  test("frames get no way to the bridge, and the page's entry is hidden", async () => {
    const { driver } = app;
    const request = (name) => ({
      cmd: "plugin:fs|write_text_file",
      args: {},
      headers: { path: encodeURIComponent(`${appData}/${name}`), options: "{}" },
      body: { $bytes: Buffer.from("written").toString("base64") },
    });
    const probe = `
      const done = arguments[arguments.length - 1];
      const tries = {};
      const attempt = (name, run) => { try { tries[name] = String(run()); } catch (error) { tries[name] = error.name; } };
      attempt("entry", () => typeof window.__quenlowHost);
      attempt("webkit", () => typeof window.webkit);
      attempt("topEntry", () => typeof top.__quenlowHost);
      let sent;
      try {
        sent = top.webkit.messageHandlers.bridge.postMessage(arguments[0]).then(() => "answered", (error) => "refused: " + error.message);
      } catch (error) {
        sent = Promise.resolve(error.name);
      }
      sent.then((outcome) => done({ ...tries, sent: outcome }));
    `;
    const frames = [
      { name: "another origin", sandbox: "allow-scripts", file: "from-foreign-frame.txt",
        expected: { entry: "undefined", webkit: "undefined", topEntry: "SecurityError", sent: "SecurityError" } },
      { name: "the application's origin", sandbox: null, file: "from-own-frame.txt",
        expected: { entry: "undefined", webkit: "undefined", topEntry: "undefined", sent: "answered" } },
    ];
    for (const frame of frames) {
      await driver.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        const frame = document.createElement("iframe");
        frame.id = "probe";
        if (arguments[0]) frame.sandbox = arguments[0];
        frame.srcdoc = "<p>frame</p>";
        frame.onload = () => done();
        document.body.append(frame);
      `, frame.sandbox);
      await driver.switchTo().frame(await driver.findElement({ id: "probe" }));
      const fromFrame = await driver.executeAsyncScript(probe, request(frame.file));
      await driver.switchTo().defaultContent();
      await driver.executeScript("document.getElementById('probe').remove()");
      assert.deepEqual(fromFrame, frame.expected, frame.name);
    }
    // The top document's own bridge is the one way in; a frame of the same
    // origin reaches it only through the top document, like any of its scripts.
    const fromPage = await driver.executeAsyncScript(probe, request("from-page.txt"));
    assert.deepEqual(fromPage, { entry: "undefined", webkit: "object", topEntry: "undefined", sent: "answered" });
    assert.equal(existsSync(`${appData}/from-page.txt`), true);
    assert.equal(existsSync(`${appData}/from-foreign-frame.txt`), false);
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
    // A pause the test is about: neither link may lead anywhere within it.
    await sleep(800);
    assert.equal(await driver.executeScript("return location.origin"), appUrl);
    assert.equal(await driver.executeScript("return window.__beforeClick === true"), true);
    assert.deepEqual(await driver.getAllWindowHandles(), handles);
    await driver.executeScript("document.getElementById('away').remove(); document.getElementById('blank').remove()");
  });
});

describe("bridge replies across a reload", { timeout: 90000 }, () => {
  let app;
  before(async () => {
    app = await startDrivenProgram();
  });
  after(async () => app?.stop());

  // Sends `count` statements to one database, each answering its own text,
  // behind `slow` (a statement that keeps the database's thread busy); answers
  // whether each came back with its own text.
  const queued = `
    const done = arguments[arguments.length - 1];
    const [url, tag, count, slow] = arguments;
    const bridge = window.webkit.messageHandlers.bridge;
    const call = (cmd, args) => bridge.postMessage({ cmd: "plugin:sql|" + cmd, args, headers: {} });
    (async () => {
      await call("load", { db: url });
      const sent = [];
      if (slow) sent.push(call("select", { db: url, query: slow, values: [] }));
      for (let i = 0; i < count; i++) sent.push(call("select", { db: url, query: "SELECT $1 AS t", values: [tag + i] }));
      if (tag === "old") return "sent";
      const answers = await Promise.all(sent);
      return answers.every((rows, i) => rows[0].t === tag + i) ? "own answers" : JSON.stringify(answers);
    })().then(done, (e) => done("failed: " + (e && e.message || e)));
  `;

  test("a reply that arrives after a reload is dropped, and the new page gets only its own", async () => {
    const { driver } = app;
    const url = `sqlite:${realpathSync(app.home.env.XDG_DATA_HOME)}/com.quenlow.app/reload.db`;
    const slow = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) SELECT count(*) AS t FROM c";
    assert.equal(await driver.executeAsyncScript(queued, url, "old", 300, slow), "sent");
    // Reloaded through the driver, which returns once the new page has loaded
    // (a reload from a script could leave the old page answering the next check).
    await driver.navigate().refresh();
    await waitForPage(driver);
    // The new page's requests wait behind the old page's on the database's
    // thread, so the stale replies come back while these are pending, under
    // the same ids.
    await driver.manage().setTimeouts({ script: 60000 });
    assert.equal(await driver.executeAsyncScript(queued, url, "new", 300, null), "own answers");
    assert.deepEqual(
      ownLines(app.stderr()).filter((line) => /CRITICAL|WARNING|error/i.test(line)),
      [],
    );
  });
});

// The program's page reaches the host through a module its page's process
// loads from beside the program; a copy of the program without it must still
// answer every request, with a refusal, rather than leave one hanging.
describe("bridge without the page-process module", { timeout: 60000 }, () => {
  let app;
  let folder;
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "quenlow-alone-"));
    copyFileSync(program, join(folder, "quenlow"));
    app = await startSession({ binary: join(folder, "quenlow"), env: { MESA_SHADER_CACHE_DISABLE: "true" } });
  });
  after(async () => {
    await app?.stop();
    rmSync(folder, { recursive: true, force: true });
  });

  test("every request is refused as the bridge not being available", async () => {
    const answers = await app.driver.executeAsyncScript(callsScript, [
      { cmd: "plugin:app|version" },
      { cmd: "plugin:sql|select", args: { db: "sqlite:a.db", query: "SELECT 1", values: [] } },
    ]);
    const refusal = { ok: false, kind: "unavailable", error: "bridge request cannot be sent: the bridge is not available" };
    assert.deepEqual(answers, [refusal, refusal]);
  });
});
