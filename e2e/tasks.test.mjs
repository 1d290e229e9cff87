// The tasks screen in the real program: a task is created with a due date,
// found under its category in the list and in the sidebar, completed,
// archived, discussed and deleted; a second task's change survives a restart.
// The task card stack, which no screen shows yet, is drawn by the program's
// own page and style sheet for a screenshot.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { By } from "selenium-webdriver";
import { createServer } from "vite";
import { appUrl, privateHome, repo, screenshot, sqlite, startSession, waitFor, waitForPage, waitForSchema } from "./harness.mjs";

// The card stack's markup for the example tasks, rendered from the page's sources.
async function cardStackMarkup() {
  const server = await createServer({ configFile: join(repo, "vite.config.ts"), server: { middlewareMode: true, hmr: false }, appType: "custom", logLevel: "error" });
  try {
    const { TaskCardStack } = await server.ssrLoadModule("/tasks/TaskCardStack.tsx");
    const { buildDemoTasks } = await server.ssrLoadModule("/tasks/demoTasks.ts");
    return renderToStaticMarkup(createElement(TaskCardStack, { tasks: buildDemoTasks(new Date()), onJump: () => {} }));
  } finally {
    await server.close();
  }
}

const FIRST = "牛顿定律复习";
const SECOND = "化学键整理";

describe("tasks screen", { timeout: 180000 }, () => {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  let app;

  // Rows and the detail render once the store has read or written the table,
  // so elements are waited for.
  const find = (xpath) => app.find(By.xpath(xpath), xpath);
  const rowTexts = () => app.script("return [...document.querySelectorAll('[data-task-row]')].map(e => e.textContent)");
  const listRow = (title) => `//nav[@aria-label='任务列表']//button[@data-task-row][normalize-space()='${title}' or .//span[normalize-space()='${title}']]`;
  const detailButton = (text) => find(`//*[@data-task-detail]//button[normalize-space()='${text}']`);
  const storedTask = async (title) => (await sqlite(database, `SELECT * FROM tasks WHERE title = '${title}'`))[0];

  async function openTasks() {
    await app.driver.get(`${appUrl}/tasks`);
    await waitForPage(app.driver);
    await app.waitForElement("[data-screen=tasks]", { message: "the tasks screen" });
  }

  // Types into the dialog's fields; a date field gets its value as a change of the field would set it.
  async function createTask({ title, category, dueDate }) {
    await app.click(find("//button[normalize-space()='新增任务']"));
    const dialog = await waitFor(async () => (await app.driver.findElements(By.css("[role=dialog]")))[0], { message: "the dialog" });
    await dialog.findElement(By.css("input[placeholder='输入任务名称']")).sendKeys(title);
    await dialog.findElement(By.css("input[placeholder='如：数学、英语']")).sendKeys(category);
    await app.script(
      `const field = arguments[0];
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, arguments[1]);
       field.dispatchEvent(new Event("input", { bubbles: true }));`,
      await dialog.findElement(By.css("input[type=date]")),
      dueDate,
    );
    await app.click(dialog.findElement(By.xpath(".//button[normalize-space()='创建']")));
    await waitFor(async () => !(await app.script("return !!document.querySelector('[role=dialog]')")), { message: "the dialog to close" });
  }

  before(async () => {
    app = await startSession({ home });
    await waitForSchema(database);
  });
  after(async () => {
    await app?.stop();
    home.remove();
  });

  test("creates a task with a due date and finds it in the list and the sidebar", async () => {
    await openTasks();
    await waitFor(async () => (await rowTexts()).length === 10, { message: "the example tasks" });
    await createTask({ title: FIRST, category: "物理", dueDate: "2026-05-01" });
    await createTask({ title: SECOND, category: "化学", dueDate: "" });
    const expected = {
      title: FIRST, description: "", category: "物理", priority: "medium", status: "pending", due_date: "2026-05-01",
      progress: 0, task_type: "custom", planning_status: "none", archived_at: "",
    };
    const stored = await waitFor(() => storedTask(FIRST), { message: "the stored task" });
    assert.deepEqual(Object.fromEntries(Object.keys(expected).map((key) => [key, stored[key]])), expected);

    const inGroup = () =>
      app.script("return [...document.querySelectorAll('nav[aria-label=任务列表] [role=group][aria-label=物理] [data-task-row]')].map(e => e.textContent)");
    await waitFor(async () => (await inGroup()).some((text) => text.startsWith(FIRST)), { message: "the task under 物理" });

    await app.click(find("//aside//div[@role='group'][@aria-label='物理']/div[@role='button']"));
    await waitFor(() => app.script("return [...document.querySelectorAll('aside [role=group][aria-label=物理] span')].some(e => e.textContent === arguments[0])", FIRST), {
      message: "the task in the sidebar",
    });
    await screenshot(app.driver, "tasks-list");
  });

  test("opens the task, completes and archives it", async () => {
    await app.click(find(listRow(FIRST)));
    await waitFor(() => app.script("return document.querySelector('[data-task-detail] h2')?.textContent === arguments[0]", FIRST), { message: "the detail" });
    assert.equal(await app.script("return document.querySelector('[data-task-detail]').textContent.includes('2026-05-01')"), true);

    await app.click(detailButton("完成"));
    await waitFor(async () => (await storedTask(FIRST))?.status === "done", { message: "the stored completion" });
    assert.equal((await storedTask(FIRST)).progress, 100);
    // The detail shows the change once it is stored.
    await waitFor(() => app.script("return document.querySelector('[data-status-badge]')?.textContent === '完成'"), { message: "the 完成 badge" });
    assert.equal(await app.script("return document.querySelector('[data-progress]').textContent"), "100%");

    await app.click(detailButton("归档"));
    await waitFor(async () => (await storedTask(FIRST))?.status === "archived", { message: "the stored archive" });
    assert.ok(Date.parse((await storedTask(FIRST)).archived_at) > 0);
    await screenshot(app.driver, "tasks-detail-archived");
  });

  test("discusses the task in the chat, then deletes it", async () => {
    const { id } = await storedTask(FIRST);
    await app.click(detailButton("讨论此任务"));
    await app.waitForElement("[data-screen=chat]", { message: "the chat screen" });
    assert.equal(await app.script("return location.pathname + location.search"), `/chat?taskId=${id}&taskTitle=${encodeURIComponent(FIRST)}`);
    await waitFor(() => app.script("return document.querySelector('[data-screen=chat]').textContent.includes('正在讨论任务：' + arguments[0])", FIRST), {
      message: "the task under discussion",
    });

    await openTasks();
    await app.click(find(listRow(FIRST)));
    await app.click(detailButton("删除"));
    await waitFor(() => app.script("return document.body.textContent.includes('请选择一个任务')"), { message: "the cleared selection" });
    assert.equal(await storedTask(FIRST), undefined);
    // The screen read the table again on opening: only the stored tasks are left.
    await waitFor(async () => (await rowTexts()).length === 1, { message: "one row left" });
    assert.deepEqual(await rowTexts(), [`${SECOND}待办`]);
  });

  test("keeps a status change after a restart", async () => {
    await app.click(find(listRow(SECOND)));
    await app.click(find("//*[@data-task-detail]//select[@aria-label='状态']/option[@value='doing']"));
    await waitFor(async () => (await storedTask(SECOND))?.status === "doing", { message: "the stored status" });

    await app.stop();
    app = await startSession({ home });
    await openTasks();
    await waitFor(async () => (await rowTexts()).length > 0, { message: "the stored tasks" });
    assert.deepEqual(await rowTexts(), [`${SECOND}进行中`]);
    await app.waitForElement("aside [role=group][aria-label=化学]", { message: "化学 in the sidebar" });
    await screenshot(app.driver, "tasks-after-restart");
  });

  test("draws the card stack with the page's style sheet", async () => {
    const markup = await cardStackMarkup();
    await app.script(
      `const frame = document.createElement("div");
       frame.id = "card-stack-preview";
       frame.style.cssText = "position:fixed;inset:0;z-index:9999;display:flex;align-items:center;justify-content:center;background:var(--bg-primary, #fff)";
       frame.innerHTML = '<div style="width:900px;height:300px">' + arguments[0] + "</div>";
       document.body.append(frame);`,
      markup,
    );
    const cards = await app.script("return [...document.querySelectorAll('#card-stack-preview [data-card-depth]')].map(c => [c.dataset.cardDepth, getComputedStyle(c).opacity])");
    // Drawn without a width to measure, the stack shows its first five cards.
    assert.equal(cards.length, 5);
    assert.deepEqual(cards[0], ["4", "0.82"]);
    await screenshot(app.driver, "task-card-stack");
  });
});
