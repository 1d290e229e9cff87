// Times SQL statements sent from the page of the real program (its web view's
// bridge transport, gate and SQL plugin) beside the web engine's floors (a bare
// WebKitGTK host answering a script message with reply, or a message from its
// page's process extension, directly, same run)
// and the same statements run by the sqlite3 tool on the same file.
// Run after `make build`: scripts/with-display node bench/sql-webview.mjs
import { realpathSync } from "node:fs";
import { bestOf, startPair } from "./floor.mjs";
import { BULK, cliTimes, INSERT_ONE, SEED, SELECT_ONE, SEQUENTIAL, SETUP } from "./sql-common.mjs";

const ROUNDS = 3;

// Runs in the page. "setup" loads the file and seeds it; every other run
// answers its total microseconds: statements awaited one by one, as
// repositories send them, or the bulk inserts of one transaction sent
// without awaiting each (all answered before the run ends).
const pageScript = `
  const done = arguments[arguments.length - 1];
  const [run, url, sql] = arguments;
  const bridge = window.webkit.messageHandlers.bridge;
  const call = (cmd, args) => bridge.postMessage({ cmd: "plugin:sql|" + cmd, args, headers: {} });
  const execute = (query, values = []) => call("execute", { db: url, query, values });
  const select = (query, values = []) => call("select", { db: url, query, values });
  const timed = async (work) => { const start = performance.now(); await work(); return (performance.now() - start) * 1000; };
  const runs = {
    async setup() {
      await call("load", { db: url });
      await execute(sql.setup);
      await execute("BEGIN TRANSACTION");
      for (let i = 1; i <= sql.seed; i++) await execute("INSERT INTO t (id, v) VALUES ($1, $2)", [i, "row " + i]);
      await execute("COMMIT");
      return 0;
    },
    selects: () => timed(async () => { for (let i = 0; i < sql.sequential; i++) await select(sql.selectOne, [(i % sql.seed) + 1]); }),
    inserts: () => timed(async () => { for (let i = 0; i < sql.sequential; i++) await execute(sql.insertOne, ["seq " + i]); }),
    bulk: () => timed(async () => {
      await execute("BEGIN TRANSACTION");
      for (let i = 0; i < sql.bulk; i++) await execute(sql.insertOne, ["bulk " + i]);
      await execute("COMMIT");
    }),
    pipelined: () => timed(async () => {
      const sent = [execute("BEGIN TRANSACTION")];
      for (let i = 0; i < sql.bulk; i++) sent.push(execute(sql.insertOne, ["pipelined " + i]));
      sent.push(execute("COMMIT"));
      await Promise.all(sent);
    }),
    // As the page's transaction handle sends them (executeMany): at most
    // sql.depth unanswered, the next sent as each answer comes.
    windowed: () => timed(async () => {
      await execute("BEGIN TRANSACTION");
      await new Promise((resolve, reject) => {
        let next = 0;
        let inFlight = 0;
        const pump = () => {
          while (inFlight < sql.depth && next < sql.bulk) {
            const i = next++;
            inFlight++;
            execute(sql.insertOne, ["windowed " + i]).then(() => {
              inFlight--;
              if (next === sql.bulk && inFlight === 0) resolve();
              else pump();
            }, reject);
          }
        };
        pump();
      });
      await execute("COMMIT");
    }),
  };
  runs[run]().then(done, (error) => done({ error: String(error && error.message || error) }));
`;

const sql = { depth: 256, setup: SETUP, seed: SEED, sequential: SEQUENTIAL, bulk: BULK, selectOne: SELECT_ONE, insertOne: INSERT_ONE };
const { floor, appFloor, program, stop } = await startPair();
try {
  const { driver, home } = program.app;
  const file = `${realpathSync(home.env.XDG_DATA_HOME)}/com.quenlow.app/bench.db`;
  const inPage = async (run) => {
    const result = await driver.executeAsyncScript(pageScript, run, `sqlite:${file}`, sql);
    if (result.error) throw new Error(`${run}: ${result.error}`);
    return result;
  };
  await inPage("setup");
  await floor.roundTrip(300);
  await appFloor.roundTrip(300);
  await floor.extensionRoundTrip(300);
  const perCall = (run, count) => async () => (await inPage(run)) / count;
  const best = await bestOf(ROUNDS, {
    floor: () => floor.roundTrip(SEQUENTIAL),
    appFloor: () => appFloor.roundTrip(SEQUENTIAL),
    extensionFloor: () => floor.extensionRoundTrip(SEQUENTIAL),
    noop: () => program.roundTrip(SEQUENTIAL),
    selects: perCall("selects", SEQUENTIAL),
    inserts: perCall("inserts", SEQUENTIAL),
    pipelined: perCall("pipelined", BULK),
    windowed: perCall("windowed", BULK),
  });
  best.bulk = (await inPage("bulk")) / BULK;
  const cli = cliTimes(file);
  const cliSelect = cli.selects / SEQUENTIAL;
  const cliInsert = cli.inserts / SEQUENTIAL;
  const cliBulk = cli.bulk / BULK;
  const us = (value) => `${value.toFixed(1)} µs`;
  const rows = (perRow) => `${Math.round(1e6 / perRow).toLocaleString("en")} rows/s`;
  console.log(`SQL from the page of the real program, same file (WAL), best of ${ROUNDS} alternating rounds:`);
  const ratios = (value) =>
    `${(value / best.extensionFloor).toFixed(2)}x the extension floor, ${(value / best.floor).toFixed(2)}x the script message floor, ${(value / best.appFloor).toFixed(2)}x on the same page`;
  console.log(`  floor: bare script message with reply        ${us(best.floor)} a call (blank page)`);
  console.log(`  floor on the application's page             ${us(best.appFloor)} a call`);
  console.log(`  floor: bare process extension message       ${us(best.extensionFloor)} a call (blank page)`);
  console.log(`  no-op command (plugin:app|version)          ${us(best.noop)} a call, ${ratios(best.noop)}`);
  console.log(`  one-row select, ${SEQUENTIAL} sequential          ${us(best.selects)} a call, ${ratios(best.selects)} (sqlite3 ${us(cliSelect)})`);
  console.log(`  one-row insert, own commit, ${SEQUENTIAL} sequential ${us(best.inserts)} a call (sqlite3 ${us(cliInsert)})`);
  console.log(`  ${BULK} inserts in one transaction, pipelined ${rows(best.pipelined)} (sqlite3 ${rows(cliBulk)}), ${(cliBulk / best.pipelined).toFixed(3)}x sqlite3`);
  console.log(`  ${BULK} inserts in one transaction, ${sql.depth} in flight as executeMany sends them ${rows(best.windowed)}`);
  console.log(`  ${BULK} inserts in one transaction, awaited   ${rows(best.bulk)} (${us(best.bulk)} a row)`);
} finally {
  await stop();
}
