// The SQL commands from the page of the real program: rows keep their cells'
// kinds through the web view's transport, an SQL error reaches the page with
// its kind and the database's own text after the command, rows keep their column order, and statements
// sent without awaiting each run in the order they were sent.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { realpathSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { startSession, waitForPage } from "./harness.mjs";

const script = `
  const done = arguments[arguments.length - 1];
  const url = arguments[0];
  const bridge = window.webkit.messageHandlers.bridge;
  const call = (cmd, args) => bridge.postMessage({ cmd: "plugin:sql|" + cmd, args, headers: {} });
  (async () => {
    const handle = await call("load", { db: url });
    await call("execute", { db: url, query: "CREATE TABLE t (zeta TEXT, alpha INTEGER, mid REAL, absent TEXT)", values: [] });
    const written = await call("execute", {
      db: url,
      query: "INSERT INTO t (zeta, alpha, mid, absent) VALUES ($1, $2, $3, $4)",
      values: ["学习计划 ✅ 🚀", 4294967296, 2.5, null],
    });
    const rows = await call("select", { db: url, query: "SELECT * FROM t", values: [] });
    const empty = await call("select", { db: url, query: "SELECT MAX(alpha) as m FROM t WHERE alpha < 0", values: [] });
    const error = await call("select", { db: url, query: "SELECT * FROM nope", values: [] }).then(
      () => "no error",
      (e) => ({ kind: e.kind, message: e.message }),
    );
    return { handle, written, rows, keys: Object.keys(rows[0]), empty, error };
  })().then(done, (e) => done({ failed: String(e && e.message || e) }));
`;

describe("SQL in the real program", { timeout: 60000 }, () => {
  let app;
  before(async () => {
    app = await startSession({ env: { MESA_SHADER_CACHE_DISABLE: "true" } });
  });
  after(async () => app?.stop());

  let answer;
  before(async () => {
    const url = `sqlite:${realpathSync(app.home.env.XDG_DATA_HOME)}/com.quenlow.app/e2e.db`;
    answer = { url, ...(await app.driver.executeAsyncScript(script, url)) };
  });

  test("rows, cells and errors reach the page as the host sent them", () => {
    const { url, keys, ...rest } = answer;
    assert.deepEqual(new Set(keys), new Set(["zeta", "alpha", "mid", "absent"]));
    assert.deepEqual(rest, {
      handle: url,
      written: [1, 1],
      rows: [{ zeta: "学习计划 ✅ 🚀", alpha: 4294967296, mid: 2.5, absent: null }],
      empty: [{ m: null }],
      error: { kind: "failed", message: "plugin:sql|select: no such table: nope" },
    });
  });

  test("a reload rolls back what the page left open, and the next page's writes reach the file", async () => {
    const url = `sqlite:${realpathSync(app.home.env.XDG_DATA_HOME)}/com.quenlow.app/reload.db`;
    const run = (statements) =>
      app.driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         const [url, statements] = arguments;
         const bridge = window.webkit.messageHandlers.bridge;
         const call = (cmd, args) => bridge.postMessage({ cmd: "plugin:sql|" + cmd, args, headers: {} });
         (async () => {
           await call("load", { db: url });
           const answers = [];
           for (const query of statements) {
             answers.push(await call("execute", { db: url, query, values: [] }).then(() => "ok", (e) => e.message));
           }
           return answers;
         })().then(done, (e) => done(String(e && e.message || e)));`,
        url,
        statements,
      );
    assert.deepEqual(await run(["CREATE TABLE r (who TEXT)", "BEGIN", "INSERT INTO r VALUES ('old page')"]), ["ok", "ok", "ok"]);
    await app.driver.navigate().refresh();
    await waitForPage(app.driver);
    const outside = `${realpathSync(app.home.root)}/stolen.db`;
    const [inserted, attached] = await run(["INSERT INTO r VALUES ('new page')", `ATTACH DATABASE '${outside}' AS stolen`]);
    assert.equal(inserted, "ok");
    assert.match(attached, /attached database must lie inside/);
    const file = url.slice("sqlite:".length);
    assert.equal(execFileSync("sqlite3", [file, "SELECT who FROM r"], { encoding: "utf8" }).trim(), "new page");
  });

  // The web view would hand objects over as unordered dictionaries; the
  // transport carries replies as JSON text so that a row keeps its columns' order.
  test("a row's keys come in column order", () => {
    assert.deepEqual(answer.keys, ["zeta", "alpha", "mid", "absent"]);
  });

  // BEGIN, then inserts sent without awaiting each, one of them failing; the
  // page rolls back once it sees the failure. Answers every statement's
  // outcome in the order sent.
  const pipelined = `
    const done = arguments[arguments.length - 1];
    const [url, count, failAt] = arguments;
    const bridge = window.webkit.messageHandlers.bridge;
    const execute = (query, values = []) =>
      bridge.postMessage({ cmd: "plugin:sql|execute", args: { db: url, query, values }, headers: {} });
    const outcome = (sent) => sent.then((value) => ({ ok: true, value }), (error) => ({ ok: false, kind: error.kind, error: error.message }));
    (async () => {
      await execute("CREATE TABLE p (id INTEGER PRIMARY KEY, v TEXT NOT NULL)");
      const sent = [outcome(execute("BEGIN TRANSACTION"))];
      for (let i = 0; i < count; i++) sent.push(outcome(execute("INSERT INTO p (v) VALUES ($1)", [i === failAt ? null : "row " + i])));
      await new Promise((resolve) => sent.forEach((answer) => answer.then((a) => a.ok || resolve())));
      const ended = await execute("ROLLBACK");
      return { outcomes: await Promise.all(sent), ended };
    })().then(done, (e) => done({ failed: String(e && e.message || e) }));
  `;

  test("pipelined statements run in the order sent, and a failure in the middle leaves no row", async () => {
    const file = `${realpathSync(app.home.env.XDG_DATA_HOME)}/com.quenlow.app/pipelined.db`;
    const url = `sqlite:${file}`;
    await app.driver.executeAsyncScript(
      "const done = arguments[1]; window.webkit.messageHandlers.bridge.postMessage({ cmd: 'plugin:sql|load', args: { db: arguments[0] }, headers: {} }).then(done, (e) => done(e.message));",
      url,
    );
    const count = 400;
    const failAt = 250;
    const answer = await app.driver.executeAsyncScript(pipelined, url, count, failAt);
    assert.equal(answer.failed, undefined, answer.failed);
    const [begin, ...inserts] = answer.outcomes;
    assert.deepEqual(begin, { ok: true, value: [0, 0] });
    // Each insert's row id is its place in the order sent; the ones after the
    // failure still ran, inside the transaction.
    inserts.forEach((outcome, i) => {
      if (i === failAt) assert.deepEqual(outcome, { ok: false, kind: "failed", error: "plugin:sql|execute: NOT NULL constraint failed: p.v" });
      else assert.deepEqual(outcome, { ok: true, value: [1, i < failAt ? i + 1 : i] }, `insert ${i}`);
    });
    assert.deepEqual(answer.ended, [0, count - 1]);
    assert.equal(execFileSync("sqlite3", [file, "SELECT count(*) FROM p"]).toString().trim(), "0");
  });
});
