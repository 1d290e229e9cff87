// Export and import benchmark (not a test): the real program on a database of
// a year of use (M, made by bench/makeDatabase.mjs), driven through the data
// panel of its settings screen, beside the sqlite3 tool on the same data in
// the same run: `.dump` of the same tables for the export, and the export's
// own files read into a copy of the database in one transaction for the
// import (完全覆盖: the tables emptied, then the rows inserted).
//
// The program's times are what the student waits for, from the click to the
// toast: the export writes every table file and the metadata; the import
// makes its backup first, then imports, checks the database's integrity and
// reloads the settings. The backup alone ("立即备份") is timed too, so that
// the import without it can be read off. The tool's times have its own
// process start taken off. The web process's resident memory is sampled
// during each run and set beside its figure at rest on the same screen.
//
// Run after `make build`: scripts/with-display node bench/transfer.mjs
// (BENCH_SIZE=S|M|L, BENCH_ROUNDS=3).
import { execFileSync, spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { makeDatabase, pageModule } from "./makeDatabase.mjs";
import { appUrl, privateHome, sleep, startSession, waitFor, waitForPage } from "../e2e/harness.mjs";

const size = process.env.BENCH_SIZE || "M";
const rounds = Number(process.env.BENCH_ROUNDS || 3);
// The tables an export writes, as the page declares them.
const TABLES = (await pageModule("ui/data/tables.ts")).TABLES.filter((table) => table.exported).map((table) => table.name);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const seconds = (ms) => (ms / 1000).toFixed(2);

// The resident memory of a process in MiB, from /proc.
function rssMiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
}

// The program's web process: the child that runs the page.
function webProcessOf(pid) {
  const children = execFileSync("pgrep", ["-P", String(pid)], { encoding: "utf8" }).trim().split("\n").map(Number);
  const web = children.find((child) => readFileSync(`/proc/${child}/comm`, "utf8").startsWith("WebKitWebProces"));
  if (!web) throw new Error("no web process under the program");
  return web;
}

// Samples the web process's memory while `work` runs; answers its time and the peak.
async function measured(webPid, work) {
  let peak = rssMiB(webPid);
  const sampler = setInterval(() => {
    peak = Math.max(peak, rssMiB(webPid));
  }, 20);
  const start = performance.now();
  try {
    await work();
  } finally {
    clearInterval(sampler);
  }
  const ms = performance.now() - start;
  return { ms, peakMiB: Math.max(peak, rssMiB(webPid)) };
}

// The sqlite3 tool's time for a script, less its time for an empty one.
function toolMs(file, script) {
  const once = (input) => {
    const start = performance.now();
    const result = spawnSync("sqlite3", [file], { input, maxBuffer: 1 << 30, stdio: ["pipe", "ignore", "pipe"] });
    if (result.status !== 0) throw new Error(`sqlite3 failed: ${String(result.stderr)}`);
    return performance.now() - start;
  };
  const empty = Math.min(once(""), once(""), once(""));
  return Math.max(once(script) - empty, 0.001);
}

const home = privateHome();
const appData = join(home.env.XDG_DATA_HOME, "com.quenlow.app");
const database = join(appData, "quenlow.db");
const scratch = join(home.root, "scratch");
mkdirSync(appData, { recursive: true });
mkdirSync(scratch, { recursive: true });
await makeDatabase(size, database);
const rows = Object.fromEntries(
  TABLES.map((table) => [table, Number(execFileSync("sqlite3", [database, `SELECT COUNT(*) FROM ${table}`], { encoding: "utf8" }))]),
);
const totalRows = Object.values(rows).reduce((sum, n) => sum + n, 0);

const app = await startSession({ home });
const { driver } = app;
const results = { export: [], import: [], backup: [], dump: [], restore: [] };
let idleMiB;
let endMiB;
try {
  await driver.get(`${appUrl}/settings`);
  await waitForPage(driver);
  const panel = await waitFor(() => driver.findElement(By.css("section[aria-label='数据管理']")), {
    timeout: 40000,
    message: "the data panel",
  });
  const webPid = webProcessOf(app.pid);
  const button = (text, scope = driver) => scope.findElement(By.xpath(`.//button[normalize-space()='${text}']`));
  const dialog = (title) => waitFor(() => driver.findElement(By.xpath(`//*[@role='dialog'][.//*[normalize-space()='${title}']]`)), { message: `the dialog ${title}` });
  // Presses the element `find` answers, found again should the screen have
  // drawn it anew in between.
  const press = (find, what) =>
    waitFor(async () => {
      const element = await find();
      await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
      await element.click();
      return true;
    }, { message: `pressing ${what}` });
  const pressButton = (text, title) => press(async () => button(text, title ? await dialog(title) : panel), text);
  const toast = (pattern) =>
    waitFor(async () => {
      const texts = await driver.executeScript("return [...document.querySelectorAll('[role=status]')].map((e) => e.textContent)");
      const hit = texts.find((text) => pattern.test(text));
      if (texts.some((text) => /失败/.test(text))) throw new Error(`the panel reports ${JSON.stringify(texts)}`);
      return hit;
    }, { timeout: 600000, interval: 20, message: `a toast matching ${pattern}` });
  const toastGone = () =>
    waitFor(async () => (await driver.executeScript("return document.querySelectorAll('[role=status]').length")) === 0, {
      timeout: 20000,
      message: "the toast to go",
    });
  // The dialog offers a folder of its own: the typed one replaces it.
  const typeInto = async (title, label, text) => {
    const field = () => dialog(title).then((found) => found.findElement(By.xpath(`.//label[normalize-space()='${label}']/following::input[1]`)));
    await waitFor(async () => (await (await field()).getAttribute("value")) !== "", { message: `the folder ${title} offers` });
    await driver.executeScript("arguments[0].select()", await field());
    await (await field()).sendKeys(text);
    const typed = await (await field()).getAttribute("value");
    if (typed !== text) throw new Error(`the field holds ${typed}, not ${text}`);
  };

  // The screen at rest: its memory before any transfer.
  await sleep(2000);
  idleMiB = rssMiB(webPid);

  for (let round = 0; round < rounds; round++) {
    await pressButton("导出数据");
    // The field's example is a folder in the documents folder, where the program may write.
    const example = await waitFor(async () => (await dialog("导出数据")).findElement(By.css("input")).getAttribute("placeholder"), {
      message: "the example folder",
    });
    const folder = `${example}-bench-${round}`;
    await typeInto("导出数据", "导出目录路径", folder);
    const exported = await measured(webPid, async () => {
      await pressButton("开始导出", "导出数据");
      await toast(/^数据导出成功$/);
    });
    results.export.push(exported);
    await toastGone();

    const backedUp = await measured(webPid, async () => {
      await pressButton("立即备份");
      await toast(/^备份创建成功$/);
    });
    results.backup.push(backedUp);
    await toastGone();
    // Backups are named by the second.
    await sleep(1100);

    await pressButton("导入数据");
    await typeInto("导入数据", "导入目录路径", folder);
    await pressButton("开始导入", "导入数据");
    await press(async () => (await dialog("⚠️ 危险操作")).findElement(By.xpath(".//button[.//*[normalize-space()='完全覆盖']]")), "完全覆盖");
    const imported = await measured(webPid, async () => {
      await pressButton("确认覆盖", "⚠️ 再次确认");
      await toast(/^数据导入成功/);
    });
    results.import.push(imported);
    await toastGone();
    await sleep(1100);

    // The tool on the same data: a complete copy of the database as the
    // program left it, dumped, and the export's files read into it.
    const copy = join(scratch, `copy-${round}.db`);
    rmSync(copy, { force: true });
    execFileSync("sqlite3", [database, `VACUUM INTO '${copy}'`]);
    results.dump.push({ ms: toolMs(copy, TABLES.map((table) => `.dump ${table}`).join("\n") + "\n") });
    const files = readdirSync(join(folder, "data"));
    const listed = TABLES.filter((table) => files.includes(`${table}.sql`));
    const script = [
      "PRAGMA foreign_keys = ON;",
      "BEGIN TRANSACTION;",
      ...listed.map((table) => `DELETE FROM ${table};`),
      ...listed.map((table) => `.read '${join(folder, "data", `${table}.sql`)}'`),
      "COMMIT;",
    ].join("\n");
    copyFileSync(copy, `${copy}.restore`);
    results.restore.push({ ms: toolMs(`${copy}.restore`, `${script}\n`) });
  }
  // What stays once the work is done and the engine had time to collect.
  await sleep(5000);
  endMiB = rssMiB(webProcessOf(app.pid));
} finally {
  await app.stop();
  home.remove();
}

const figure = (list) => median(list.map((item) => item.ms));
const peak = (list) => Math.max(...list.map((item) => item.peakMiB));
const lines = [
  `export and import of a ${size} database (${totalRows} rows in ${TABLES.length} tables), median of ${rounds}, load ${loadavg()[0].toFixed(1)}`,
  `  export  ${seconds(figure(results.export))} s   sqlite3 .dump ${seconds(figure(results.dump))} s   ` +
    `${(figure(results.export) / figure(results.dump)).toFixed(1)}x (target <= 10x)`,
  `  import  ${seconds(figure(results.import))} s   sqlite3 reading the files ${seconds(figure(results.restore))} s   ` +
    `${(figure(results.import) / figure(results.restore)).toFixed(1)}x (target <= 10x)`,
  `          of which the backup before it about ${seconds(figure(results.backup))} s; without it ` +
    `${((figure(results.import) - figure(results.backup)) / figure(results.restore)).toFixed(1)}x`,
  `  web process memory: at rest ${idleMiB.toFixed(0)} MiB; peak during export ${peak(results.export).toFixed(0)} MiB ` +
    `(${(peak(results.export) / idleMiB).toFixed(2)}x), during import ${peak(results.import).toFixed(0)} MiB ` +
    `(${(peak(results.import) / idleMiB).toFixed(2)}x) (target <= 1.5x)`,
  `  peaks by round: export ${results.export.map((item) => item.peakMiB.toFixed(0)).join(", ")} MiB; ` +
    `import ${results.import.map((item) => item.peakMiB.toFixed(0)).join(", ")} MiB; 5 s after the last ${endMiB.toFixed(0)} MiB`,
];
console.log(lines.join("\n"));
