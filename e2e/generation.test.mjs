// The tutor's generated work in the real program, from the scripted model
// server on loopback: a study plan for a task, shown in the task's detail and
// again after a restart, and an exercise set made for a topic, answered,
// recorded in the database file and listed on the exercise screen.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { startAiServer } from "../tests/fixtures/ai-server/server.mjs";
import { appUrl, privateHome, screenshot, scriptedModelSql, sqlite as sql, startSession, waitFor, waitForPage, waitForSchema } from "./harness.mjs";

const TASK = "三角函数复习";
const reply = (content) => ({ json: { choices: [{ index: 0, message: { role: "assistant", content: JSON.stringify(content) } }] } });
const PLAN = {
  goal: TASK,
  phases: [
    { name: "梳理公式", description: "和差角公式", tasks: [{ title: "抄写", estimatedMinutes: 20 }, { title: "默写", estimatedMinutes: 25 }] },
    { name: "专项练习", description: "每天十题", tasks: [] },
  ],
};
const SET = {
  questions: [
    { id: "q1", type: "single", knowledgePoint: "特殊角", content: "sin 30° = ?", options: ["1/2", "√3/2"], correctAnswer: "1/2", explanation: "" },
    { id: "q2", type: "fill", knowledgePoint: "诱导公式", content: "cos 180° = ?", correctAnswer: "-1", explanation: "" },
  ],
};

describe("generated plans and exercise sets", { timeout: 240000 }, () => {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  let ai;
  let app;

  const find = (css, message = css) => app.find({ css }, message);
  const byText = (text) =>
    waitFor(async () => (await app.driver.findElements({ xpath: `//button[normalize-space()='${text}']` }))[0], { message: `the button ${text}` });
  // A screenshot of the frame the page has drawn after the state the test waited for.
  const shot = async (name) => {
    await app.script("return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)))");
    await screenshot(app.driver, name);
  };
  const phases = () => app.script("return [...document.querySelectorAll('[data-plan-phase]')].map(e => e.textContent)");

  async function openScreen(path, screen) {
    await app.driver.get(`${appUrl}${path}`);
    await waitForPage(app.driver);
    await waitFor(() => app.script(`return !!document.querySelector('${screen}')`), { message: `the screen at ${path}` });
  }

  async function openTask() {
    await openScreen("/tasks", "[data-screen=tasks]");
    await app.click(find("[data-task-row='t-e2e']", "the task's row"));
    await find("[data-study-plan]", "the study plan");
  }

  before(async () => {
    ai = await startAiServer({ allowOrigin: appUrl, lifetimeMs: 230000 });
    app = await startSession({ home });
    await waitForSchema(database);
    const now = new Date().toISOString();
    await sql(
      database,
      scriptedModelSql(ai.baseUrl) +
        `INSERT INTO tasks (id, title, category, created_at, updated_at) VALUES ('t-e2e', '${TASK}', '数学', '${now}', '${now}');`,
    );
  });
  after(async () => {
    await app?.stop();
    await ai?.close();
    home.remove();
  });

  test("a refused plan request says why, and a plan is generated and stored", async () => {
    await openTask();
    ai.chat({ status: 401, body: { error: { message: "invalid api key" } } }, reply(PLAN));
    await app.click(byText("生成学习计划"));
    await waitFor(async () => (await app.text("[data-planning-status]")) === "生成失败：API Key 无效（HTTP 401）：invalid api key", {
      message: "the refusal and its reason",
    });
    await app.click(byText("生成学习计划"));
    await waitFor(async () => (await app.text("[data-planning-status]")) === "学习计划已生成", { message: "the plan to be ready" });
    await waitFor(async () => (await phases()).length === 2, { message: "the phases" });
    assert.deepEqual(await phases(), ["1. 梳理公式约 45 分钟和差角公式", "2. 专项练习约 30 分钟每天十题"]);
    await shot("task-study-plan");
    assert.deepEqual(await sql(database, "SELECT title, estimated_duration FROM task_plans WHERE task_id = 't-e2e' ORDER BY sort_order"), [
      { title: "梳理公式", estimated_duration: 45 },
      { title: "专项练习", estimated_duration: 30 },
    ]);
    const [request] = ai.requests.filter((r) => r.method === "POST");
    assert.equal(request.body.model, "script-model");
    assert.match(request.body.messages[0].content, new RegExp(`学习目标：${TASK}`));
  });

  test("generates a set for a topic, grades and records it, and lists the record", async () => {
    ai.reset();
    ai.chat(reply(SET));
    await openScreen("/exercise", "[data-exercise-clock]");
    await waitFor(async () => (await app.text("h1")) === "定语从句练习", { message: "the demo set" });
    await app.click(byText("AI 出题"));
    const form = await find("form[aria-label='AI 出题']");
    await (await form.findElement({ css: "input[id=学科]" })).sendKeys("数学");
    await (await form.findElement({ css: "input[id=知识点]" })).sendKeys("三角函数");
    await app.click(form.findElement({ xpath: ".//button[normalize-space()='生成练习']" }));
    await waitFor(async () => (await app.text("h1")) === "三角函数 练习", { message: "the generated set", timeout: 20000 });
    assert.equal(await app.script("return document.querySelectorAll('[data-question-card]').length"), 2);

    const inCard = (id, path) => app.driver.findElement({ xpath: `//*[@data-question-card='${id}']/..${path}` });
    await app.click(inCard("q1", "//button[@data-option='A']"));
    await (await inCard("q2", "//textarea")).sendKeys("1");
    await app.click(byText("提交并评分"));
    await waitFor(() => app.script("return document.querySelectorAll('[data-exercise-record]').length === 1"), { message: "the listed record" });
    const row = await app.text("[data-exercise-record]");
    assert.match(row, /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}三角函数 练习50%\(1\/2\)$/);
    await shot("exercise-generated-record");
    assert.deepEqual(await sql(database, "SELECT title, score, correct_count, total_count FROM exercise_records"), [
      { title: "三角函数 练习", score: 50, correct_count: 1, total_count: 2 },
    ]);
    await waitFor(async () => (await sql(database, "SELECT COUNT(*) AS n FROM weak_points"))[0].n === 1, { message: "the weak point" });
    assert.deepEqual(await sql(database, "SELECT knowledge_node_id, wrong_count FROM weak_points"), [{ knowledge_node_id: "诱导公式", wrong_count: 1 }]);
  });

  test("shows the stored plan and the record again after a restart", async () => {
    await app.stop();
    app = await startSession({ home });
    await openTask();
    await waitFor(async () => (await phases()).length === 2, { message: "the phases after the restart" });
    assert.deepEqual(await phases(), ["1. 梳理公式约 45 分钟和差角公式", "2. 专项练习约 30 分钟每天十题"]);
    await openScreen("/exercise", "[data-exercise-clock]");
    await waitFor(() => app.script("return document.querySelectorAll('[data-exercise-record]').length === 1"), { message: "the record after the restart" });
  });
});
