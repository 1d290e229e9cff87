import { execFile } from "node:child_process";
import { join } from "node:path";
import { promisify } from "node:util";
import { Key } from "selenium-webdriver";
import { pacedTextReply, startAiServer } from "/work/wt/streaming/tests/fixtures/ai-server/server.mjs";
import { appUrl, privateHome, startSession, waitFor, waitForPage } from "/work/wt/streaming/e2e/harness.mjs";
const run = promisify(execFile);
const sql = (file, statement) => run("sqlite3", [file, statement]);
const home = privateHome();
const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
const ai = await startAiServer({ allowOrigin: appUrl, lifetimeMs: 300_000 });
const app = await startSession({ home, binary: process.argv[2], env: JSON.parse(process.argv[3] ?? "{}") });
const { driver } = app; const q = (s) => driver.executeScript(s);
try {
  await waitFor(async () => (await sql(database, "SELECT MAX(version) FROM migrations")).stdout.trim() === "6", { timeout: 15000 });
  await sql(database, `INSERT INTO models (id, name, model_name, base_url, api_key_encoded, enabled, context_window, provider_kind) VALUES ('m', 'b', 'bench', '${ai.baseUrl}', '${Buffer.from("k").toString("base64")}', 1, 128000, 'ollama'); INSERT INTO settings (key, value) VALUES ('activeModelId', 'm');`);
  await driver.get(`${appUrl}/chat`); await waitForPage(driver);
  await waitFor(() => q("return !!document.querySelector('textarea') && document.querySelector('select').value === 'm'"), { timeout: 10000 });
  const text = "设 $f(x) = x^2$，则 $f'(x)=2x$。\n\n".repeat(600).slice(0, 20000);
  const parts = []; for (let i = 0; i < text.length; i += 40) parts.push(text.slice(i, i + 40));
  ai.chat(pacedTextReply(parts, 20));
  await q(`window.__raf = {n: 0, t: 0, max: 0}; const raf0 = window.requestAnimationFrame; window.requestAnimationFrame = (f) => raf0((ts) => { const a = performance.now(); f(ts); const d = performance.now() - a; window.__raf.n++; window.__raf.t += d; window.__raf.max = Math.max(window.__raf.max, d); });  window.__g = []; const c = new MessageChannel(); let last = performance.now(); const t0 = last;
    c.port1.onmessage = () => { const now = performance.now(); if (now - last > 100) window.__g.push([Math.round(last - t0), Math.round(now - last), document.querySelector('[data-role=assistant]')?.textContent.length ?? -1]); last = now; if (!window.__stop) c.port2.postMessage(0); }; c.port2.postMessage(0);`);
  const box = await driver.findElement({ css: "textarea" }); const t = Date.now();
  await box.sendKeys("x", Key.ENTER);
  await waitFor(() => q("return !!document.querySelector('button[aria-label=停止生成]')"), { timeout: 10000 });
  await waitFor(async () => !(await q("return !!document.querySelector('button[aria-label=停止生成]')")), { timeout: 90000, interval: 200 });
  console.log("took", Date.now() - t, JSON.stringify(await q("window.__stop = true; return [window.__g, window.__raf]")));
} finally { await app.stop(); await ai.close(); home.remove(); }
