// The first run in the real program: a start with no AI model opens the
// onboarding, which tests the model against the scripted model server before
// storing it; a start with a model goes to the home screen.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { startAiServer } from "../tests/fixtures/ai-server/server.mjs";
import { appUrl, privateHome, sleep, sqlite, startSession, waitFor, waitForPage } from "./harness.mjs";

const KEY = "sk-onboarding-e2e";

describe("first-run onboarding", { timeout: 180000 }, () => {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  let ai;
  let app;
  const models = () => sqlite(database, "SELECT name, api_key_encoded, context_window FROM models");
  const button = (text) => app.driver.findElement({ xpath: `//button[contains(., '${text}')]` });
  const field = (label) => app.driver.findElement({ xpath: `//label[normalize-space(.)='${label}']/following::input[1]` });

  before(async () => {
    ai = await startAiServer({ allowOrigin: appUrl, lifetimeMs: 170000 });
  });
  after(async () => {
    await app?.stop();
    await ai?.close();
    home.remove();
  });

  test("a first start opens the onboarding; a failed test stores nothing, a working one the protected key and the context window", async () => {
    app = await startSession({ home });
    await waitFor(async () => (await app.path()) === "/onboarding", { timeout: 15000, message: "the onboarding to open" });
    // The onboarding screen is loaded on demand: its text follows the address.
    await waitFor(() => app.script("return document.body.textContent.includes('欢迎使用Quenlow')"), { message: "the welcome text" });

    await (await button("配置 AI 模型")).click();
    await (await field("显示名称")).sendKeys("脚本模型");
    const address = await field("API 地址");
    await address.clear();
    await address.sendKeys(ai.baseUrl);
    await (await field("API 密钥")).sendKeys(KEY);
    const name = await field("模型名称");
    await name.clear();
    await name.sendKeys("study-model");

    ai.models({ status: 401, body: { error: "bad key" } });
    await (await button("添加模型并继续")).click();
    await waitFor(() => app.script("return document.querySelector('[role=alert]')?.textContent ?? ''"), { message: "the red box" });
    assert.match(await app.script("return document.querySelector('[role=alert]').textContent"), /^连接失败： API 密钥无效或没有访问权限（HTTP 401）$/);
    assert.deepEqual(await models(), []);

    ai.models({ json: { data: [{ id: "study-model", context_window: 64000 }] } });
    await (await button("添加模型并继续")).click();
    await waitFor(() => app.script("return document.body.textContent.includes('Ready to Go!')"), { message: "the done screen" });
    const [stored] = await models();
    assert.equal(stored.name, "脚本模型");
    assert.equal(stored.context_window, 64000);
    assert.ok(stored.api_key_encoded && !stored.api_key_encoded.includes(KEY), "only the protected key is stored");
    const asked = ai.requests.filter((r) => r.path.endsWith("/models") && r.method === "GET");
    assert.equal(asked.at(-1).headers.authorization, `Bearer ${KEY}`);

    await (await button("Start Learning")).click();
    await waitFor(async () => (await app.path()) === "/chat", { message: "the chat" });
  });

  test("a start with a model never shows the onboarding", async () => {
    await app.stop();
    app = await startSession({ home });
    await waitForPage(app.driver);
    await waitFor(async () => (await app.path()) === "/home", { message: "the home screen" });
    // A pause the test is about: the onboarding must not open a little later.
    await sleep(1500);
    assert.equal(await app.path(), "/home");
  });
});
