// A student's years of data (not a test): the real program started on the
// databases of bench/makeDatabase.mjs (empty, S, M, L), each figure beside
// the empty database's, measured in the same run:
//   - start to the home screen drawn (from asking the driver for a session,
//     and on the page's own clock from its navigation start);
//   - the resident memory of the web page's process at the home screen;
//   - opening each screen inside the running page (home, tasks, chat history
//     and its largest conversation, exercise, knowledge graph, a mind map,
//     notes list, the largest note, insights, the search palette's answer)
//     and the longest frame while doing so;
//   - the sqlite3 tool's time to read every table the program reads at start.
// Run with `make bench` (under scripts/with-display); BENCH_SIZES picks the
// sizes (default "empty S M L").
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { privateHome, sqlite, startSession, waitFor } from "../e2e/harness.mjs";
import { makeDatabase } from "./makeDatabase.mjs";
import { programMemory } from "./processMemory.mjs";

// How long one screen may take to open before the benchmark moves on.
const SCREEN_LIMIT_MS = 60000;
const sizes = (process.env.BENCH_SIZES || "empty S M L").split(/\s+/).filter(Boolean);
const work = mkdtempSync(join(tmpdir(), "quenlow-bench-data-"));

// Waits, frame by frame inside the page, until `ready` (a function's body)
// answers true after `act` (another) ran; answers the milliseconds from
// before `act` to the first frame that saw it ready, and the longest gap
// between two frames meanwhile and in the two frames after.
// The driver evaluates the script it is given; the page's own policy allows
// no evaluation of text, so `act` and `ready` are written into it.
const openScript = (act, ready, limit) => `
  const done = arguments[arguments.length - 1];
  const act = () => { ${act} };
  const ready = () => { ${ready} };
  const limit = ${limit};
  const start = performance.now();
  let last = start;
  let longest = 0;
  let readyAt = null;
  let after = 0;
  const frame = (now) => {
    longest = Math.max(longest, now - last);
    last = now;
    if (readyAt === null && ready()) readyAt = now;
    if (readyAt !== null && ++after > 2) return done({ openMs: readyAt - start, longestFrameMs: longest });
    if (now - start > limit) return done({ error: "not ready after " + limit + " ms" });
    requestAnimationFrame(frame);
  };
  try {
    act();
  } catch (error) {
    return done({ error: String(error) });
  }
  requestAnimationFrame(frame);
`;

const go = (path) => `history.pushState(null, "", ${JSON.stringify(path)}); dispatchEvent(new PopStateEvent("popstate"));`;
const present = (...css) => `return ${css.map((c) => `!!document.querySelector(${JSON.stringify(c)})`).join(" && ")};`;

// The screens, in the order they are opened, from the home screen the
// program starts on and back to it; the palette is opened over it.
function screens(data) {
  const list = [
    { name: "tasks", act: go("/tasks"), ready: present("[data-screen=tasks] nav[aria-label=任务列表] > *") },
    { name: "chat history", act: go("/chat"), ready: present(data.largestSession ? "[data-session-history] li" : "[data-session-history]") },
  ];
  if (data.largestSession) {
    list.push({
      name: `largest conversation (${data.largestSession.count} messages)`,
      // The history renders only the rows near its view: it is scrolled to
      // the conversation's row (3 rem rows), which is pressed once it is there.
      act: `const rows = document.querySelector("[data-session-history] ul").parentElement;
        rows.scrollTop = ${data.largestSession.rank} * 3 * parseFloat(getComputedStyle(document.documentElement).fontSize);
        window.benchPressed = false;`,
      ready: `const row = document.querySelector('[data-session-id="${data.largestSession.id}"] button');
        if (row && !window.benchPressed) { window.benchPressed = true; row.click(); }
        return !!document.querySelector('[data-message-id="${data.largestSession.lastId}"]');`,
    });
  }
  list.push(
    // A screen with figures counts as open once they are in: the exercise
    // records, the report, the home screen's report card.
    { name: "exercise", act: go("/exercise"), ready: present("[data-exercise-clock]", "[data-exercise-records][data-records-loaded]") },
    { name: "knowledge graph", act: go("/knowledge"), ready: present("[data-knowledge-graph] canvas") },
    {
      name: "a mind map",
      act: `[...document.querySelectorAll("button[role=tab]")].find((b) => b.textContent.trim() === "思维导图").click();`,
      ready: present("[data-mindmap-node=root]"),
    },
    { name: "notes list", act: go("/notes"), ready: present(data.notes > 0 ? "[data-note-id]" : "input[placeholder='搜索笔记...']") },
  );
  if (data.largestNote) {
    list.push({
      name: `largest note (${Math.round(data.largestNote.length / 1024)} KiB)`,
      act: go(`/notes/${data.largestNote.id}`),
      ready: `const e = document.querySelector(".tiptap-editor"); return !!e && e.textContent.length > 0;`,
    });
  }
  const palette = "input[placeholder='搜索任务名称及内容...']";
  list.push(
    { name: "insights", act: go("/insights"), ready: present("[data-screen=insights][data-report-loaded]") },
    { name: "home", act: go("/home"), ready: present("[data-screen=home] [data-task-board]", "[data-insights-summary][data-report-loaded]") },
    {
      name: "search palette (Ctrl+K)",
      act: `document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "k", code: "KeyK", ctrlKey: true, bubbles: true }));`,
      ready: present(palette),
    },
    {
      name: "search palette's answer to 复习",
      act: `const input = document.querySelector(${JSON.stringify(palette)});
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "复习");
        input.dispatchEvent(new Event("input", { bubbles: true }));`,
      ready: `return !!document.querySelector("[role=dialog] li") || document.querySelector("[role=dialog]")?.textContent.includes("未找到相关任务");`,
    },
  );
  return list;
}

async function describeData(file) {
  const [largestSession] = await sqlite(
    file,
    "SELECT session_id AS id, COUNT(*) AS count, (SELECT m2.id FROM messages m2 WHERE m2.session_id = m.session_id ORDER BY m2.timestamp DESC LIMIT 1) AS lastId, " +
      "(SELECT COUNT(*) FROM sessions s WHERE s.updated_at > (SELECT updated_at FROM sessions WHERE id = m.session_id)) AS rank FROM messages m GROUP BY session_id ORDER BY count DESC LIMIT 1",
  );
  const [largestNote] = await sqlite(file, "SELECT id, LENGTH(content) AS length FROM notes ORDER BY LENGTH(content) DESC LIMIT 1");
  const [{ notes }] = await sqlite(file, "SELECT COUNT(*) AS notes FROM notes");
  const counts = await sqlite(file, "SELECT (SELECT COUNT(*) FROM tasks) AS tasks, (SELECT COUNT(*) FROM messages) AS messages, (SELECT COUNT(*) FROM knowledge_nodes) AS points, (SELECT COUNT(*) FROM note_versions) AS snapshots");
  return { largestSession, largestNote, notes, counts: counts[0] };
}

// The sqlite3 tool reading every table whole, its own start taken off.
function sqliteReadMs(file) {
  const tables = spawnSync("sqlite3", [file, "SELECT name FROM sqlite_master WHERE type = 'table'"], { encoding: "utf8" }).stdout.trim().split("\n");
  const time = (script) => {
    const start = process.hrtime.bigint();
    spawnSync("sqlite3", [file], { input: script, maxBuffer: 1 << 30, stdio: ["pipe", "ignore", "ignore"] });
    return Number(process.hrtime.bigint() - start) / 1e6;
  };
  const empty = Math.min(time(""), time(""), time(""));
  return Math.max(0, time(tables.map((t) => `SELECT * FROM "${t}";`).join("\n")) - empty);
}

async function measure(size) {
  const file = join(work, `${size}.db`);
  await makeDatabase(size, file);
  const data = await describeData(file);
  const home = privateHome();
  const folder = join(home.env.XDG_DATA_HOME, "com.quenlow.app");
  mkdirSync(folder, { recursive: true });
  spawnSync("cp", [file, join(folder, "quenlow.db")]);
  const result = { size, counts: data.counts, sqliteReadMs: sqliteReadMs(file), screens: [] };
  const started = performance.now();
  const app = await startSession({ home, sessionTimeout: 120000, pageTimeout: 300000 });
  try {
    // A page whose main thread is held runs no frame and no timer: the
    // driver's own time limit ends the waits below then. On a loaded machine
    // even the start's first frames take longer than the driver's default.
    await app.driver.manage().setTimeouts({ script: SCREEN_LIMIT_MS + 15000 });
    await waitFor(() => app.script("return !!document.querySelector('[data-screen=home] [data-task-board]')"), { timeout: 300000, interval: 20, message: "the home screen" });
    result.startMs = performance.now() - started;
    result.pageStartMs = await app.script("return performance.now()");
    // The figure once the start's work has settled: the next frames drawn.
    await app.driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
    result.memory = programMemory(app.pid);
    // The start's own work (the report card's charts drawing in) ends
    // before the first screen is opened: ten frames in a row under 50 ms.
    await app.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const start = performance.now();
      let last = start;
      let steady = 0;
      const frame = (now) => {
        steady = now - last < 50 ? steady + 1 : 0;
        last = now;
        if (steady >= 10 || now - start > 20000) return done();
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    `);
    for (const screen of screens(data)) {
      try {
        const outcome = await app.driver.executeAsyncScript(openScript(screen.act, screen.ready, SCREEN_LIMIT_MS));
        result.screens.push({ name: screen.name, ...outcome });
      } catch (error) {
        result.screens.push({ name: screen.name, error: `no answer from the page within ${SCREEN_LIMIT_MS + 15000} ms (${error.name})` });
      }
    }
  } finally {
    await app.stop();
    home.remove();
  }
  return result;
}

const mib = (kib) => (kib / 1024).toFixed(0);
const ratio = (value, floor) => (floor > 0 ? `${(value / floor).toFixed(2)}x` : "-");
const ms = (value) => (value === undefined ? "-" : `${Math.round(value)} ms`);

// Each size's figures are printed as soon as they are measured, against the
// first size's (the empty database, unless BENCH_SIZES leaves it out).
function report(r, floor) {
  const { tasks, messages, points, snapshots } = r.counts;
  console.log(`  ${r.size}: ${tasks} tasks, ${messages} messages, ${points} knowledge points, ${snapshots} snapshots (load ${loadavg()[0].toFixed(1)})`);
  console.log(`    start to home drawn     ${ms(r.startMs).padStart(9)} (${ratio(r.startMs, floor.startMs)})   on the page's clock ${ms(r.pageStartMs)} (${ratio(r.pageStartMs, floor.pageStartMs)})   sqlite3 reading every table ${ms(r.sqliteReadMs)}`);
  console.log(`    web process resident    ${mib(r.memory.webKib).padStart(6)} MiB (${ratio(r.memory.webKib, floor.memory.webKib)})   program ${mib(r.memory.programKib)} MiB`);
  for (const s of r.screens) {
    const twin = floor.screens.find((f) => f.name.split(" (")[0] === s.name.split(" (")[0]);
    const figures = s.error ? s.error : `${ms(s.openMs).padStart(9)} (${ratio(s.openMs, twin?.openMs)})   longest frame ${ms(s.longestFrameMs)}`;
    console.log(`    open ${s.name.padEnd(38)} ${figures}`);
  }
}

console.log(`large data: the real program on generated databases (${sizes.join(", ")}), one start each, ratios against the ${sizes[0]} database`);
let floor = null;
try {
  for (const size of sizes) {
    const result = await measure(size);
    floor ??= result;
    report(result, floor);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
