// The settings screen in the real program: a model added from a template
// against a model-list server on 127.0.0.1, kept across restarts with its key
// only in protected form; the theme, font size and shortcut settings.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";
import { By, Key } from "selenium-webdriver";
import { appUrl, privateHome, screenshot, sleep, startSession, waitFor, waitForPage } from "./harness.mjs";

const run = promisify(execFile);
const PLAIN_KEY = "sk-e2e-7f3a9c";

// Answers the model list for gpt-4o and records the Authorization headers it saw.
async function startModelListServer() {
  const authorizations = [];
  // The page's own origin is not the server's, so the request comes with a
  // preflight, which the server answers as the public model APIs do.
  const server = createServer((request, response) => {
    const cors = { "Access-Control-Allow-Origin": "*" };
    if (request.method === "OPTIONS") {
      response.writeHead(204, {
        ...cors,
        "Access-Control-Allow-Methods": "GET",
        "Access-Control-Allow-Headers": "authorization, content-type",
      });
      response.end();
      return;
    }
    authorizations.push(request.headers.authorization);
    if (request.url !== "/v1/models") {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { ...cors, "Content-Type": "application/json" });
    response.end(JSON.stringify({ data: [{ id: "gpt-4o", context_window: 128000 }] }));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    authorizations,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

async function sql(file, query) {
  const { stdout } = await run("sqlite3", ["-json", file, query]);
  return stdout.trim() === "" ? [] : JSON.parse(stdout);
}

describe("settings screen", { timeout: 180000 }, () => {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  let app;
  let models;
  let driver;

  async function openSettings() {
    app = await startSession({ home });
    driver = app.driver;
    await driver.get(`${appUrl}/settings`);
    await waitForPage(driver);
    // The screen's code is loaded on its first visit, which a cold start on a
    // busy machine can stretch well past ten seconds.
    await waitFor(() => driver.findElement(By.xpath("//h2[normalize-space()='AI 模型配置']")), {
      timeout: 30000,
      message: "the settings screen",
    });
  }
  async function stopProgram() {
    const { pid } = app;
    await app.stop();
    await waitFor(async () => !(await run("kill", ["-0", String(pid)]).then(() => true, () => false)), {
      message: "the program to exit",
    });
  }
  async function restart() {
    await stopProgram();
    await openSettings();
  }

  const button = (text, scope = driver) => scope.findElement(By.xpath(`.//button[normalize-space()='${text}']`));
  // Brings an element to the middle of the scrolling card first, clear of the header and the toast.
  async function click(elementOrPromise) {
    const element = await elementOrPromise;
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", element);
    try {
      await element.click();
    } catch (error) {
      await screenshot(driver, "settings-click-failed");
      const over = await driver.executeScript(
        "const r = arguments[0].getBoundingClientRect(); const e = document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2); return e && e.outerHTML.slice(0, 200)",
        element,
      );
      throw new Error(`${error.name}: ${error.message}; at its centre: ${over}`);
    }
  }
  // Empties a controlled field as an edit does, with the input event React
  // listens for (WebDriver's clear() sends none, so React may put its old value
  // back), then types the new text.
  async function replaceText(field, text) {
    await driver.executeScript(
      `const field = arguments[0];
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, "");
       field.dispatchEvent(new Event("input", { bubbles: true }));`,
      field,
    );
    await field.sendKeys(text);
  }
  const dialog = () => driver.findElement(By.css("[role=dialog]"));
  const toastTexts = () => driver.executeScript("return [...document.querySelectorAll('[role=status]')].map((e) => e.textContent)");
  const waitForToast = (text) =>
    waitFor(async () => {
      const texts = await toastTexts();
      return texts.length === 1 && texts[0] === text;
    }, { message: `the toast "${text}"` }).catch(async (error) => {
      throw new Error(`${error.message}; toasts now: ${JSON.stringify(await toastTexts())}`);
    });
  const rootStyle = (property) =>
    driver.executeScript(`return getComputedStyle(document.documentElement).${property}`);

  before(async () => {
    models = await startModelListServer();
    await openSettings();
  });
  after(async () => {
    if (app) await stopProgram();
    await models?.close();
    home.remove();
  });

  test("the add dialog reports only the first blank field", async () => {
    await click(button("添加模型"));
    await click(button("添加", dialog()));
    await waitForToast("请填写显示名称");
    await driver.findElement(By.id("add-model-name")).sendKeys("甲");
    await driver.findElement(By.id("add-model-base-url")).sendKeys("https://a.example");
    await driver.findElement(By.id("add-model-api-key")).sendKeys("sk-1");
    await click(button("添加", dialog()));
    await waitForToast("请填写模型名称");
    await screenshot(driver, "settings-add-dialog-check");
  });

  test("a model added from the GPT-4o template survives a restart with its key only in protected form", async () => {
    const keyField = driver.findElement(By.id("add-model-api-key"));
    await replaceText(keyField, `  ${PLAIN_KEY}  `);
    await click(button("GPT-4o", dialog()));
    assert.equal(await driver.findElement(By.id("add-model-name")).getAttribute("value"), "GPT-4o");
    assert.equal(await keyField.getAttribute("value"), `  ${PLAIN_KEY}  `);
    const baseUrl = driver.findElement(By.id("add-model-base-url"));
    await replaceText(baseUrl, ` ${models.origin}/v1 `);
    await click(button("添加", dialog()));
    await waitForToast("模型已添加");
    await screenshot(driver, "settings-model-added");

    await restart();
    await waitFor(() => driver.findElement(By.xpath("//p[normalize-space()='GPT-4o']")), { message: "the model card" });
    const rows = await sql(database, "SELECT name, base_url, model_name, api_key_encoded, context_window FROM models");
    assert.equal(rows.length, 1);
    const [row] = rows;
    assert.deepEqual(
      { name: row.name, base_url: row.base_url, model_name: row.model_name, context_window: row.context_window },
      { name: "GPT-4o", base_url: `${models.origin}/v1`, model_name: "gpt-4o", context_window: 128000 },
    );
    assert.match(row.api_key_encoded, /^qlsec1:/);
    const { stdout: dump } = await run("sqlite3", [database, ".dump"]);
    assert.ok(!dump.includes(PLAIN_KEY), "the plain key is in the database");
    assert.ok(!dump.includes(Buffer.from(PLAIN_KEY).toString("base64").replace(/=+$/, "")), "the key's Base64 is in the database");
  });

  test("the card tests the stored model with the trimmed key and never shows it", async () => {
    await click(driver.findElement(By.xpath("//p[normalize-space()='GPT-4o']")));
    const keyField = await waitFor(async () => {
      const field = await driver.findElement(By.css("input[id$='-api-key']"));
      return (await field.isDisplayed()) && field;
    }, { message: "the open card" });
    // A pause the test is about: the stored key may not be filled in within it.
    await sleep(400);
    assert.equal(await keyField.getAttribute("value"), "");
    await click(button("测试连接"));
    await waitForToast("✅ 连接成功！上下文：128K");
    assert.equal(models.authorizations.at(-1), `Bearer ${PLAIN_KEY}`);
    const pageText = await driver.executeScript(
      "return document.body.innerHTML + [...document.querySelectorAll('input')].map((i) => i.value).join('|')",
    );
    assert.ok(!pageText.includes(PLAIN_KEY));
    await screenshot(driver, "settings-test-connection");
  });

  test("a shortcut captures Ctrl+Shift+K, past the lone modifiers", async () => {
    const row = driver.findElement(By.css("[data-shortcut-id=search]"));
    await click(row);
    await waitFor(async () => /按下新按键\.\.\./.test(await row.getText()), { message: "the row to wait for keys" });
    await driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).pause(100).sendKeys("k").keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await waitFor(async () => (await row.getText()).includes("Ctrl+Shift+K"), { message: "the captured keys" });
    await waitFor(async () => {
      const [stored] = await sql(database, "SELECT value FROM settings WHERE key = 'shortcuts'");
      return stored && JSON.parse(stored.value)[2].keys === "Ctrl+Shift+K";
    }, { message: "the stored shortcut" });
  });

  test("the font slider sets the root font size", async () => {
    assert.equal(await rootStyle("fontSize"), "14px");
    const slider = driver.findElement(By.css("input[type=range][aria-label='字号缩放']"));
    await slider.sendKeys(Key.ARROW_RIGHT, Key.ARROW_RIGHT, Key.ARROW_RIGHT);
    await waitFor(async () => (await rootStyle("fontSize")) === "17px", { message: "a root font size of 17px" });
    await waitFor(async () => (await driver.findElement(By.css("[data-testid=font-size-readout]")).getText()) === "17px", {
      message: "the readout 17px",
    });
    await screenshot(driver, "settings-font-17");
    await slider.sendKeys(Key.ARROW_LEFT, Key.ARROW_LEFT, Key.ARROW_LEFT);
    await waitFor(async () => (await rootStyle("fontSize")) === "14px", { message: "the root font size back at 14px" });
  });

  test("the dark tile darkens the whole window and stays dark after a restart", async () => {
    const bodyColour = () => driver.executeScript("return getComputedStyle(document.body).backgroundColor");
    const light = await bodyColour();
    await click(button("暗色"));
    await waitFor(async () => (await bodyColour()) !== light, { message: "the body to darken" });
    assert.equal(await driver.executeScript("return document.documentElement.classList.contains('dark')"), true);
    assert.equal(await bodyColour(), "rgb(38, 38, 36)");
    await screenshot(driver, "settings-dark");

    await restart();
    await waitFor(() => driver.executeScript("return document.documentElement.classList.contains('dark')"), {
      message: "the dark class after the restart",
    });
    assert.equal(await bodyColour(), "rgb(38, 38, 36)");
    await waitFor(async () => (await button("暗色").getAttribute("aria-pressed")) === "true", {
      message: "the dark tile to be chosen",
    });
    await waitFor(() => driver.executeScript("return document.querySelector('.page-transition').getAnimations().every((a) => a.playState === 'finished')"), {
      message: "the screen's fade-in to end",
    });
    await screenshot(driver, "settings-dark-after-restart");
  });

  test("a model is deleted only after the confirmation", async () => {
    await click(driver.findElement(By.css("button[title='删除模型']")));
    const confirm = await dialog();
    await waitFor(async () => /确定要删除此模型吗？此操作不可撤销。/.test(await confirm.getText()), {
      message: "the delete confirmation",
    });
    assert.equal((await sql(database, "SELECT id FROM models")).length, 1);
    await click(button("删除", confirm));
    await waitForToast("模型已删除");
    await waitFor(async () => (await driver.findElements(By.xpath("//p[normalize-space()='GPT-4o']"))).length === 0, {
      message: "the model card to go",
    });
    await waitFor(async () => (await sql(database, "SELECT id FROM models")).length === 0, { message: "the row to go" });
    await waitFor(() => driver.executeScript("return [...document.querySelectorAll('[role=status]')].every((t) => t.getAnimations().every((a) => a.playState === 'finished'))"), {
      message: "the toast to come in",
    });
    await screenshot(driver, "settings-model-deleted");
  });
});
