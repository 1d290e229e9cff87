// A long worked answer in the real program: while it streams the view follows
// its end only while the reader stays at the end; shown again later, its
// blocks are rendered as they come near the view.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { Key } from "selenium-webdriver";
import { longMarkdownReply, pacedTextReply, piecesOf, startAiServer } from "../tests/fixtures/ai-server/server.mjs";
import { appUrl, privateHome, scriptedModelSql, sleep, sqlite, startSession, waitFor, waitForPage, waitForSchema } from "./harness.mjs";

const REPLY = longMarkdownReply(12_000);

describe("a long reply in the chat", { timeout: 240000 }, () => {
  const home = privateHome();
  const database = join(home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
  let ai;
  let app;
  const view = () =>
    app.script("const v = document.querySelector('[data-message-view]'); return { top: v.scrollTop, height: v.scrollHeight, client: v.clientHeight }");
  const atEnd = (v) => v.top + v.client >= v.height - 30;
  // The first block of the reply whose top the reader sees, and how far below the view's top it is.
  const readPlace = () =>
    app.script(`const v = document.querySelector('[data-message-view]'); const top = v.getBoundingClientRect().top;
      const blocks = [...v.querySelectorAll('[data-role=assistant] .markdown-block')];
      const index = blocks.findIndex((b) => b.getBoundingClientRect().top >= top);
      return { index, offset: index < 0 ? null : blocks[index].getBoundingClientRect().top - top };`);
  const streaming = () => app.script("return !!document.querySelector('button[aria-label=停止生成]')");

  before(async () => {
    ai = await startAiServer({ allowOrigin: appUrl, lifetimeMs: 230000 });
    app = await startSession({ home });
    await waitForSchema(database);
    await sqlite(database, scriptedModelSql(ai.baseUrl));
  });
  after(async () => {
    await app?.stop();
    await ai?.close();
    home.remove();
  });

  test("follows the end while the reader is there and keeps the reader's place otherwise", async () => {
    await app.driver.get(`${appUrl}/chat`);
    await waitForPage(app.driver);
    await waitFor(() => app.script("return !!document.querySelector('textarea') && document.querySelector('select').value === 'm-script'"));
    ai.chat(pacedTextReply(piecesOf(REPLY, 400), 60));
    await (await app.driver.findElement({ css: "textarea" })).sendKeys("写一篇长文", Key.ENTER);
    await waitFor(async () => (await view()).height > 3 * (await view()).client, { timeout: 60000, message: "a reply taller than the view" });
    // The view follows after the reply has grown, in a later frame.
    await waitFor(async () => atEnd(await view()), { message: "the view to follow the growing reply" });

    // The reader turns the wheel upwards. A block above what the reader sees
    // may then be drawn again a few pixels taller or shorter than the room it
    // kept, and the view moves with it: what stays put is the block the
    // reader reads.
    await app.script("const v = document.querySelector('[data-message-view]'); v.dispatchEvent(new WheelEvent('wheel', { deltaY: -500, bubbles: true })); v.scrollTop = 200");
    const kept = await view();
    const read = await readPlace();
    assert.ok(read.index >= 0, "the reader sees a block of the reply");
    await waitFor(async () => (await view()).height > kept.height + 500, { timeout: 60000, message: "the reply to grow further" });
    const now = await readPlace();
    assert.equal(now.index, read.index, "the reader reads the same block while the reply grows");
    assert.ok(Math.abs(now.offset - read.offset) <= 1, `the block the reader reads stays in place (${read.offset} px, then ${now.offset} px)`);
    assert.ok(!atEnd(await view()), "the view does not follow the end");
    assert.ok(await streaming(), "the reply was still streaming");

    await app.script("const v = document.querySelector('[data-message-view]'); v.scrollTop = v.scrollHeight");
    const back = await view();
    await waitFor(async () => (await view()).height > back.height + 500, { timeout: 60000, message: "the reply to grow again" });
    await waitFor(async () => atEnd(await view()), { message: "the view, back at the end, to follow again" });
    await waitFor(async () => !(await streaming()), { timeout: 120000, interval: 200, message: "the reply to end" });
  });

  test("shows the finished reply again with the blocks near the view first, the rest as they come near", async () => {
    await waitFor(() => app.script("return !document.querySelector('[data-role=assistant] [data-pending]')"), {
      timeout: 60000,
      message: "every block of the streamed reply to be rendered",
    });
    const formulas = await app.script("return document.querySelectorAll('[data-role=assistant] .katex').length");
    assert.ok(formulas > 100, `the streamed reply shows its formulas (${formulas})`);
    await app.script("history.pushState({}, '', '/settings'); dispatchEvent(new PopStateEvent('popstate'))");
    await waitFor(() => app.script("return !document.querySelector('[data-screen=chat]')"));
    await app.script("history.pushState({}, '', '/chat'); dispatchEvent(new PopStateEvent('popstate'))");

    await waitFor(() => app.script("return document.querySelectorAll('[data-role=assistant] .katex').length > 0"), { message: "the first formulas" });
    await waitFor(async () => atEnd(await view()), { message: "the view at the end of the reply" });
    const blocks = () =>
      app.script(`const all = [...document.querySelectorAll('[data-role=assistant] .markdown-block')];
         return { all: all.length, pending: all.filter((b) => b.hasAttribute('data-pending')).length,
                  firstPending: all[0].hasAttribute('data-pending'), lastPending: all.at(-1).hasAttribute('data-pending') }`);
    // Once the blocks near the view are rendered, the view is still at the end.
    let pending = -1;
    await waitFor(
      async () => {
        const now = (await blocks()).pending;
        const settled = now === pending;
        pending = now;
        return settled;
      },
      { interval: 1000, timeout: 30000, message: "the blocks near the view to be rendered" },
    );
    assert.ok(atEnd(await view()), "the view stays at the end while blocks above it are rendered");
    const shown = await blocks();
    assert.equal(shown.lastPending, false, "the blocks in view are rendered");
    assert.equal(shown.firstPending, true, "blocks far above the view wait");

    await app.script("const v = document.querySelector('[data-message-view]'); v.dispatchEvent(new WheelEvent('wheel', { deltaY: -500, bubbles: true })); v.scrollTop = 0");
    await waitFor(async () => !(await blocks()).firstPending, { message: "the first block to be rendered once near" });
    assert.match(await app.script("return document.querySelector('[data-role=assistant] .markdown-block h2').textContent"), /^第 1 部分/);
    // The room of each block while it is near the view: from its top to the next block's.
    const room = "(block) => block.nextElementSibling.getBoundingClientRect().top - block.getBoundingClientRect().top";
    const noteNearRooms = () =>
      app.script(`window.nearRooms ??= new Map();
         document.querySelectorAll('[data-role=assistant] .markdown-block:not(:last-child)').forEach((block, index) => {
           if (!block.hasAttribute('data-pending') && !block.hasAttribute('data-far')) window.nearRooms.set(index, (${room})(block));
         })`);
    // Every block, once it has come near, shows what the streamed reply showed.
    // Half a view at a time, and from the top again at the end: a block the
    // view jumps past without coming near waits until it does.
    for (let step = 0; step < 600 && (await blocks()).pending > 0; step++) {
      await app.script(`const v = document.querySelector('[data-message-view]');
               v.dispatchEvent(new WheelEvent('wheel', { deltaY: 500, bubbles: true }));
               v.scrollTop = v.scrollTop + v.clientHeight >= v.scrollHeight - 2 ? 0 : v.scrollTop + v.clientHeight / 2`);
      // Paced as a reader scrolls, so that the blocks passed come near.
      await sleep(50);
      await noteNearRooms();
    }
    assert.equal((await blocks()).pending, 0);
    assert.equal(await app.script("return document.querySelectorAll('[data-role=assistant] .katex').length"), formulas);

    // Blocks far from the view keep their elements, without boxes, in the room they took when near.
    const far = await app.script(`return [...document.querySelectorAll('[data-role=assistant] .markdown-block:not(:last-child)')].flatMap((block, index) =>
      block.hasAttribute('data-far') && window.nearRooms.has(index)
        ? [{ index, near: window.nearRooms.get(index), far: (${room})(block),
             boxes: [...block.children].some((child) => child.getClientRects().length > 0) }]
        : [])`);
    assert.ok(far.length > 50, `blocks far from the view give up their boxes (${far.length})`);
    for (const block of far) {
      assert.ok(Math.abs(block.near - block.far) < 0.5, `block ${block.index} keeps its room when far: ${block.near} px near, ${block.far} px far`);
      assert.equal(block.boxes, false, `block ${block.index} has no boxes while far`);
    }
    // Back at the end, the blocks there are shown again and the view stays at the end.
    await app.script("const v = document.querySelector('[data-message-view]'); v.dispatchEvent(new WheelEvent('wheel', { deltaY: 500, bubbles: true })); v.scrollTop = v.scrollHeight");
    await waitFor(() => app.script("return !document.querySelector('[data-role=assistant] .markdown-block:last-child').hasAttribute('data-far')"), {
      message: "the last block to be shown again",
    });
    assert.ok(atEnd(await view()), "the view is still at the end");
  });

  test("keeps the text of a selection whose blocks leave the view", async () => {
    const scrollTo = (top) =>
      app.script(`const v = document.querySelector('[data-message-view]');
         v.dispatchEvent(new WheelEvent('wheel', { deltaY: ${top === 0 ? -500 : 500}, bubbles: true }));
         v.scrollTop = ${top === 0 ? 0 : "v.scrollHeight"}`);
    const firstFar = () => app.script("return document.querySelector('[data-role=assistant] .markdown-block').hasAttribute('data-far')");
    await scrollTo(0);
    await waitFor(async () => !(await firstFar()), { message: "the first block to be shown at the top" });
    // The reader selects the first three blocks, then scrolls to the end.
    const selected = await app.script(`const blocks = document.querySelectorAll('[data-role=assistant] .markdown-block');
      const range = document.createRange();
      range.setStartBefore(blocks[0].firstElementChild);
      range.setEndAfter(blocks[2].lastElementChild);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      return getSelection().toString()`);
    assert.match(selected, /^第 1 部分/);
    await scrollTo("end");
    await waitFor(() => app.script("return !!document.querySelector('[data-role=assistant] .markdown-block:nth-child(4)[data-far]')"), {
      message: "the blocks after the selection to go far",
    });
    assert.equal(await firstFar(), false, "a selected block keeps its boxes");
    assert.equal(await app.script("return getSelection().toString()"), selected, "the selection keeps its text");
  });
});
