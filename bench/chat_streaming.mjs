// Streaming display of a long reply in the real program: a 20,000-character
// answer with tables and formulas, streamed by the scripted model server at
// 50 deltas a second, against rendering the finished answer once (leaving the
// chat and coming back).
//
// Two measures of the page's main thread, each in a run of its own:
// - a probe that posts messages to itself back to back: any gap between two is
//   time the thread spent on something else (the longest stall and the total);
//   on a loaded machine this also counts the time the system gave the thread
//   to other processes;
// - the CPU time the web process's main thread used (from /proc), with no
//   probe running: the page's own work, whatever the load.
//
// Usage: scripts/with-display node bench/chat_streaming.mjs [baseline-program]
// With a baseline program (another build's `quenlow`), both builds are
// measured back to back, the baseline first, in the same conditions.
import { execFile } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { Key } from "selenium-webdriver";
import { longMarkdownReply, pacedTextReply, piecesOf, startAiServer } from "../tests/fixtures/ai-server/server.mjs";
import { appUrl, privateHome, program, SCHEMA_VERSION, startSession, waitFor, waitForPage } from "../e2e/harness.mjs";

const run = promisify(execFile);
const TARGET_CHARS = 20_000;
const DELTAS_PER_SECOND = 50;
const IDLE_MS = 3000;
const CLOCK_TICK_MS = 10; // USER_HZ is 100 on Linux
// How long the settings screen is shown before the chat is opened again.
// Taking the settings screen down about 0.6 s after it opened sometimes
// stalls the page for 100 to 370 ms in the removal of its elements, whatever
// the chat holds (a 2,000-character reply as well); 2 s after, never. The
// render of the reply is measured apart from that.
const AWAY_MS = 2000;

const sql = (file, statement) => run("sqlite3", [file, statement]);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const START_PROBE = `
  window.__probe = { gaps: [], running: true };
  const channel = new MessageChannel();
  let last = performance.now();
  channel.port1.onmessage = () => {
    const now = performance.now();
    if (now - last > 1) window.__probe.gaps.push(now - last);
    last = now;
    if (window.__probe.running) channel.port2.postMessage(0);
  };
  channel.port2.postMessage(0);
`;
const STOP_PROBE = `
  window.__probe.running = false;
  const gaps = window.__probe.gaps;
  return { longest: Math.max(0, ...gaps), busy: gaps.reduce((a, b) => a + b, 0), stalls: gaps.filter((g) => g > 50).length };
`;

const SCROLL_THROUGH = `
  const view = document.querySelector('[data-message-view]');
  const inView = (block) => {
    const box = block.getBoundingClientRect(), port = view.getBoundingClientRect();
    return box.bottom > port.top && box.top < port.bottom;
  };
  const shown = () => new Promise((done) => {
    const check = () => ([...document.querySelectorAll('[data-role=assistant] :is([data-pending], [data-far])')].some(inView) ? setTimeout(check, 20) : done());
    check();
  });
  return (async () => {
    while (view.scrollTop > 0) {
      view.dispatchEvent(new WheelEvent('wheel', { deltaY: -view.clientHeight, bubbles: true }));
      view.scrollTop = Math.max(0, view.scrollTop - view.clientHeight);
      await shown();
    }
  })();
`;

// The web process is a child of the program; its main thread has its pid.
async function webProcessOf(pid) {
  const { stdout } = await run("pgrep", ["-P", String(pid), "WebKitWebProces"]);
  return Number(stdout.trim().split("\n")[0]);
}

function mainThreadCpuMs(pid) {
  const stat = readFileSync(`/proc/${pid}/task/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return (Number(fields[11]) + Number(fields[12])) * CLOCK_TICK_MS;
}

// One run of the program: idle, streaming, then the finished reply rendered
// once, each measured with the probe (mode "probe") or as CPU time ("cpu").
async function measure(binary, mode) {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  const ai = await startAiServer({ allowOrigin: appUrl, lifetimeMs: 300_000 });
  const app = await startSession({ home, binary });
  const { driver } = app;
  const q = (script) => driver.executeScript(script);
  try {
    const web = await webProcessOf(app.pid);
    let cpuAt = 0;
    const start = async () => {
      if (mode === "probe") await q(START_PROBE);
      else cpuAt = mainThreadCpuMs(web);
    };
    const stop = async () => (mode === "probe" ? q(STOP_PROBE) : { busy: mainThreadCpuMs(web) - cpuAt });

    await waitFor(async () => (await sql(database, "SELECT MAX(version) FROM migrations")).stdout.trim() === String(SCHEMA_VERSION), { timeout: 15000 });
    const key = Buffer.from("sk-bench").toString("base64");
    await sql(
      database,
      `INSERT INTO models (id, name, model_name, base_url, api_key_encoded, enabled, context_window, provider_kind) VALUES ('m', '基准模型', 'bench', '${ai.baseUrl}', '${key}', 1, 128000, 'ollama');` +
        "INSERT INTO settings (key, value) VALUES ('activeModelId', 'm');",
    );
    await driver.get(`${appUrl}/chat?taskTitle=${encodeURIComponent("基准测试")}`);
    await waitForPage(driver);
    await waitFor(() => q("return !!document.querySelector('textarea') && document.querySelector('select').value === 'm'"), { timeout: 10000 });
    await sleep(1000);

    await start();
    await sleep(IDLE_MS);
    const idle = await stop();

    const reply = longMarkdownReply(TARGET_CHARS);
    const parts = piecesOf(reply, 500);
    ai.chat(pacedTextReply(parts, 1000 / DELTAS_PER_SECOND));
    const box = await driver.findElement({ css: "textarea" });
    await start();
    const started = Date.now();
    await box.sendKeys("写一篇长文", Key.ENTER);
    await waitFor(() => q("return !!document.querySelector('button[aria-label=停止生成]')"), { timeout: 10000 });
    await waitFor(async () => !(await q("return !!document.querySelector('button[aria-label=停止生成]')")), { timeout: 90000, interval: 200 });
    const streamed = await stop();
    const seconds = (Date.now() - started) / 1000;
    const shown = await q("return document.querySelectorAll('[data-role=assistant] .katex').length");

    await q("history.pushState({}, '', '/settings'); dispatchEvent(new PopStateEvent('popstate'))");
    await waitFor(() => q("return !document.querySelector('[data-screen=chat]')"));
    await sleep(AWAY_MS);
    await start();
    const opened = Date.now();
    await q("history.pushState({}, '', '/chat'); dispatchEvent(new PopStateEvent('popstate'))");
    await waitFor(() => q("return document.querySelectorAll('[data-role=assistant] .katex').length > 0"), { timeout: 20000, interval: 20 });
    const firstScreen = Date.now() - opened;
    await sleep(1000);
    const once = await stop();

    // Every block shown once: the reader scrolls from the end to the top, a
    // view at a time, waiting at each view until its blocks are rendered.
    await driver.manage().setTimeouts({ script: 120000 });
    await start();
    await q(SCROLL_THROUGH);
    const everyBlock = await stop();
    return { reply, parts: parts.length, seconds, shown, idle, streamed, once, firstScreen, everyBlock };
  } finally {
    await app.stop();
    await ai.close();
    home.remove();
  }
}

const ms = (v) => `${v.toFixed(0)} ms`;
const builds = process.argv[2] ? [["baseline", process.argv[2]], ["this build", program]] : [["this build", program]];
for (const [name, binary] of builds) {
  const probe = await measure(binary, "probe");
  const cpu = await measure(binary, "cpu");
  console.log(`\n${name} (${binary})`);
  console.log(`  reply: ${probe.reply.length} characters in ${probe.parts} deltas at ${DELTAS_PER_SECOND}/s; stream took ${probe.seconds.toFixed(1)} s (${cpu.seconds.toFixed(1)} s in the CPU run); ${probe.shown} formulas shown`);
  console.log(`  idle (${IDLE_MS / 1000} s):    probe: longest stall ${ms(probe.idle.longest)}, busy ${ms(probe.idle.busy)}; main-thread CPU ${ms(cpu.idle.busy)} (${((100 * cpu.idle.busy) / IDLE_MS).toFixed(1)}%)`);
  console.log(`  streaming:     probe: longest stall ${ms(probe.streamed.longest)}, busy ${ms(probe.streamed.busy)} (${((100 * probe.streamed.busy) / (probe.seconds * 1000)).toFixed(0)}%), stalls over 50 ms: ${probe.streamed.stalls}; main-thread CPU ${ms(cpu.streamed.busy)} (${((100 * cpu.streamed.busy) / (cpu.seconds * 1000)).toFixed(0)}%)`);
  console.log(`  render once:   probe: longest stall ${ms(probe.once.longest)}, busy ${ms(probe.once.busy)}, first formulas after ${ms(probe.firstScreen)}; main-thread CPU ${ms(cpu.once.busy)}`);
  console.log(`  every block once (scrolling to the top): probe: longest stall ${ms(probe.everyBlock.longest)}, busy ${ms(probe.everyBlock.busy)}; main-thread CPU ${ms(cpu.everyBlock.busy)}`);
  console.log(`  streaming / render once: probe ${(probe.streamed.busy / Math.max(probe.once.busy, 1)).toFixed(1)} x, CPU ${(cpu.streamed.busy / Math.max(cpu.once.busy, 1)).toFixed(1)} x`);
  console.log(`  streaming / every block once: probe ${(probe.streamed.busy / Math.max(probe.everyBlock.busy, 1)).toFixed(1)} x, CPU ${(cpu.streamed.busy / Math.max(cpu.everyBlock.busy, 1)).toFixed(1)} x`);
}
