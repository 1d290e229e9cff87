// The SQL commands from the page of the real program: rows keep their cells'
// kinds through the web view's transport, an SQL error reaches the page with
// the database's own text, and rows should keep their column order.
import assert from "node:assert/strict";
import { realpathSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { startSession } from "./harness.mjs";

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
      (e) => e.message,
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
      error: "no such table: nope",
    });
  });

  // FIXME: the web view's script-message reply carries objects as unordered
  // dictionaries, so a row's keys reach the page out of column order (the
  // host and the headless transport keep it). The transport has to carry the
  // reply as JSON text and parse it in the page for this to hold.
  test("a row's keys come in column order", { todo: "the web view's reply does not keep key order" }, () => {
    assert.deepEqual(answer.keys, ["zeta", "alpha", "mid", "absent"]);
  });
});
