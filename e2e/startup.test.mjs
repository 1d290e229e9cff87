// Start-up of the real program on the student's own database file: a note
// page opened straight from its address, a file with a damaged page, and a
// file that cannot be written. The file is prepared between two runs of the
// program on the same private home.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { closeSync, openSync, readSync, writeSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { appUrl, privateHome, screenshot, sqlite, startSession, waitFor, waitForPage, waitForSchema } from "./harness.mjs";

const T = "2026-03-01T08:00:00.000Z";
const bodyText = (app) => app.script("return document.body.innerText");
const alertText = (app) => app.script("return [...document.querySelectorAll('[role=alert]')].map((a) => a.innerText).join('\\n')");

// A home whose database the program has made (at the current schema) and
// then left, with `statements` run on it by another program while it was closed.
async function preparedHome(statements) {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  const first = await startSession({ home });
  try {
    await waitForSchema(database);
  } finally {
    await first.stop();
  }
  await sqlite(database, statements);
  // Everything in the main file, so that a page written over is the only copy.
  await sqlite(database, "PRAGMA wal_checkpoint(TRUNCATE)");
  return { home, database, folder: join(home.env.XDG_DATA_HOME, "com.quenlow.app") };
}

function notesSql(count) {
  const rows = Array.from({ length: count }, (_, i) => {
    const body = `<p>第 ${i} 篇笔记：${"牛顿第二定律与受力分析。".repeat(20)}</p>`;
    return `('n${i}', '笔记 ${i}', '${body}', '["物理"]', '物理', 0, '${T}', '${T}')`;
  });
  return `INSERT INTO notes (id, title, content, tags, subject, pinned, created_at, updated_at) VALUES ${rows.join(", ")};`;
}

function readPage(file, number, size) {
  const bytes = Buffer.alloc(size);
  const fd = openSync(file, "r");
  try {
    readSync(fd, bytes, 0, size, (number - 1) * size);
  } finally {
    closeSync(fd);
  }
  return bytes;
}

function writePage(file, number, bytes) {
  const fd = openSync(file, "r+");
  try {
    writeSync(fd, bytes, 0, bytes.length, (number - 1) * bytes.length);
  } finally {
    closeSync(fd);
  }
}

describe("start-up", { timeout: 300000 }, () => {
  test("a note page opened by its address, reloaded, and reached through history shows the note; so does the chat about a task", async () => {
    const { home } = await preparedHome(
      notesSql(1) +
        "INSERT INTO notes (id, title, content, tags, created_at, updated_at) VALUES " +
        `('bad-tags', '标签坏了', '<p>内容还在</p>', '[oops', '${T}', '${T}');`,
    );
    const app = await startSession({ home });
    try {
      const editorText = () => app.script("return document.querySelector('.tiptap-editor')?.innerText ?? ''");
      const notFailed = async () => assert.doesNotMatch(await bodyText(app), /出了点问题|笔记未找到/);

      await app.driver.get(`${appUrl}/notes/n0`);
      await waitForPage(app.driver);
      await waitFor(async () => (await editorText()).includes("第 0 篇笔记"), { timeout: 20000, message: "the note opened by its address" });
      await notFailed();

      await app.driver.navigate().refresh();
      await waitForPage(app.driver);
      await waitFor(async () => (await editorText()).includes("第 0 篇笔记"), { timeout: 20000, message: "the note after a reload" });
      await notFailed();

      // A note whose tags are not JSON opens too, and the list shows both notes.
      await app.driver.get(`${appUrl}/notes/bad-tags`);
      await waitForPage(app.driver);
      await waitFor(async () => (await editorText()).includes("内容还在"), { timeout: 20000, message: "the note with unreadable tags" });
      await app.driver.get(`${appUrl}/notes`);
      await waitForPage(app.driver);
      await waitFor(async () => /笔记 0/.test(await bodyText(app)) && /标签坏了/.test(await bodyText(app)), { message: "both notes in the list" });

      await app.driver.navigate().back();
      await waitFor(async () => (await editorText()).includes("内容还在"), { timeout: 20000, message: "the note through history" });
      await notFailed();

      // The chat about a task, reached by its address and reloaded there.
      const framed = () =>
        app.script("const f = document.querySelector('[data-testid=main-frame]'); return !!f && !f.querySelector('[role=status]') && f.innerText.trim() !== ''");
      await app.driver.get(`${appUrl}/chat?taskTitle=${encodeURIComponent("笔记 0")}`);
      await waitForPage(app.driver);
      await waitFor(framed, { timeout: 20000, message: "the chat screen by its address" });
      await app.driver.navigate().refresh();
      await waitForPage(app.driver);
      await waitFor(framed, { timeout: 20000, message: "the chat screen after a reload" });
      assert.doesNotMatch(await bodyText(app), /出了点问题/);
    } finally {
      await screenshot(app.driver, "startup-note-by-address").catch(() => {});
      await app.stop();
      home.remove();
    }
  });

  test("a page of the notes table written over: the notes screen says they cannot be read, and the file is left as it was", async () => {
    const { home, database, folder } = await preparedHome(notesSql(150));
    const [{ page_size: size }] = await sqlite(database, "PRAGMA page_size");
    const [{ rootpage }] = await sqlite(database, "SELECT rootpage FROM sqlite_master WHERE name = 'notes'");
    const garbage = Buffer.alloc(size, 0xa5);
    writePage(database, rootpage, garbage);

    const app = await startSession({ home });
    try {
      await app.driver.get(`${appUrl}/notes`);
      await waitForPage(app.driver);
      await waitFor(async () => /笔记数据无法读取/.test(await bodyText(app)), { timeout: 20000, message: "the notes screen's unreadable notice" });
      assert.doesNotMatch(await bodyText(app), /暂无笔记/);
      await waitFor(async () => (await alertText(app)).includes("已损坏"), { message: "the damaged-file notice" });
      const notice = await alertText(app);
      assert.ok(notice.includes(`${folder}/quenlow.db`), notice);
      assert.ok(notice.includes(`${folder}/backups`), notice);
      await screenshot(app.driver, "startup-damaged-page");
    } finally {
      await app.stop();
    }
    // The damaged page is still the one written over: the file was neither replaced nor rewritten there.
    assert.deepEqual(readPage(database, rootpage, size), garbage);
    home.remove();
  });

  test("a file that cannot be written: the start says so and where the backups are, and shows the student's own tasks", async (t) => {
    const { home, database, folder } = await preparedHome(
      "INSERT INTO tasks (id, title, status, priority, created_at, updated_at) VALUES " +
        `('t1', '我自己的任务', 'pending', 'high', '${T}', '${T}');`,
    );
    // A user is refused by the file's mode; the superuser only by the immutable flag.
    spawnSync("chmod", ["0444", database]);
    const immutable = process.getuid?.() === 0 ? spawnSync("chattr", ["+i", database]).status === 0 : true;
    if (!immutable) {
      home.remove();
      t.skip("the superuser can write any file whose immutable flag chattr cannot set here");
      return;
    }
    const app = await startSession({ home });
    try {
      await waitFor(async () => (await alertText(app)).includes("只读"), { timeout: 20000, message: "the read-only notice" });
      const notice = await alertText(app);
      assert.ok(notice.includes(`${folder}/quenlow.db`), notice);
      assert.ok(notice.includes(`${folder}/backups`), notice);
      await app.driver.get(`${appUrl}/tasks`);
      await waitForPage(app.driver);
      await waitFor(async () => /我自己的任务/.test(await bodyText(app)), { timeout: 20000, message: "the student's task" });
      assert.doesNotMatch(await bodyText(app), /数学作业 - 三角函数复习/);
      await screenshot(app.driver, "startup-read-only");
    } finally {
      await app.stop();
      if (process.getuid?.() === 0) spawnSync("chattr", ["-i", database]);
      spawnSync("chmod", ["0600", database]);
    }
    assert.deepEqual(await sqlite(database, "SELECT id, title FROM tasks"), [{ id: "t1", title: "我自己的任务" }]);
    home.remove();
  });
});
