// The exercise screen in the real program: the demo set against the clock,
// answered and graded, the weak points and the record it leaves in the
// database file, starting again, and the assistant drawer streaming from the
// scripted model server on loopback.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { Key } from "selenium-webdriver";
import { pacedTextReply, startAiServer } from "../tests/fixtures/ai-server/server.mjs";
import { appUrl, privateHome, screenshot, scriptedModelSql, sleep, sqlite, startSession, waitFor, waitForPage, waitForSchema } from "./harness.mjs";

const seconds = (clock) => {
  const [m, s] = clock.split(":").map(Number);
  return m * 60 + s;
};

describe("exercises", { timeout: 180000 }, () => {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  let ai;
  let app;

  const clock = () => app.script("return document.querySelector('[data-exercise-clock]').textContent");
  const card = (id) => app.driver.findElement({ css: `[data-question-card="${id}"]` }).then((e) => e.findElement({ xpath: ".." }));
  const click = async (css) => (await app.find({ css }, css)).click();
  // Every text the clock has shown, with the page's time it showed it: a
  // reading taken afterwards may already be a step further on a busy machine.
  const watchClock = () =>
    app.script(`window.clockTexts = [];
       new MutationObserver(() => {
         const text = document.querySelector('[data-exercise-clock]')?.textContent;
         if (text !== undefined && text !== window.clockTexts.at(-1)?.text) window.clockTexts.push({ text, at: performance.now() });
       }).observe(document.body, { subtree: true, childList: true, characterData: true });`);
  const clockTexts = () => app.script("return window.clockTexts");
  // A button of the column, scrolled to the middle of the view, clear of the drawer.
  const button = async (name) => {
    const found = await app.driver.findElement({ xpath: `//button[normalize-space()='${name}']` });
    await app.script("arguments[0].scrollIntoView({ block: 'center' })", found);
    return found;
  };

  before(async () => {
    ai = await startAiServer({ allowOrigin: appUrl, lifetimeMs: 170000 });
    app = await startSession({ home });
    await waitForSchema(database);
    await sqlite(
      database,
      scriptedModelSql(ai.baseUrl),
    );
    // The screen is opened from within the page, so that the clock is watched from its first text on.
    await app.driver.get(`${appUrl}/home`);
    await waitForPage(app.driver);
    await waitFor(async () => (await app.path()) === "/home", { message: "the home screen" });
    await watchClock();
    await app.script("history.pushState({}, '', '/exercise'); dispatchEvent(new PopStateEvent('popstate'))");
    await app.waitForElement("[data-exercise-clock]", { message: "the exercise screen" });
  });
  after(async () => {
    await app?.stop();
    await ai?.close();
    home.remove();
  });

  test("opens the demo set at 00:00, counts the time and pauses", async () => {
    assert.equal((await clockTexts())[0].text, "00:00");
    assert.equal(await app.script("return document.querySelector('h1').textContent"), "定语从句练习");
    assert.equal(await app.script("return document.querySelectorAll('[data-question-card]').length"), 5);
    // It counts no faster than the time since it was first shown.
    await waitFor(async () => seconds(await clock()) >= 2, { message: "the clock to count 2 s" });
    const { text, since } = await app.script(
      "return { text: document.querySelector('[data-exercise-clock]').textContent, since: (performance.now() - window.clockTexts[0].at) / 1000 }",
    );
    const running = seconds(text);
    assert.ok(running >= 2 && running <= Math.floor(since) + 1, `the clock shows ${running} s after ${since} s`);
    await click("button[aria-label=暂停]");
    await app.waitForElement("button[aria-label=继续]", { message: "the clock to pause" });
    const paused = await clock();
    // A pause the test is about: a paused clock must not move while time passes.
    await sleep(2200);
    assert.equal(await clock(), paused);
    await click("button[aria-label=继续]");
    await waitFor(async () => seconds(await clock()) > seconds(paused), { message: "the clock to go on" });
  });

  test("grades the answers, marks the cards and stores weak points and the record", async () => {
    await (await (await card("1")).findElement({ css: "[data-option=B]" })).click();
    await (await (await card("2")).findElement({ css: "[data-option=C]" })).click();
    await (await (await card("3")).findElement({ css: "[data-option=A]" })).click();
    await (await (await card("3")).findElement({ css: "[data-option=B]" })).click();
    await (await (await card("4")).findElement({ css: "textarea" })).sendKeys("which");
    await (await (await card("5")).findElement({ css: "textarea" })).sendKeys("The man who is wearing a blue shirt is my teacher.");
    await screenshot(app.driver, "exercise-answered");
    await (await button("提交并评分")).click();
    await app.waitForElement("[data-result-summary]", { message: "the result summary" });

    assert.equal(await app.script("return document.querySelector('[data-result-count]').textContent"), "4/ 5");
    const summary = await app.script("return document.querySelector('[data-result-summary]').textContent");
    for (const text of ["4 正确", "1 错误", "正确率 80%", "薄弱知识点"]) assert.ok(summary.includes(text), `the summary shows ${text}`);
    assert.deepEqual(await app.script("return [...document.querySelectorAll('[data-weak-point]')].map(e => e.textContent)"), ["Relative adverb where"]);
    assert.deepEqual(await app.script("return [...document.querySelectorAll('[data-grade-label]')].map(e => e.textContent)"), ["正确", "正确", "正确", "错误", "正确"]);
    assert.deepEqual(
      await app.script(
        "return [...document.querySelectorAll('[data-question-card]')].flatMap(h => [...h.parentElement.querySelectorAll('[data-key-option]')].map(e => h.dataset.questionCard + e.dataset.option))",
      ),
      ["1B", "2C", "3A", "3B"],
    );
    assert.equal(await app.script("return document.querySelector('button[aria-label=暂停], button[aria-label=继续]')"), null);
    const stopped = await clock();
    await waitFor(() => app.script("return document.querySelector('[data-result-summary]').parentElement.getAnimations({ subtree: true }).every((a) => a.playState !== 'running')"), {
      message: "the marks to fade in",
    });
    await screenshot(app.driver, "exercise-graded");

    await waitFor(async () => (await sqlite(database, "SELECT COUNT(*) AS n FROM exercise_records"))[0].n === 1, { message: "the exercise record" });
    const [record] = await sqlite(database, "SELECT title, score, correct_count, total_count, completed_at IS NOT NULL AS done FROM exercise_records");
    assert.deepEqual(record, { title: "定语从句练习", score: 80, correct_count: 4, total_count: 5, done: 1 });
    await waitFor(async () => (await sqlite(database, "SELECT COUNT(*) AS n FROM weak_points"))[0].n > 0, { message: "the weak point" });
    assert.deepEqual(await sqlite(database, "SELECT knowledge_node_id, wrong_count, status FROM weak_points"), [
      { knowledge_node_id: "Relative adverb where", wrong_count: 1, status: "observed" },
    ]);
    // A pause the test is about: a graded set's clock must not move while time passes.
    await sleep(1200);
    assert.equal(await clock(), stopped, "grading stops the clock");
  });

  test("starts the same set again on 重试", async () => {
    await app.script("window.clockTexts.length = 0");
    await (await button("重试")).click();
    await waitFor(async () => (await clockTexts()).some(({ text }) => text === "00:00"), { message: "the clock to start again" });
    await waitFor(async () => (await app.script("return document.querySelector('[data-result-summary]')")) === null, { message: "the summary to go" });
    assert.equal(await app.script("return document.querySelectorAll('[aria-pressed=true]').length"), 0);
    assert.equal(await app.script("return document.querySelector('[data-question-card=\"4\"]').parentElement.querySelector('textarea').value"), "");
    await waitFor(async () => seconds(await clock()) >= 1, { message: "the clock to run" });
  });

  test("streams the assistant's reply in the drawer, and closing the drawer cancels the turn", async () => {
    ai.chat(pacedTextReply(Array.from({ length: 200 }, (_, i) => `第${i}步，`), 50));
    await (await button("AI 帮助")).click();
    await click("button[aria-label='打开 AI 助手']");
    const input = await waitFor(async () => (await app.driver.findElements({ css: "[data-chat-panel] input" }))[0], { message: "the drawer's input" });
    await input.sendKeys("定语从句怎么用？", Key.ENTER);
    await waitFor(async () => (await app.script("return document.querySelector('[data-chat-panel]').textContent")).includes("第3步"), {
      message: "the reply to stream into the drawer",
    });
    await screenshot(app.driver, "exercise-assistant");
    const [request] = ai.requests.filter((r) => r.method === "POST");
    assert.equal(request.body.model, "script-model");
    const [system, question] = request.body.messages;
    assert.equal(system.role, "system");
    // The prompt as it is, then the open set.
    assert.ok(system.content.startsWith("你是一位耐心的辅导老师，正在帮助学生练习「Relative Clauses」。请清晰地讲解概念，引导学生思考而非直接给出答案。\n\n学生正在做的练习：《定语从句练习》"));
    assert.match(system.content, /第4题（填空）：This is the school ___ I spent my childhood\./);
    assert.deepEqual(question, { role: "user", content: "定语从句怎么用？" });
    assert.equal(request.body.messages.length, 2);

    await (await button("AI 帮助")).click();
    await waitFor(async () => (await app.script("return document.querySelector('[data-chat-panel]')")) === null, { message: "the drawer to close" });
    await waitFor(() => request.aborted, { message: "the turn's request to be cancelled" });
    await (await button("AI 帮助")).click();
    await click("button[aria-label='打开 AI 助手']");
    await app.waitForElement("[data-chat-panel] input", { message: "the drawer again" });
    assert.equal(await app.script("return document.querySelector('[data-chat-panel]').textContent.includes('定语从句怎么用')"), false);
  });
});
