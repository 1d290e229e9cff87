// Replies as real services send them, in the real program's chat and in the
// exercise screen's "练习助手" drawer, with the scripted model server on
// loopback: a refusal with the service's own reason, two tool calls without
// an index (one to a tool that does not exist), content sent as a list of
// parts and cut by the length limit, and in the drawer the stop control and
// the open set in the model's context.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key } from "selenium-webdriver";
import { finishChunk, startAiServer, textChunk, toolCallChunk } from "../tests/fixtures/ai-server/server.mjs";
import { appUrl, privateHome, scriptedModelSql, sqlite as sql, startSession, waitFor, waitForPage, waitForSchema } from "./harness.mjs";

const posts = (ai) => ai.requests.filter((r) => r.method === "POST");
const parts = (...texts) => ({ choices: [{ index: 0, delta: { content: texts.map((text) => ({ type: "text", text })) } }] });

describe("replies as services send them", { timeout: 240000 }, () => {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  let ai;
  let app;

  const LAST_ANSWER = "[...document.querySelectorAll('[data-role=assistant]')].at(-1)";
  const streaming = () => app.script("return !!document.querySelector('[data-screen=chat] button[aria-label=停止生成]')");

  async function ask(text) {
    const box = await app.driver.findElement(By.css("textarea"));
    await waitFor(async () => box.isEnabled(), { message: "the text box to be enabled" });
    await box.sendKeys(text, Key.ENTER);
  }

  before(async () => {
    ai = await startAiServer({ allowOrigin: appUrl, lifetimeMs: 230000 });
    app = await startSession({ home });
    await waitForSchema(database);
    await sql(database, scriptedModelSql(ai.baseUrl));
    await app.driver.get(`${appUrl}/chat`);
    await waitForPage(app.driver);
    await app.waitForElement("[data-screen=chat]", { message: "the chat screen" });
  });
  after(async () => {
    await app?.stop();
    await ai?.close();
    home.remove();
  });

  test("the chat says what the service said, keeps index-less calls apart and reads content given as parts", async () => {
    ai.chat({ status: 404, body: { error: { message: "The model `script-model` does not exist" } } });
    await ask("你好");
    await waitFor(
      async () => (await app.script("return document.querySelector('[data-screen=chat] [role=alert]')?.textContent ?? ''")).includes(
        "模型不存在或接口地址有误（HTTP 404）：The model `script-model` does not exist",
      ),
      { timeout: 20000, message: "the refusal with the service's reason" },
    );

    ai.chat(
      {
        events: [
          toolCallChunk({ id: "call_k", name: "search_knowledge", arguments: '{"query":' }),
          toolCallChunk({ arguments: '"导数"}' }),
          toolCallChunk({ id: "call_w", name: "weather", arguments: "{}" }),
          finishChunk("tool_calls"),
        ],
      },
      { events: [parts("导数是", "函数的变化率"), parts("，记作 $f'(x)$"), finishChunk("length")] },
    );
    await ask("导数是什么？");
    await waitFor(async () => !(await streaming()) && (await app.script(`return ${LAST_ANSWER}?.querySelector('[data-bubble]').textContent ?? ''`)).startsWith("导数是函数的变化率"), {
      timeout: 20000,
      message: "the answer given as parts",
    });
    const rows = await app.script(`return [...${LAST_ANSWER}.querySelectorAll('[data-tool-call]')].map(e => e.querySelector('button').textContent)`);
    assert.deepEqual(rows, ["search_knowledge ✓", "weather ✗ 没有这个工具"]);
    assert.equal(await app.script(`return ${LAST_ANSWER}.querySelectorAll('.katex').length`), 1, "the formula is typeset");
    assert.deepEqual(await app.script(`return [...${LAST_ANSWER}.querySelectorAll('[data-reply-note]')].map(e => e.textContent)`), ["回答达到长度上限，后面的内容被截断了"]);
    const told = Object.fromEntries(posts(ai).at(-1).body.messages.filter((m) => m.role === "tool").map((m) => [m.tool_call_id, m.content]));
    assert.deepEqual(Object.keys(told), ["call_k", "call_w"]);
    assert.equal(told.call_w, 'Error: unknown tool "weather"');
    await waitFor(
      async () => (await sql(database, "SELECT content FROM messages WHERE role = 'assistant' ORDER BY timestamp DESC LIMIT 1"))[0]?.content === "导数是函数的变化率，记作 $f'(x)$",
      { message: "the answer to be stored" },
    );
  });

  test("the drawer stops a turn the model does not answer, and tells the model the open set", async () => {
    await app.script("history.pushState({}, '', '/exercise'); dispatchEvent(new PopStateEvent('popstate'))");
    await app.waitForElement("[data-question-card]", { message: "the exercise set" });
    await app.click(app.driver.findElement(By.xpath("//button[normalize-space()='AI 帮助']")));
    await app.driver.findElement(By.css("button[aria-label='打开 AI 助手']")).click();
    const input = await waitFor(async () => (await app.driver.findElements(By.css("[data-chat-panel] input")))[0], { message: "the drawer's input" });
    await waitFor(async () => input.isEnabled(), { message: "the drawer's input to be enabled" });

    const before = posts(ai).length;
    ai.chat({ hang: true, stallMs: 60000 });
    await input.sendKeys("第一题为什么选 which？", Key.ENTER);
    await waitFor(() => posts(ai).length === before + 1, { message: "the drawer's request" });
    await app.driver.findElement(By.css("[data-chat-panel] button[aria-label='停止生成']")).click();
    await waitFor(() => app.script("return document.querySelector('[data-chat-panel]').textContent.includes('已停止生成')"), { message: "the stopped turn" });
    await waitFor(async () => input.isEnabled(), { message: "the input to be free again" });
    await waitFor(() => posts(ai).at(-1).aborted, { message: "the request to be given up" });

    ai.chat({ events: [textChunk("因为先行词是物。"), finishChunk("stop")] });
    await input.sendKeys("那第一题呢？", Key.ENTER);
    await waitFor(() => app.script("return document.querySelector('[data-chat-panel]').textContent.includes('因为先行词是物。')"), { message: "the assistant's answer" });
    const system = posts(ai).at(-1).body.messages[0];
    assert.equal(system.role, "system");
    assert.match(system.content, /^你是一位耐心的辅导老师，正在帮助学生练习「.+」。请清晰地讲解概念，引导学生思考而非直接给出答案。\n\n/);
    assert.match(system.content, /第1题（单选）：The book ___ I borrowed from the library is very interesting\./);
    assert.match(system.content, /选项：A\. who {2}B\. which {2}C\. what {2}D\. whose/);
  });
});
