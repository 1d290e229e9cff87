// A local model server on the IPv6 loopback, in the real program: the web
// engine's content policy can name no IPv6 address, so an address written
// http://[::1]:… is refused in the add dialog before anything is sent, with
// the http://localhost:… form to use. (Whether localhost reaches ::1 is the
// machine's name resolution; /etc/hosts names ::1 localhost on most systems.)
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { appUrl, startSession, waitFor, waitForPage } from "./harness.mjs";

// Answers the model list on ::1 only, and records the paths it was asked for.
async function startIpv6ModelServer() {
  const paths = [];
  const server = createServer((request, response) => {
    const cors = { "Access-Control-Allow-Origin": "*" };
    if (request.method === "OPTIONS") {
      response.writeHead(204, { ...cors, "Access-Control-Allow-Methods": "GET", "Access-Control-Allow-Headers": "authorization" });
      response.end();
      return;
    }
    paths.push(request.url);
    response.writeHead(200, { ...cors, "Content-Type": "application/json" });
    response.end(JSON.stringify({ data: [{ id: "qwen2.5", context_window: 32768 }] }));
  });
  await new Promise((resolve) => server.listen(0, "::1", resolve));
  return { port: server.address().port, paths, close: () => new Promise((resolve) => server.close(resolve)) };
}

describe("a local model on ::1", { timeout: 180000 }, () => {
  let app;
  let models;
  before(async () => {
    models = await startIpv6ModelServer();
    app = await startSession();
    await app.driver.get(`${appUrl}/settings`);
    await waitForPage(app.driver);
    await waitFor(() => app.driver.findElement(By.xpath("//h2[normalize-space()='AI 模型配置']")), {
      timeout: 30000,
      message: "the settings screen",
    });
  });
  after(async () => {
    await app?.stop();
    await models?.close();
  });

  test("http://[::1] is refused unsent, with the localhost form to use", async () => {
    const { driver } = app;
    const button = (text) => driver.findElement(By.xpath(`//button[normalize-space()='${text}']`));
    const toasts = () => driver.executeScript("return [...document.querySelectorAll('[role=status]')].map((e) => e.textContent)");
    const field = (id) => driver.findElement(By.id(id));
    // Sets a controlled field as typing would, with the input event React listens for.
    const fill = (id, text) =>
      driver.executeScript(
        `const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
         setter.call(arguments[0], arguments[1]);
         arguments[0].dispatchEvent(new Event("input", { bubbles: true }));`,
        field(id),
        text,
      );

    await button("添加模型").click();
    await fill("add-model-name", "本机模型");
    await fill("add-model-api-key", "sk-local");
    await fill("add-model-model-name", "qwen2.5");
    await fill("add-model-base-url", `http://[::1]:${models.port}/v1`);
    await driver.findElement(By.xpath("//*[@role='dialog']//button[normalize-space()='添加']")).click();
    const localhost = `http://localhost:${models.port}/v1`;
    await waitFor(async () => (await toasts()).some((text) => text.includes(`请改用 ${localhost}`)), {
      message: "the refusal naming the localhost address",
    });
    assert.deepEqual(await driver.findElements(By.xpath("//p[normalize-space()='本机模型']")), [], "no model card");
    assert.deepEqual(models.paths, []);
  });
});
