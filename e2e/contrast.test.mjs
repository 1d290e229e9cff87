// Every text a student can read on every screen, in the light and the dark
// theme, against what lies behind it: the computed colours of each text node
// give its WCAG contrast ratio, at least 4.5:1, or 3:1 for large text.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { appUrl, privateHome, screenshot, scriptedModelSql, sqlite, startSession, waitFor, waitForPage, waitForSchema } from "./harness.mjs";

const ROUTES = ["/home", "/tasks", "/chat", "/exercise", "/knowledge", "/notes", "/insights", "/tools", "/settings"];

const iso = (daysAgo) => new Date(Date.now() - daysAgo * 86_400_000).toISOString();

// A student with a little of everything, so that each screen shows its lists, chips and badges.
function seedSql() {
  const questions = JSON.stringify([{ id: "1", type: "single", subject: "数学", knowledgePoint: "导数", content: "题", correctAnswer: "A" }]);
  return [
    scriptedModelSql("http://127.0.0.1:9/v1"),
    `INSERT INTO tasks (id, title, category, status, priority, due_date, progress, sort_order, created_at, updated_at) VALUES
      ('c1', '函数复习', '数学', 'doing', 'high', '${iso(-2).slice(0, 10)}', 40, 0, '${iso(3)}', '${iso(1)}'),
      ('c2', '作文', '英语', 'done', 'low', '', 100, 1, '${iso(3)}', '${iso(1)}'),
      ('c3', '实验报告', '物理', 'pending', 'medium', '${iso(2).slice(0, 10)}', 0, 2, '${iso(3)}', '${iso(1)}');`,
    `INSERT INTO sessions (id, title, model, created_at, updated_at) VALUES ('s1', '导数的定义', 'script-model', ${Date.now() - 7200_000}, ${Date.now() - 3600_000}),
      ('s2', '英语语法', 'script-model', ${Date.now() - 86_400_000}, ${Date.now() - 86_000_000});`,
    `INSERT INTO messages (id, session_id, role, content, timestamp) VALUES ('m1', 's1', 'user', '导数是什么？', ${Date.now() - 7000_000}),
      ('m2', 's1', 'assistant', '导数描述函数在某一点的变化率。', ${Date.now() - 6900_000});`,
    `INSERT INTO exercise_records (id, title, subject, question_type, questions, score, correct_count, total_count, created_at, completed_at) VALUES
      ('r1', '导数 练习', '数学', 'single', '${questions}', 40, 2, 5, '${iso(1.1)}', '${iso(1)}');`,
    `INSERT INTO weak_points (id, knowledge_node_id, sub_task_id, status, wrong_count, correct_streak, last_practiced, created_at) VALUES
      ('w1', '导数', '', 'weak', 12, 0, '${iso(1)}', '${iso(5)}');`,
    `INSERT INTO notes (id, title, content, tags, created_at, updated_at) VALUES ('n1', '导数笔记', '<p>导数的几何意义</p>', '["数学"]', '${iso(1)}', '${iso(0.05)}');`,
  ].join("\n");
}

// Walks the page's visible text nodes and answers those below their threshold.
const LOW_CONTRAST = `
  const parse = (text) => {
    const m = text.match(/rgba?\\(([^)]+)\\)/);
    if (!m) return null;
    const [r, g, b, a = 1] = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
    return [r, g, b, a];
  };
  const over = (top, bottom) => {
    const a = top[3];
    return [0, 1, 2].map((i) => top[i] * a + bottom[i] * (1 - a)).concat(1);
  };
  const luminance = ([r, g, b]) => {
    const c = [r, g, b].map((v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; });
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  };
  // The colour behind an element: its own and its ancestors' backgrounds laid over each other,
  // or null where an image or gradient lies behind (that is not measured).
  const behind = (element) => {
    const layers = [];
    for (let el = element; el; el = el.parentElement) {
      const style = getComputedStyle(el);
      if (style.backgroundImage !== "none") return null;
      const colour = parse(style.backgroundColor);
      if (colour && colour[3] > 0) {
        layers.push(colour);
        if (colour[3] >= 1) break;
      }
    }
    let result = [255, 255, 255, 1];
    for (const layer of layers.reverse()) result = over(layer, result);
    return result;
  };
  const shown = (el) => {
    if (el.closest("svg, canvas, [aria-hidden=true], [disabled], [inert]")) return false;
    const rect = el.getBoundingClientRect();
    if (rect.width === 0 || rect.height === 0 || rect.bottom < 0 || rect.top > innerHeight) return false;
    for (let e = el; e; e = e.parentElement) {
      const s = getComputedStyle(e);
      if (s.visibility === "hidden" || s.display === "none" || Number(s.opacity) < 0.99) return false;
    }
    return true;
  };
  const faults = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent.trim();
    const el = node.parentElement;
    if (!text || !el || !shown(el)) continue;
    const style = getComputedStyle(el);
    const back = behind(el);
    const ink = parse(style.color);
    if (!back || !ink) continue;
    const fore = over(ink, back);
    const [hi, lo] = [luminance(fore), luminance(back)].sort((a, b) => b - a);
    const ratio = (hi + 0.05) / (lo + 0.05);
    const size = parseFloat(style.fontSize);
    const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
    if (ratio < (large ? 3 : 4.5)) faults.push(text.slice(0, 30) + " — " + ratio.toFixed(2) + ":1, " + style.color + " on rgb(" + back.slice(0, 3).map(Math.round) + ")");
  }
  return [...new Set(faults)];
`;

// Waits until the screen has replaced its loading placeholder and no finite animation (a fade-in, a chart
// drawing itself) is still running.
const SETTLED = `
  if (document.querySelector("[data-testid=loading-dot]") || !document.querySelector("[data-testid=main-frame] *")) return false;
  return document.getAnimations().every((a) => a.playState !== "running" || a.effect?.getComputedTiming().iterations === Infinity);
`;

describe("text contrast on every screen", { timeout: 600000 }, () => {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  let app;

  before(async () => {
    app = await startSession({ home });
    await waitForSchema(database);
    await sqlite(database, seedSql());
  });
  after(async () => {
    await app?.stop();
    home.remove();
  });

  for (const [theme, dark] of [
    ["light", false],
    ["dark", true],
  ]) {
    test(`every text reads at least 4.5:1 (large text 3:1) in the ${theme} theme`, async () => {
      await sqlite(database, `INSERT INTO settings (key, value) VALUES ('darkMode', '${dark}') ON CONFLICT(key) DO UPDATE SET value = excluded.value`);
      const faults = [];
      for (const route of ROUTES) {
        await app.driver.get(`${appUrl}${route}`);
        await waitForPage(app.driver);
        await waitFor(async () => (await app.path()) === route, { message: `the ${route} route` });
        await waitFor(() => app.script("return document.documentElement.classList.contains('dark') === arguments[0]", dark), { message: "the theme" });
        await waitFor(() => app.script(SETTLED), { timeout: 20000, message: `${route} to settle` });
        await screenshot(app.driver, `contrast-${theme}-${route.slice(1)}`);
        for (const fault of await app.script(LOW_CONTRAST)) faults.push(`${route}: ${fault}`);
      }
      assert.deepEqual(faults, []);
    });
  }
});
