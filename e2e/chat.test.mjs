// The chat screen in the real program, with the scripted model server on
// loopback as the configured model: a task discussion streamed as Markdown
// with formulas, stopping a long reply, rating it, switching the model, and
// finding everything again after a restart.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { Key } from "selenium-webdriver";
import { finishChunk, pacedTextReply, startAiServer, textChunk } from "../tests/fixtures/ai-server/server.mjs";
import { appUrl, privateHome, screenshot, sleep, sqlite as sql, startSession, waitFor, waitForPage, waitForSchema } from "./harness.mjs";


const TASK = "函数的单调性";
const SYSTEM_PROMPT = `用户正在讨论任务：${TASK}。请围绕这个任务提供帮助。`;



const posts = (ai) => ai.requests.filter((r) => r.method === "POST");

describe("chat with the AI tutor", { timeout: 180000 }, () => {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  let ai;
  let app;

  const bubbles = () => app.script("return [...document.querySelectorAll('[data-role]')].map(e => [e.dataset.role, e.querySelector('[data-bubble]').textContent])");
  const isStreaming = () => app.script("return !!document.querySelector('button[aria-label=停止生成]')");

  async function ask(text) {
    const box = await app.driver.findElement({ css: "textarea" });
    await waitFor(async () => box.isEnabled(), { message: "the text box to be enabled" });
    await box.sendKeys(text, Key.ENTER);
  }

  async function openChat(query = "") {
    await app.driver.get(`${appUrl}/chat${query}`);
    await waitForPage(app.driver);
    await app.waitForElement("[data-screen=chat]", { message: "the chat screen" });
  }

  before(async () => {
    ai = await startAiServer({ allowOrigin: appUrl, lifetimeMs: 170000 });
    app = await startSession({ home });
    await waitForSchema(database);
    const key = Buffer.from("sk-e2e").toString("base64");
    await sql(
      database,
      "INSERT INTO models (id, name, model_name, base_url, api_key_encoded, enabled, connection_status, context_window, provider_kind) VALUES " +
        `('m-script', '脚本模型', 'script-model', '${ai.baseUrl}', '${key}', 1, 'connected', 8000, 'ollama'), ` +
        `('m-backup', '备用模型', 'backup-model', '${ai.baseUrl}', '${key}', 1, 'connected', 16000, 'ollama'), ` +
        `('m-off', '停用模型', 'off-model', '${ai.baseUrl}', '${key}', 0, 'untested', 8000, 'ollama');` +
        "INSERT INTO settings (key, value) VALUES ('activeModelId', 'm-script');",
    );
  });
  after(async () => {
    await app?.stop();
    await ai?.close();
    home.remove();
  });

  test("opens a session for the task and streams the answer as Markdown with formulas", async () => {
    await openChat(`?taskId=t1&taskTitle=${encodeURIComponent(TASK)}`);
    await waitFor(async () => (await sql(database, "SELECT COUNT(*) AS n FROM sessions"))[0].n === 1, { message: "the task's session" });
    // The screen shows the session and the models once their stores have them.
    await waitFor(() => app.script("return document.querySelector('[data-screen=chat]').textContent.includes('正在讨论任务：' + arguments[0])", TASK), {
      message: "the task under discussion",
    });
    await waitFor(() => app.script("return document.querySelectorAll('select option').length === 2"), { message: "the models in the picker" });
    assert.deepEqual((await app.script("return [...document.querySelectorAll('select option')].map(o => o.textContent)")).sort(), ["备用模型", "脚本模型"].sort());
    await waitFor(() => app.script("return document.querySelector('[data-token-meter]')?.textContent === '0 / 8000 tokens'"), { message: "the token meter" });
    await screenshot(app.driver, "chat-task-opened");

    ai.chat(
      pacedTextReply(
        ["## 单调性\n\n", "函数 $f(x)=x^2$ 在区间上的导数是 ", "$f'(x)=2x$，", "所以：\n\n$$\n", "f'(x) > 0 \\iff x > 0\n$$\n\n",
          "| 区间 | 单调性 |\n| --- | --- |\n", "| $x<0$ | 递减 |\n| $x>0$ | 递增 |\n"],
        250,
      ),
    );
    // Seen by the page itself: a poll may come only after the short reply has ended.
    await app.script(`window.formulaWhileStreaming = false;
      const seen = new MutationObserver(() => {
        if (document.querySelector('button[aria-label=停止生成]') && document.querySelector('[data-role=assistant] .katex')) {
          window.formulaWhileStreaming = true;
          seen.disconnect();
        }
      });
      seen.observe(document.body, { subtree: true, childList: true });`);
    await ask("怎么判断单调性？");
    await waitFor(() => app.script("return window.formulaWhileStreaming"), { message: "a formula while the reply streams" });
    await screenshot(app.driver, "chat-streaming");
    await waitFor(async () => !(await isStreaming()), { timeout: 15000, message: "the reply to finish" });
    // A finished reply's blocks may be rendered in the next tasks.
    await waitFor(() => app.script("return !document.querySelector('[data-role=assistant] [data-pending]')"), { message: "every block of the reply" });
    const answer = await app.driver.findElement({ css: "[data-role=assistant] [data-bubble]" });
    assert.equal(await app.script("return arguments[0].querySelectorAll('.katex-display').length", answer), 1);
    assert.deepEqual(await app.script("return [...arguments[0].querySelectorAll('th')].map(c => c.textContent)", answer), ["区间", "单调性"]);
    assert.equal(await app.script("return arguments[0].querySelector('h2').textContent", answer), "单调性");
    await screenshot(app.driver, "chat-answer");

    assert.deepEqual(posts(ai)[0].body.messages, [
      { role: "system", content: SYSTEM_PROMPT },
      { role: "user", content: "怎么判断单调性？" },
    ]);
    assert.equal(posts(ai)[0].body.model, "script-model");
    const [session] = await sql(database, "SELECT title FROM sessions");
    assert.equal(session.title, "怎么判断单调性？");
  });

  test("stops a long reply, keeps what arrived, and rates it", async () => {
    const pieces = Array.from({ length: 300 }, (_, i) => `第 ${i} 句，`);
    ai.chat(pacedTextReply(pieces, 40));
    await ask("写一段很长的解释");
    await waitFor(async () => {
      const all = await bubbles();
      return all.length === 4 && all[3][1].length > 60;
    }, { message: "the long reply to start" });
    await app.driver.findElement({ css: "button[aria-label=停止生成]" }).click();
    await waitFor(async () => !(await isStreaming()), { message: "the stop button to give way" });
    const stopped = (await bubbles())[3][1];
    // A pause the test is about: a stopped reply must stay as it is while time passes.
    await sleep(600);
    assert.equal((await bubbles())[3][1], stopped, "the stopped reply must not grow");
    assert.ok(stopped.length < pieces.join("").length);
    assert.equal(await app.script("return !!document.querySelector('button[aria-label=发送]')"), true);
    assert.deepEqual(await app.script("return [...document.querySelectorAll('[data-stopped]')].map(e => [e.closest('[data-role]').dataset.role, e.textContent])"), [
      ["assistant", "已停止生成"],
    ]);

    const last = await app.driver.findElement({ css: "[data-role=assistant]:last-of-type" });
    await app.driver.actions().move({ origin: last }).perform();
    await waitFor(() => app.script("return getComputedStyle(arguments[0].querySelector('[data-answer-actions]')).opacity === '1'", last), {
      message: "the answer's actions to show",
    });
    await last.findElement({ css: "button[aria-label=有用]" }).click();
    await screenshot(app.driver, "chat-stopped-rated");
    await waitFor(async () => (await sql(database, "SELECT feedback FROM messages WHERE role = 'assistant' ORDER BY timestamp"))[1]?.feedback === "up", {
      message: "the rating to be stored",
    });
    const stored = await sql(database, "SELECT role, content FROM messages ORDER BY timestamp");
    assert.equal(stored.length, 4);
    assert.equal(stored[3].content, stopped);
  });

  test("switches the model in the picker and sends with it", async () => {
    const picker = await app.driver.findElement({ css: "select" });
    await picker.findElement({ xpath: "./option[text()='备用模型']" }).click();
    await waitFor(async () => (await app.script("return document.querySelector('[data-token-meter]').textContent")).endsWith("/ 16000 tokens"), {
      message: "the meter to read against the new model",
    });
    ai.chat({ events: [textChunk("好的，换了模型。"), finishChunk("stop")] });
    await ask("换个模型试试");
    await waitFor(async () => (await bubbles()).length === 6 && !(await isStreaming()), { message: "the third answer" });
    assert.equal(posts(ai).at(-1).body.model, "backup-model");
    await waitFor(async () => (await sql(database, "SELECT value FROM settings WHERE key = 'activeModelId'"))[0]?.value === "m-backup", {
      message: "the chosen model to be stored",
    });
    await screenshot(app.driver, "chat-model-switched");
  });

  test("finds the session, its messages and the rating after a restart", async () => {
    await app.stop();
    app = await startSession({ home });
    await openChat();
    await waitFor(async () => (await app.script("return document.querySelector('select').selectedOptions[0]?.textContent")) === "备用模型", {
      message: "the chosen model after the restart",
    });
    await screenshot(app.driver, "chat-after-restart");
    const sessions = await sql(database, "SELECT id, title, model FROM sessions");
    assert.deepEqual(sessions.map(({ title, model }) => ({ title, model })), [{ title: "怎么判断单调性？", model: "script-model" }]);
    const messages = await sql(database, `SELECT role, content, feedback FROM messages WHERE session_id = '${sessions[0].id}' ORDER BY timestamp`);
    assert.deepEqual(messages.map((m) => m.role), ["user", "assistant", "user", "assistant", "user", "assistant"]);
    assert.deepEqual(messages.map((m) => m.feedback), [null, null, null, "up", null, null]);
    assert.match(messages[1].content, /\$f'\(x\)=2x\$/);
    assert.equal(messages[5].content, "好的，换了模型。");
  });
});
