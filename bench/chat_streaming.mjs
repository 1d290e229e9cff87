// Streaming display of a long reply in the real program: a 20,000-character
// answer with tables and formulas, streamed by the scripted model server at
// 50 deltas a second, against rendering the finished answer once (leaving the
// chat and coming back). A probe on the page's main thread measures how long
// it was kept busy: the longest single stall and the total busy time.
// Usage: scripts/with-display node bench/chat_streaming.mjs
import { execFile } from "node:child_process";
import { join } from "node:path";
import { promisify } from "node:util";
import { Key } from "selenium-webdriver";
import { pacedTextReply, startAiServer } from "../tests/fixtures/ai-server/server.mjs";
import { appUrl, privateHome, startSession, waitFor, waitForPage } from "../e2e/harness.mjs";

const run = promisify(execFile);
const TARGET_CHARS = 20_000;
const DELTAS_PER_SECOND = 50;

function longReply() {
  const sections = [];
  for (let i = 1; sections.join("").length < TARGET_CHARS; i++) {
    sections.push(
      `## 第 ${i} 部分：函数与导数\n\n设 $f(x) = x^${(i % 5) + 2} + ${i}x$，则 $f'(x) = ${(i % 5) + 2}x^${(i % 5) + 1} + ${i}$。` +
        `当 $x > 0$ 时函数递增，这一点可以从导数的符号看出。我们再看一个更完整的推导：\n\n` +
        `$$\n\\int_0^{${i}} f(x)\\,dx = \\left[\\frac{x^${(i % 5) + 3}}{${(i % 5) + 3}} + \\frac{${i}x^2}{2}\\right]_0^{${i}}\n$$\n\n` +
        `| 区间 | $f'(x)$ 的符号 | 单调性 |\n| --- | --- | --- |\n| $x < 0$ | 视情况 | 需讨论 |\n| $x > 0$ | 正 | 递增 |\n\n` +
        `- [x] 求导\n- [ ] 讨论区间\n- [ ] 写出结论\n\n`,
    );
  }
  return sections.join("").slice(0, TARGET_CHARS);
}

function pieces(text, count) {
  const size = Math.ceil(text.length / count);
  const out = [];
  for (let at = 0; at < text.length; at += size) out.push(text.slice(at, at + size));
  return out;
}


const sql = (file, statement) => run("sqlite3", [file, statement]);

// Posts messages to itself back to back; any gap between two is time the
// main thread spent on something else (parsing, rendering, layout).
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

const home = privateHome();
const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
const ai = await startAiServer({ allowOrigin: appUrl, lifetimeMs: 300_000 });
const app = await startSession({ home });
const { driver } = app;
const q = (script) => driver.executeScript(script);

try {
  await waitFor(async () => (await sql(database, "SELECT MAX(version) FROM migrations")).stdout.trim() === "6", { timeout: 15000 });
  const key = Buffer.from("sk-bench").toString("base64");
  await sql(
    database,
    `INSERT INTO models (id, name, model_name, base_url, api_key_encoded, enabled, context_window, provider_kind) VALUES ('m', '基准模型', 'bench', '${ai.baseUrl}', '${key}', 1, 128000, 'ollama');` +
      "INSERT INTO settings (key, value) VALUES ('activeModelId', 'm');",
  );
  await driver.get(`${appUrl}/chat?taskTitle=${encodeURIComponent("基准测试")}`);
  await waitForPage(driver);
  await waitFor(() => q("return !!document.querySelector('textarea') && document.querySelector('select').value === 'm'"), { timeout: 10000 });

  // The probe's own cost on an idle chat screen, for comparison.
  await q(START_PROBE);
  await new Promise((r) => setTimeout(r, 3000));
  const idle = await q(STOP_PROBE);

  const reply = longReply();
  const parts = pieces(reply, 500);
  ai.chat(pacedTextReply(parts, 1000 / DELTAS_PER_SECOND));
  const box = await driver.findElement({ css: "textarea" });
  await waitFor(() => q("return !!document.querySelector('[data-screen=chat]') && document.querySelector('select').value === 'm'"));
  await q(START_PROBE);
  const started = Date.now();
  await box.sendKeys("写一篇长文", Key.ENTER);
  await waitFor(() => q("return !!document.querySelector('button[aria-label=停止生成]')"), { timeout: 10000 });
  await waitFor(async () => !(await q("return !!document.querySelector('button[aria-label=停止生成]')")), { timeout: 60000, interval: 200 });
  const streamed = await q(STOP_PROBE);
  const seconds = (Date.now() - started) / 1000;
  const shown = await q("return document.querySelectorAll('[data-role=assistant] .katex').length");

  // The finished reply rendered once: leave the chat and come back.
  await q("history.pushState({}, '', '/settings'); dispatchEvent(new PopStateEvent('popstate'))");
  await waitFor(() => q("return !document.querySelector('[data-screen=chat]')"));
  await q(START_PROBE);
  await q("history.pushState({}, '', '/chat'); dispatchEvent(new PopStateEvent('popstate'))");
  await waitFor(() => q("return document.querySelectorAll('[data-role=assistant] .katex').length > 0"), { timeout: 20000, interval: 20 });
  await new Promise((r) => setTimeout(r, 1000));
  const once = await q(STOP_PROBE);

  const ms = (v) => `${v.toFixed(1)} ms`;
  console.log(`reply: ${reply.length} characters in ${parts.length} deltas at ${DELTAS_PER_SECOND}/s; stream took ${seconds.toFixed(1)} s; ${shown} formulas shown`);
  console.log(`idle (3 s):  longest main-thread stall ${ms(idle.longest)}, total busy ${ms(idle.busy)}`);
  console.log(`streaming:   longest main-thread stall ${ms(streamed.longest)}, total busy ${ms(streamed.busy)}, stalls over 50 ms: ${streamed.stalls}`);
  console.log(`render once: longest main-thread stall ${ms(once.longest)}, total busy ${ms(once.busy)}`);
  console.log(`streaming busy time is ${(streamed.busy / Math.max(once.busy, 1)).toFixed(1)} x one full render`);
} finally {
  await app.stop();
  await ai.close();
  home.remove();
}
