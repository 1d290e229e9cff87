// The AI tutor's tools in the real program's chat, with the scripted model
// server on loopback: a call of every registered tool with its result on
// screen, the confirmation of the tools that ask (allowed and refused), a
// drawing card and the full-screen panel, a tool that fails, and the history
// of conversations after a restart.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key } from "selenium-webdriver";
import { finishChunk, startAiServer, textChunk, toolCallChunk } from "../tests/fixtures/ai-server/server.mjs";
import { appUrl, privateHome, screenshot, scriptedModelSql, sqlite as sql, startSession, waitFor, waitForPage, waitForSchema } from "./harness.mjs";

const TOOL_NAMES = [
  "search_knowledge",
  "analyze_weakpoints",
  "math_draw",
  "omnidraw_draw",
  "generate_task_planning",
  "generate_exercise",
  "grade_answer",
  "summarize_notes",
];

const posts = (ai) => ai.requests.filter((r) => r.method === "POST");
const callsReply = (...calls) => ({
  events: [
    ...calls.map(({ id, name, args }, index) => toolCallChunk({ index, id, name, arguments: JSON.stringify(args) })),
    finishChunk("tool_calls"),
  ],
});
const textReply = (text) => ({ events: [textChunk(text), finishChunk("stop")] });
const jsonReply = (content) => ({ json: { choices: [{ index: 0, message: { role: "assistant", content: JSON.stringify(content) } }] } });
// The tool messages the model was sent in a request, by call id.
const toolMessages = (request) => Object.fromEntries(request.body.messages.filter((m) => m.role === "tool").map((m) => [m.tool_call_id, m.content]));

const FORCE_DIAGRAM = {
  kind: "physics:force",
  config: {
    scene: "horizontal",
    objects: [{ id: "box", type: "block", position: [200, 150], mass: 2 }],
    forces: [{ type: "gravity", magnitude: 3, direction: [0, 1], targetId: "box", label: "G" }],
  },
};

describe("the tutor's tools in the chat", { timeout: 300000 }, () => {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  let ai;
  let app;

  const LAST_ANSWER = "[...document.querySelectorAll('[data-role=assistant]')].at(-1)";
  const lastAnswer = () => app.driver.executeScript(`return ${LAST_ANSWER}`);
  // The turn has ended with this text as the last answer.
  const replied = (text) =>
    waitFor(
      async () =>
        !(await app.script("return !!document.querySelector('button[aria-label=停止生成]')")) &&
        (await app.script(`return ${LAST_ANSWER}?.querySelector('[data-bubble]').textContent`)) === text,
      { timeout: 20000, message: `the answer "${text}"` },
    );
  const toolRows = () => app.script(`return [...${LAST_ANSWER}.querySelectorAll('[data-tool-call]')].map(e => e.querySelector('button').textContent)`);
  // The start of a tool call's result, as the row shows it when opened.
  async function rowResult(name) {
    const row = await (await lastAnswer()).findElement(By.css(`[data-tool-call="${name}"]`));
    await row.findElement(By.css("button")).click();
    return row.findElement(By.css("pre")).getText();
  }

  async function ask(text) {
    const box = await app.driver.findElement(By.css("textarea"));
    await waitFor(async () => box.isEnabled(), { message: "the text box to be enabled" });
    await box.sendKeys(text, Key.ENTER);
  }

  async function answerAsk(name, choice) {
    await waitFor(() => app.script("return !!document.querySelector(`[data-permission-ask='${arguments[0]}']`)", name), { message: `the confirmation of ${name}` });
    const press = async () => {
      const card = await app.driver.findElement(By.css(`[data-permission-ask="${name}"]`));
      // The list follows the growing answer: the card stands still once it is in the middle of the view.
      await app.click(await card.findElement(By.xpath(`.//button[text()='${choice}']`)));
    };
    const gone = (timeout) =>
      waitFor(() => app.script("return !document.querySelector(`[data-permission-ask='${arguments[0]}']`)", name), {
        timeout,
        message: `the confirmation of ${name} to go`,
      });
    await press();
    // On a loaded machine a press can land while the list still moves under it; a student presses again.
    await gone(10000).catch(async () => {
      // The card may go between the wait and this press: what counts is that it goes.
      await press().catch(() => {});
      await gone(20000);
    });
  }

  async function openChat() {
    await app.driver.get(`${appUrl}/chat`);
    await waitForPage(app.driver);
    await app.waitForElement("[data-screen=chat]", { message: "the chat screen" });
  }

  before(async () => {
    ai = await startAiServer({ allowOrigin: appUrl, lifetimeMs: 290000 });
    app = await startSession({ home });
    await waitForSchema(database);
    const now = new Date().toISOString();
    await sql(
      database,
      scriptedModelSql(ai.baseUrl) +
        `INSERT INTO tasks (id, title, created_at, updated_at) VALUES ('t-derivative', '复习导数', '${now}', '${now}');` +
        `INSERT INTO weak_points (id, knowledge_node_id, status, wrong_count, last_practiced, created_at) VALUES ('w1', '二次函数', 'weak', 5, '${now}', '${now}');` +
        `INSERT INTO notes (id, title, content, subject, created_at, updated_at) VALUES ('note1', '牛顿定律', '<p>物体不受外力时保持<strong>静止</strong>或匀速直线运动。</p>', '物理', '${now}', '${now}');`,
    );
    await openChat();
  });
  after(async () => {
    await app?.stop();
    await ai?.close();
    home.remove();
  });

  test("offers the registered tools, says what it can do, and answers a knowledge search from the seeded graph without asking", async () => {
    const hint = await app.script("return document.querySelector('[data-screen=chat] p').textContent");
    assert.ok(!hint.includes("联网搜索"), hint);
    assert.match(hint, /绘制图形/);
    ai.chat(callsReply({ id: "k1", name: "search_knowledge", args: { query: "定语从句" } }), textReply("定语从句用来修饰名词。"));
    await ask("什么是定语从句？");
    await replied("定语从句用来修饰名词。");
    assert.deepEqual(await toolRows(), ["search_knowledge ✓"]);
    const shown = await rowResult("search_knowledge");
    assert.match(shown, /定语从句/);
    assert.match(shown, /Relative clauses/);
    const [first, second] = posts(ai);
    assert.deepEqual(first.body.tools.map((t) => t.function.name).sort(), [...TOOL_NAMES].sort());
    assert.match(toolMessages(second).k1, /Relative clauses/);
    // The tools are offered the key by no route: it goes only in the request header.
    assert.ok(!JSON.stringify(second.body).includes("sk-e2e"));
  });

  test("draws a diagram once it is allowed: a card under the answer, the tab stored, the panel showing it", async () => {
    ai.chat(callsReply({ id: "d1", name: "omnidraw_draw", args: { action: "draw", title: "水平面受力", diagram: FORCE_DIAGRAM } }), textReply("画好了。"));
    await ask("画一个水平面上物体的受力图");
    await waitFor(() => app.script("return document.querySelector('[data-permission-ask=omnidraw_draw]')?.textContent.includes('physics:force')"), {
      message: "the confirmation with the arguments in short",
    });
    await screenshot(app.driver, "tutor-ask");
    await answerAsk("omnidraw_draw", "允许");
    await replied("画好了。");
    const card = await (await lastAnswer()).findElement(By.css("[data-draw-card]"));
    assert.match(await card.getAttribute("textContent"), /^OmniDraw水平面受力点击全屏查看/);
    await screenshot(app.driver, "tutor-card");
    const [tab] = await sql(database, "SELECT id, engine, omni_diagram FROM draw_tabs");
    assert.equal(tab.engine, "omnidraw");
    assert.equal(JSON.parse(tab.omni_diagram).kind, "physics:force");
    const [answer] = await sql(database, "SELECT draw_tab_ids, tool_calls FROM messages WHERE role = 'assistant' ORDER BY timestamp DESC LIMIT 1");
    assert.deepEqual(JSON.parse(answer.draw_tab_ids), [tab.id]);

    await card.findElement(By.xpath(".//button[contains(., '全屏')]")).click();
    await app.waitForElement("[data-draw-fullscreen] canvas", { message: "the full-screen canvas" });
    // Something was drawn: the canvas holds pixels that are not transparent.
    await waitFor(
      () =>
        app.script(`const c = document.querySelector('[data-draw-fullscreen] canvas');
           const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
           for (let i = 3; i < data.length; i += 4) if (data[i] !== 0) return true;
           return false;`),
      { message: "the diagram on the canvas" },
    );
    await screenshot(app.driver, "tutor-fullscreen");
    await app.driver.findElement(By.css("[data-draw-fullscreen] button[title^='退出全屏']")).click();
    await waitFor(() => app.script("return !document.querySelector('[data-draw-fullscreen]')"), { message: "the panel to close" });

    const last = await lastAnswer();
    await app.driver.actions().move({ origin: last }).perform();
    await last.findElement(By.css("button[aria-label=有用]")).click();
    await waitFor(async () => (await sql(database, "SELECT feedback FROM messages WHERE role = 'assistant' ORDER BY timestamp DESC LIMIT 1"))[0].feedback === "up", {
      message: "the rating to be stored",
    });
  });

  test("a refused drawing is not drawn, and the model is told so", async () => {
    ai.chat(callsReply({ id: "m1", name: "math_draw", args: { action: "draw", commands: ["f(x)=x^2"] } }), textReply("好的，不画了。"));
    await ask("画 y=x^2");
    await answerAsk("math_draw", "拒绝");
    await replied("好的，不画了。");
    assert.deepEqual(await toolRows(), ["math_draw ✗ 已拒绝"]);
    assert.equal(await app.script(`return ${LAST_ANSWER}.querySelectorAll('[data-draw-card]').length`), 0);
    assert.equal((await sql(database, "SELECT COUNT(*) AS n FROM draw_tabs"))[0].n, 1);
    assert.equal(toolMessages(posts(ai).at(-1)).m1, 'Tool "math_draw" denied by user or timeout');
  });

  test("runs the study tools in a new conversation: weak points, grading, notes, an exercise set, a study plan, and a tool that fails", async () => {
    await app.driver.findElement(By.xpath("//aside[@aria-label='历史对话']//button[contains(., '新对话')]")).click();
    await waitFor(async () => (await app.script("return document.querySelectorAll('[data-role]').length")) === 0, { message: "an empty conversation" });

    ai.chat(
      callsReply(
        { id: "w", name: "analyze_weakpoints", args: {} },
        { id: "g", name: "grade_answer", args: { type: "single", answer: "B", correctAnswer: "B", explanation: "对" } },
        { id: "n", name: "summarize_notes", args: { query: "牛顿" } },
      ),
      textReply("分析完毕。"),
    );
    await ask("看看我的薄弱点、批改一下这题、再总结笔记");
    await answerAsk("grade_answer", "允许");
    await answerAsk("summarize_notes", "允许");
    await replied("分析完毕。");
    assert.deepEqual(await toolRows(), ["analyze_weakpoints ✓", "grade_answer ✓", "summarize_notes ✓"]);
    assert.match(await rowResult("analyze_weakpoints"), /二次函数/);
    assert.match(await rowResult("grade_answer"), /"correct":true/);
    assert.match(await rowResult("summarize_notes"), /保持静止或匀速直线运动/);

    ai.chat(
      callsReply({ id: "e", name: "generate_exercise", args: { subject: "数学", topic: "导数", difficulty: "easy", questionType: "single", count: 1 } }),
      jsonReply({
        questions: [
          { id: "q1", type: "single", subject: "数学", knowledgePoint: "导数", difficulty: "easy", content: "x^2 的导数是？", options: ["2x", "x", "2", "x^3"], correctAnswer: "A", explanation: "幂函数求导" },
        ],
      }),
      callsReply({ id: "p", name: "generate_task_planning", args: { taskTitle: "复习导数" } }),
      jsonReply({ goal: "复习导数", phases: [{ name: "回顾定义", description: "极限定义", tasks: [{ title: "读课本", estimatedMinutes: 30 }] }] }),
      callsReply({ id: "bad", name: "omnidraw_draw", args: { action: "draw", diagram: { kind: "physics:unicorn", config: {} } } }),
      textReply("练习和计划都准备好了。"),
    );
    await ask("出一道导数题，给复习导数做个计划，再画个图");
    await answerAsk("generate_exercise", "允许");
    await answerAsk("generate_task_planning", "允许");
    await answerAsk("omnidraw_draw", "允许");
    await replied("练习和计划都准备好了。");
    assert.deepEqual(await toolRows(), ["generate_exercise ✓", "generate_task_planning ✓", "omnidraw_draw ✗ 失败"]);
    assert.match(await rowResult("generate_exercise"), /x\^2 的导数是？/);
    assert.match(await rowResult("generate_task_planning"), /回顾定义/);
    assert.match(await rowResult("omnidraw_draw"), /未知的图形类型/);
    const told = toolMessages(posts(ai).at(-1));
    assert.match(told.bad, /^Tool error: 未知的图形类型/);
    const plans = await sql(database, "SELECT title, estimated_duration FROM task_plans WHERE task_id = 't-derivative'");
    assert.deepEqual(plans, [{ title: "回顾定义", estimated_duration: 30 }]);

    // The generated set is the one the exercise screen opens.
    await app.script("history.pushState({}, '', '/exercise'); dispatchEvent(new PopStateEvent('popstate'))");
    await waitFor(() => app.script("return document.body.textContent.includes('x^2 的导数是？')"), { timeout: 20000, message: "the generated set on the exercise screen" });
    await screenshot(app.driver, "tutor-exercise");
  });

  test("the exercise assistant asks before grading, and offers no drawing tool", async () => {
    await app.click(app.driver.findElement(By.xpath("//button[normalize-space()='AI 帮助']")));
    await app.driver.findElement(By.css("button[aria-label='打开 AI 助手']")).click();
    const input = await waitFor(async () => (await app.driver.findElements(By.css("[data-chat-panel] input")))[0], { message: "the drawer's input" });
    ai.chat(
      callsReply({ id: "ga", name: "grade_answer", args: { type: "truefalse", answer: "true", correctAnswer: "false" } }),
      textReply("这道题答错了。"),
    );
    await input.sendKeys("帮我批改：答案 true", Key.ENTER);
    await waitFor(() => app.script("return document.querySelector('[data-chat-panel] [data-permission-ask=grade_answer]')?.textContent.includes('truefalse')"), {
      message: "the confirmation in the drawer",
    });
    await screenshot(app.driver, "tutor-assistant-ask");
    await app.driver.findElement(By.xpath("//*[@data-chat-panel]//button[text()='允许']")).click();
    await waitFor(() => app.script("return document.querySelector('[data-chat-panel]').textContent.includes('这道题答错了。')"), { message: "the assistant's answer" });
    assert.equal(await app.script("return document.querySelector('[data-chat-panel] [data-tool-call=grade_answer] button').textContent"), "grade_answer ✓");
    assert.equal(await app.script("return !!document.querySelector('[data-chat-panel] [data-permission-ask]')"), false);
    const [asked, answered] = posts(ai).slice(-2);
    assert.deepEqual(asked.body.tools.map((t) => t.function.name).sort(), TOOL_NAMES.filter((name) => !name.endsWith("_draw")).sort());
    assert.match(toolMessages(answered).ga, /"correct":false/);
  });

  test("lists the conversations after a restart, reopens the first with its rating and drawing, and deletes the other after a confirmation", async () => {
    await app.stop();
    app = await startSession({ home });
    await openChat();
    const titles = () => app.script("return [...document.querySelectorAll('[data-session-history] li[data-session-id] button:first-child span:first-child')].map(e => e.textContent)");
    await waitFor(async () => (await titles()).length === 2, { message: "the two conversations" });
    assert.deepEqual(await titles(), ["看看我的薄弱点、批改一下这题、再总结笔记", "什么是定语从句？"]);
    assert.equal(await app.script("return document.querySelectorAll('[data-role]').length"), 0);

    await app.driver.findElement(By.xpath("//li[@data-session-id]//button[contains(., '什么是定语从句？')]")).click();
    await waitFor(async () => (await app.script("return document.querySelectorAll('[data-role]').length")) === 6, { message: "the first conversation's messages" });
    const drawn = await app.driver.findElement(By.css("[data-draw-card]"));
    assert.match(await drawn.getAttribute("textContent"), /水平面受力/);
    assert.equal(await app.script("return document.querySelectorAll('button[aria-label=有用][aria-pressed=true]').length"), 1);
    await screenshot(app.driver, "tutor-history-reopened");

    const other = await app.driver.findElement(By.xpath("//li[@data-session-id][.//span[contains(., '看看我的薄弱点')]]"));
    await app.driver.actions().move({ origin: other }).perform();
    await other.findElement(By.css("button[title=删除对话]")).click();
    await app.waitForElement("[role=dialog]", { message: "the confirmation" });
    const dialog = await app.driver.findElement(By.css("[role=dialog]"));
    assert.match(await dialog.getAttribute("textContent"), /确定删除「看看我的薄弱点/);
    await dialog.findElement(By.xpath(".//button[text()='删除']")).click();
    await waitFor(async () => (await titles()).length === 1, { message: "the deleted conversation to go" });
    assert.deepEqual((await sql(database, "SELECT title FROM sessions")).map((s) => s.title), ["什么是定语从句？"]);
    assert.equal((await sql(database, "SELECT COUNT(*) AS n FROM messages")).length, 1);
    assert.equal((await sql(database, "SELECT COUNT(*) AS n FROM messages"))[0].n, 6);
  });
});
