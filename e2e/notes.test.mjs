// The notes screens in the real program: a note written in the rich-text
// editor, formatted from the toolbar, saved into versions, restored, given its
// timed snapshot after the screen was left, found by the list's search,
// pinned and deleted with its versions.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key } from "selenium-webdriver";
import { appUrl, privateHome, screenshot, sleep, sqlite, startSession, waitFor, waitForPage, waitForSchema } from "./harness.mjs";

const SNAPSHOT_DELAY_MS = 30000;

describe("notes", { timeout: 180000 }, () => {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  let app;
  let noteId;
  let lastEditAt;

  const button = (name) => app.find(By.css(`button[aria-label="${name}"], button[title="${name}"]`));
  const editor = () => app.find(By.css(".tiptap-editor"));
  const editorHtml = () => app.script("return document.querySelector('.tiptap-editor').innerHTML");
  const stored = async () => (await sqlite(database, `SELECT content, pinned FROM notes WHERE id = '${noteId}'`))[0];
  const versions = () => sqlite(database, `SELECT label, content FROM note_versions WHERE note_id = '${noteId}' ORDER BY saved_at DESC`);
  const panelRows = () => app.script("return [...document.querySelectorAll('[data-version-id]')].map(r => r.textContent)");
  const cards = () => app.script("return [...document.querySelectorAll('[data-note-id]')].map(c => c.dataset.noteId)");

  async function storedContentIs(html) {
    await waitFor(async () => (await stored())?.content === html, { message: `the stored content ${html}` });
  }

  before(async () => {
    app = await startSession({ home });
    await waitForSchema(database);
    // A note that carries the search word only in a tag.
    await sqlite(
      database,
      "INSERT INTO notes (id, title, content, tags, subject, pinned, created_at, updated_at) VALUES " +
        "('tagged', '标签笔记', '<p>力的分解</p>', '[\"vector\"]', '物理', 0, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')",
    );
    await app.driver.get(`${appUrl}/notes`);
    await waitForPage(app.driver);
  });
  after(async () => {
    await app?.stop();
    home.remove();
  });

  test("creates a note and keeps the caret where the student types", async () => {
    await waitFor(() => app.script("return document.body.textContent.includes('标签笔记')"), { message: "the list" });
    await (await app.find(By.xpath("//button[contains(., '新建笔记')]"))).click();
    await (await app.find(By.css("input[placeholder='笔记标题']"))).sendKeys("vector 笔记");
    await (await app.find(By.css("input[placeholder='如：数学、英语']"))).sendKeys("数学");
    await (await app.find(By.xpath("//button[normalize-space()='创建']"))).click();
    await waitFor(async () => /^\/notes\/[0-9a-f-]{36}$/.test(await app.path()), { message: "the note page" });
    noteId = (await app.path()).split("/")[2];
    await waitFor(async () => (await stored()) !== undefined, { message: "the stored note" });
    assert.deepEqual(await sqlite(database, `SELECT title, subject FROM notes WHERE id = '${noteId}'`), [{ title: "vector 笔记", subject: "数学" }]);
    assert.deepEqual(await versions(), []);

    await (await editor()).click();
    await (await editor()).sendKeys("Hello world");
    await (await editor()).sendKeys(Key.HOME, Key.ARROW_RIGHT, Key.ARROW_RIGHT, Key.ARROW_RIGHT, Key.ARROW_RIGHT, Key.ARROW_RIGHT);
    await (await editor()).sendKeys(", dear");
    assert.equal(await editorHtml(), "<p>Hello, dear world</p>");
    await storedContentIs("<p>Hello, dear world</p>");
  });

  test("formats from the toolbar and saves twice into two snapshots", async () => {
    await (await button("保存")).click();
    await waitFor(() => app.script("return document.body.textContent.includes('已保存')"), { message: "the saved toast" });
    // "world" selected, made bold; the paragraph made a heading.
    await (await editor()).sendKeys(Key.END, Key.chord(Key.SHIFT, ...Array(5).fill(Key.ARROW_LEFT)));
    await (await button("加粗 Ctrl+B")).click();
    await waitFor(() => app.script("return document.querySelector('button[title=\"加粗 Ctrl+B\"]').getAttribute('aria-pressed') === 'true'"), {
      message: "the pressed bold button",
    });
    await (await button("标题1")).click();
    assert.match(await editorHtml(), /^<h1>Hello, dear <strong>world<\/strong><\/h1>/);
    await waitFor(async () => (await stored()).content.startsWith("<h1>Hello, dear <strong>world</strong></h1>"), {
      message: "the formatted text stored",
    });
    const formatted = (await stored()).content;
    await (await button("保存")).click();
    await waitFor(async () => (await versions()).length === 2, { message: "two versions" });
    assert.deepEqual(await versions(), [
      { label: "Snapshot", content: formatted },
      { label: "Snapshot", content: "<p>Hello, dear world</p>" },
    ]);
    await (await button("版本历史")).click();
    // The panel reads the versions when it opens.
    await waitFor(async () => (await panelRows()).length > 0, { message: "the version rows" });
    const rows = await panelRows();
    assert.equal(rows.length, 2);
    assert.ok(rows.every((row) => row.startsWith("Snapshot")), rows.join(" | "));
    await screenshot(app.driver, "notes-editor");
  });

  test("restores an older version at once, and the next edit continues from it", async () => {
    const older = await app.driver.findElements(By.css("[data-version-id] button"));
    await older[1].click();
    await waitFor(async () => (await editorHtml()) === "<p>Hello, dear world</p>", { message: "the restored text" });
    await storedContentIs("<p>Hello, dear world</p>");
    await (await editor()).sendKeys(Key.END, "!");
    lastEditAt = Date.now();
    assert.equal(await editorHtml(), "<p>Hello, dear world!</p>");
    await storedContentIs("<p>Hello, dear world!</p>");
  });

  test("the list's search finds the title in any case but a tag only as typed", async () => {
    await (await button("返回")).click();
    await waitFor(async () => (await cards()).length === 2, { message: "two cards" });
    const search = await app.find(By.css("input[placeholder='搜索笔记...']"));
    await search.sendKeys("VECTOR");
    await waitFor(async () => (await cards()).length === 1, { message: "one match" });
    assert.deepEqual(await cards(), [noteId]);
    await search.clear();
    await search.sendKeys("vector");
    await waitFor(async () => (await cards()).length === 2, { message: "both matches" });
    await waitFor(() => app.script("return document.querySelector('[data-note-id]').textContent.includes('Hello, dear world!')"), {
      message: "the note's text on its card",
    });
  });

  test("the snapshot comes 30 s after the last edit although the note screen was left", async () => {
    // A pause the test is about: the snapshot is due 30 s after the last edit,
    // and only the one snapshot may have come by then.
    await sleep(Math.max(0, lastEditAt + SNAPSHOT_DELAY_MS + 2000 - Date.now()));
    await waitFor(async () => (await versions()).length === 3, { message: "the timed snapshot" });
    // Also the thing tested: no second timed snapshot follows.
    await sleep(1000);
    const all = await versions();
    assert.equal(all.length, 3);
    assert.deepEqual(all[0], { label: "Snapshot", content: "<p>Hello, dear world!</p>" });
    await (await app.find(By.css(`[data-note-id="${noteId}"] > *`))).click();
    await (await button("版本历史")).click();
    await waitFor(async () => (await panelRows()).length === 3, { message: "three rows in the panel" });
  });

  test("pins the note to the top of the list, then deletes it with its versions", async () => {
    await (await button("置顶")).click();
    await waitFor(async () => (await stored()).pinned === 1, { message: "the pin" });
    await (await button("返回")).click();
    await waitFor(async () => (await cards())[0] === noteId && (await cards()).length === 2, { message: "the pinned note first" });
    await (await app.find(By.css(`[data-note-id="${noteId}"] > *`))).click();
    await (await button("删除")).click();
    await waitFor(async () => (await app.path()) === "/notes", { message: "the list again" });
    await waitFor(async () => (await sqlite(database, `SELECT id FROM notes WHERE id = '${noteId}'`)).length === 0, { message: "the note to be deleted" });
    assert.deepEqual(await versions(), []);
    await waitFor(async () => (await cards()).length === 1, { message: "one card left" });
  });
});
