// The home dashboard, the insights page and the tools screen in the real
// program over a seeded database: the tiles follow the stored tasks, the
// category list filters the board but not the timeline, the report draws its
// charts with the theme's colours, and the tool cards open their routes.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { appUrl, privateHome, screenshot, sleep, sqlite, startSession, waitFor, waitForPage, waitForSchema, waitForScreen } from "./harness.mjs";

function localDate(offsetDays) {
  const d = new Date();
  d.setDate(d.getDate() + offsetDays);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
}

// [id, title, category, status, due date, progress]
const SEED = [
  ["h1", "函数复习", "数学", "done", localDate(0), 100],
  ["h2", "导数练习", "数学", "pending", localDate(0), 0],
  ["h3", "力学实验报告", "物理", "doing", localDate(-1), 45],
  ["h4", "电路整理", "物理", "doing", localDate(5), 65],
  ["h5", "读书笔记", "", "pending", "", 0],
  ["h6", "单词背诵", "英语", "pending", "2026-13-45", 10],
];

// Finished exercise sets, each [id, subject, knowledge point, right answers of 5, minutes on its clock], finished yesterday.
const RECORDS = [
  ["r1", "数学", "导数", 2, 45],
  ["r2", "物理", "受力分析", 4, 30],
  ["r3", "英语", "时态", 3, 15],
];
// Weak points, each [knowledge point, status, wrong answers, right answers in a row].
const WEAK_POINTS = [
  ["导数", "weak", 12, 0],
  ["受力分析", "weak", 6, 1],
];

function seedRecordsSql() {
  const finished = Date.now() - 86_400_000;
  const records = RECORDS.map(([id, subject, point, right, minutes]) => {
    const questions = JSON.stringify([{ id: "1", type: "single", subject, knowledgePoint: point, content: "题", correctAnswer: "A" }]);
    const start = new Date(finished - minutes * 60_000).toISOString();
    return `('${id}', '${subject} 练习', '${subject}', 'single', '${questions}', ${right * 20}, ${right}, 5, '${start}', '${new Date(finished).toISOString()}')`;
  });
  const weak = WEAK_POINTS.map(([point, status, wrong, streak], i) => `('w${i}', '${point}', '', '${status}', ${wrong}, ${streak}, '${new Date(finished).toISOString()}', '${new Date(finished).toISOString()}')`);
  return (
    `INSERT INTO exercise_records (id, title, subject, question_type, questions, score, correct_count, total_count, created_at, completed_at) VALUES ${records.join(", ")};` +
    `INSERT INTO weak_points (id, knowledge_node_id, sub_task_id, status, wrong_count, correct_streak, last_practiced, created_at) VALUES ${weak.join(", ")};`
  );
}

// The labels of the last six months, this one last.
function lastSixMonths() {
  const now = new Date();
  return Array.from({ length: 6 }, (_, i) => `${new Date(now.getFullYear(), now.getMonth() - 5 + i, 1).getMonth() + 1}月`);
}

function expectedTiles(now = Date.now()) {
  const closed = new Set(["done", "archived", "skipped"]);
  return {
    今日待办: SEED.filter((t) => t[4] === localDate(0)).length,
    进行中: SEED.filter((t) => t[3] === "doing").length,
    已完成: SEED.filter((t) => t[3] === "done").length,
    逾期任务: SEED.filter((t) => !closed.has(t[3]) && t[4] !== "" && Date.parse(`${t[4]}T00:00:00Z`) < now).length,
  };
}

describe("home, insights and tools", { timeout: 180000 }, () => {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  let app;
  const click = async (css) => app.click(await app.find(By.css(css)));
  const screen = (name) => waitForScreen(app.driver, name);
  const boardCount = () => app.script("return document.querySelector('[data-board-count]').textContent");

  async function open(route, name) {
    await app.driver.get(`${appUrl}${route}`);
    await waitForPage(app.driver);
    await screen(name);
  }

  // The charts draw themselves in with a 1.5 s animation, frame by frame from
  // script; screenshots wait until their drawing stays the same between two looks.
  async function chartsDrawn() {
    await waitFor(() => app.script("return document.querySelectorAll('.recharts-pie-sector').length >= 3 && !!document.querySelector('.recharts-radar-polygon')"), { message: "the charts" });
    let drawn;
    await waitFor(async () => {
      const now = await app.script("return [...document.querySelectorAll('svg.recharts-surface')].map((s) => s.innerHTML).join()");
      const still = now === drawn;
      drawn = now;
      return still;
    }, { interval: 300, message: "the charts' animation to end" });
  }

  async function toggleDark(expectDark) {
    await (await app.find(By.xpath("//button[.//span[text()='学习者']]"))).click();
    await (await app.find(By.xpath("//button[@role='menuitem'][.//span[text()='主题']]"))).click();
    await waitFor(() => app.script("return document.documentElement.classList.contains('dark') === arguments[0]", expectDark), { message: "the theme" });
    await (await app.find(By.css("[data-testid=main-frame]"))).click();
    await waitFor(async () => (await app.driver.findElements(By.css("[role=menuitem]"))).length === 0, { message: "the menu to close" });
  }

  before(async () => {
    app = await startSession({ home });
    // A first start without an AI model opens the onboarding, once per window.
    await waitFor(async () => (await app.path()) === "/onboarding", { timeout: 15000, message: "the first start's onboarding" });
    await waitForSchema(database);
    // Before anything is stored, the report says what will appear instead of showing figures.
    await open("/insights", "insights");
    await app.waitForElement("[data-insights-empty]", { message: "the report's empty state" });
    assert.equal(await app.script("return document.querySelectorAll('[data-weak-point], [data-suggestion], [data-completion-rate]').length"), 0);
    await sqlite(database, seedRecordsSql());
    const values = SEED.map(([id, title, category, status, due, progress], i) => `('${id}', '${title}', '${category}', '${status}', '${due}', ${progress}, ${i}, '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z')`);
    await sqlite(database, `INSERT INTO tasks (id, title, category, status, due_date, progress, sort_order, created_at, updated_at) VALUES ${values.join(", ")}`);
  });
  after(async () => {
    await app?.stop();
    home.remove();
  });

  test("opens on the dashboard, whose tiles count the stored tasks", async () => {
    await open("/", "home");
    assert.equal(await app.path(), "/home");
    const tiles = await app.script("return Object.fromEntries([...document.querySelectorAll('[data-stat]')].map(t => [t.dataset.stat, Number(t.querySelector('[data-stat-value]').textContent)]))");
    assert.deepEqual(tiles, expectedTiles());
    // The board holds the tasks not finished: all but h1.
    assert.equal(await boardCount(), "5 个任务");
  });

  test("a category filters the board but not the timeline, and pressing it again clears it", async () => {
    const rows = () => app.script("return [...document.querySelectorAll('[data-timeline-row]')].map(r => [r.dataset.timelineRow, r.querySelectorAll('[data-timeline-bar]').length])");
    // The bad due date is left out; the task without one has no bar.
    assert.deepEqual(await rows(), [["物理", 2], ["数学", 2]]);
    assert.equal(await app.script("return !!document.querySelector('[data-timeline-now]')"), true);
    assert.equal(await app.script("return document.querySelector('[data-timeline-tick][data-today]').textContent"), `${new Date().getMonth() + 1}/${new Date().getDate()}`);

    await click("[data-category-entry='数学']");
    await waitFor(async () => (await boardCount()) === "1 个任务", { message: "the filtered board" });
    assert.equal(await app.script("return document.querySelector('[data-board-chip]').textContent"), "数学×");
    assert.equal(await app.script("return document.querySelectorAll('[data-board-stack] [data-card-depth]').length"), 1);
    assert.deepEqual(await rows(), [["物理", 2], ["数学", 2]]);
    await screenshot(app.driver, "home-filtered");

    await click("[data-category-entry='数学']");
    await waitFor(async () => (await boardCount()) === "5 个任务", { message: "the whole board" });
    assert.equal(await app.script("return !!document.querySelector('[data-board-chip]')"), false);
  });

  test("the tiles' trend compares the tasks due today with yesterday's, and the board's 筛选, 排序 and grid do what they say", async () => {
    // Due today: h1 and h2; yesterday: h3. The other tiles have no yesterday to compare with.
    const trends = await app.script("return [...document.querySelectorAll('[data-stat-trend]')].map(t => [t.closest('[data-stat]').dataset.stat, t.textContent])");
    assert.deepEqual(trends, [["今日待办", "较昨日 ↑100%"]]);

    const choose = async (menu, choice) => {
      await app.click(app.find(By.xpath(`//section[@data-task-board]//button[starts-with(normalize-space(), '${menu}')]`)));
      await app.click(app.find(By.xpath(`//*[@role='menu'][@aria-label='${menu}']//button[normalize-space()='${choice}']`)));
    };
    const topCard = () => app.script("return document.querySelector('[data-board-stack] [data-card-depth=\"0\"]').textContent");
    await choose("筛选", "进行中");
    await waitFor(async () => (await boardCount()) === "2 个任务", { message: "the board of the tasks in progress" });
    // h3 is overdue, so it is the most pressing of the two.
    assert.match(await topCard(), /力学实验报告/);
    await choose("排序", "按优先级");
    await choose("筛选", "全部状态");
    await waitFor(async () => (await boardCount()) === "5 个任务", { message: "the whole board again" });

    await click("[data-task-board] button[aria-label='网格']");
    await app.waitForElement("[data-grid-tile]", { message: "the grid" });
    assert.equal(await app.script("return document.querySelectorAll('[data-grid-tile]').length"), 5);
    await click("[data-grid-tile='h4']");
    await waitFor(async () => (await app.path()) === "/tasks", { message: "the tasks screen" });
    await open("/", "home");
  });

  test("the summary card loads and links to the insights page, whose charts use the theme's colours", async () => {
    await app.waitForElement("[data-insights-summary] [data-completion-rate]", { message: "the summary card" });
    await app.script("document.querySelector('[data-insights-summary]').scrollIntoView({ block: 'end' })");
    await chartsDrawn();
    await screenshot(app.driver, "home-light");
    await (await app.find(By.xpath("//button[normalize-space()='查看完整分析 →']"))).click();
    await screen("insights");
    assert.equal(await app.path(), "/insights");
    const chart1 = await app.script("return getComputedStyle(document.documentElement).getPropertyValue('--chart-1').trim()");
    await waitFor(() => app.script("return document.querySelectorAll('[data-chart=hours] .recharts-bar-rectangle path').length >= 1"), { message: "this month's bar" });
    const months = () => app.script("return [...document.querySelectorAll('[data-chart=hours] text')].map((t) => t.textContent).filter((t) => t.endsWith('月'))");
    await waitFor(async () => (await months()).length === 6, { message: "the six months on the axis" });
    assert.deepEqual(await months(), lastSixMonths());
    const barFill = await app.script("return getComputedStyle(document.querySelector('[data-chart=hours] .recharts-bar-rectangle path')).fill");
    const probe = await app.script("const s = document.createElement('span'); s.style.color = arguments[0]; document.body.append(s); const c = getComputedStyle(s).color; s.remove(); return c;", chart1);
    assert.equal(barFill, probe);
    await waitFor(() => app.script("return document.querySelectorAll('[data-chart=completion] .recharts-pie-sector').length === 3"), { message: "the three slices" });
    // One of the six stored tasks is done.
    assert.equal(await app.script("return document.querySelector('[data-chart=completion] [data-completion-rate]').textContent"), "17%");
    assert.deepEqual(await app.script("return [...document.querySelectorAll('[data-weak-point]')].map((c) => c.dataset.weakPoint)"), ["导数", "受力分析"]);
    assert.deepEqual(await app.script("return [...document.querySelectorAll('[data-subject-chip]')].map((c) => c.textContent)"), ["数学1", "物理1"]);
    assert.equal(await app.script("return document.querySelector('[data-suggestion=weakest-point] h3').textContent"), "优先突破导数");
    assert.match(await app.script("return document.querySelector('[data-screen=insights]').textContent"), /当前任务完成率 17%，仍有 3 个任务未开始/);
    await chartsDrawn();
    await screenshot(app.driver, "insights-light");
  });

  test("the tool cards open their routes; the image tool does nothing", async () => {
    await open("/tools", "tools");
    assert.deepEqual(await app.script("return [...document.querySelectorAll('[data-tool]')].map(c => c.dataset.tool)"), ["练习", "笔记", "知识可视化", "学情分析", "生图引擎"]);
    await screenshot(app.driver, "tools-light");
    await click("[data-tool='生图引擎']").catch(() => {});
    // A pause the test is about: the unavailable tool must open nothing within it.
    await sleep(200);
    assert.equal(await app.path(), "/tools");
    assert.equal(await app.script("return document.querySelectorAll('[role=status]').length"), 0);
    await click("[data-tool='学情分析']");
    await screen("insights");
    assert.equal(await app.path(), "/insights");
    await open("/tools", "tools");
    await click("[data-tool='笔记']");
    await waitFor(async () => (await app.path()) === "/notes", { message: "the notes route" });
  });

  test("draws the three screens in dark mode", async () => {
    await open("/home", "home");
    await toggleDark(true);
    await app.script("document.querySelector('[data-insights-summary]')?.scrollIntoView({ block: 'end' })");
    await chartsDrawn();
    await screenshot(app.driver, "home-dark");
    await open("/insights", "insights");
    await chartsDrawn();
    await screenshot(app.driver, "insights-dark");
    await open("/tools", "tools");
    await screenshot(app.driver, "tools-dark");
    await toggleDark(false);
  });
});
