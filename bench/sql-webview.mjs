// Times SQL statements sent from the page of the real program (its web view's
// bridge transport, gate and SQL plugin) beside the same statements run by the
// sqlite3 tool on the same file.
// Run after `make build`: scripts/with-display node bench/sql-webview.mjs
import { realpathSync } from "node:fs";
import { startSession } from "../e2e/harness.mjs";
import { BULK, cliTimes, INSERT_ONE, report, SEED, SELECT_ONE, SEQUENTIAL, SETUP } from "./sql-common.mjs";

// Runs in the page: every call awaited before the next, as repositories do.
// Answers the total microseconds of each run.
const pageScript = `
  const done = arguments[arguments.length - 1];
  const [url, sql] = arguments;
  const bridge = window.webkit.messageHandlers.bridge;
  const call = (cmd, args) => bridge.postMessage({ cmd: "plugin:sql|" + cmd, args, headers: {} });
  const execute = (query, values = []) => call("execute", { db: url, query, values });
  const select = (query, values = []) => call("select", { db: url, query, values });
  const timed = async (run) => { const start = performance.now(); await run(); return (performance.now() - start) * 1000; };
  (async () => {
    await call("load", { db: url });
    await execute(sql.setup);
    await execute("BEGIN TRANSACTION");
    for (let i = 1; i <= sql.seed; i++) await execute("INSERT INTO t (id, v) VALUES ($1, $2)", [i, "row " + i]);
    await execute("COMMIT");
    const noop = await timed(async () => { for (let i = 0; i < sql.sequential; i++) await bridge.postMessage({ cmd: "plugin:app|version", args: {}, headers: {} }); });
    const selects = await timed(async () => { for (let i = 0; i < sql.sequential; i++) await select(sql.selectOne, [(i % sql.seed) + 1]); });
    const inserts = await timed(async () => { for (let i = 0; i < sql.sequential; i++) await execute(sql.insertOne, ["seq " + i]); });
    const bulk = await timed(async () => {
      await execute("BEGIN TRANSACTION");
      for (let i = 0; i < sql.bulk; i++) await execute(sql.insertOne, ["bulk " + i]);
      await execute("COMMIT");
    });
    await call("close", { db: url });
    return { noop, selects, inserts, bulk };
  })().then(done, (error) => done({ error: String(error && error.message || error) }));
`;

const app = await startSession({ env: { MESA_SHADER_CACHE_DISABLE: "true" } });
try {
  await app.driver.manage().setTimeouts({ script: 300000 });
  const file = `${realpathSync(app.home.env.XDG_DATA_HOME)}/com.quenlow.app/bench.db`;
  const times = await app.driver.executeAsyncScript(pageScript, `sqlite:${file}`, {
    setup: SETUP,
    seed: SEED,
    sequential: SEQUENTIAL,
    bulk: BULK,
    selectOne: SELECT_ONE,
    insertOne: INSERT_ONE,
  });
  if (times.error) throw new Error(times.error);
  report("SQL from the page of the real program vs. the sqlite3 tool, same file (WAL)", times, cliTimes(file));
} finally {
  await app.stop();
}
