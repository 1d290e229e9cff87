// The real program on a year of a student's data (the M database of
// bench/makeDatabase.mjs: 2,000 tasks, 20,000 messages, 1,500 knowledge
// points, 1,000 notes with 5,000 snapshots) opens on its home screen, whose
// board holds the open tasks, and its web page's process stays within half
// as much again as on an empty database started in the same test.
//
// The bound: the page keeps the rows its stores read (for M some tens of MiB
// of text), while the screen draws a bounded set; a board that drew a card or
// a layer per stored task grew the process by megabytes per task, gigabytes
// at M, which no bound of 1.5 times the empty start admits.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { makeDatabase } from "../bench/makeDatabase.mjs";
import { programMemory } from "../bench/processMemory.mjs";
import { privateHome, sqlite, startSession, waitFor } from "./harness.mjs";

const BOUND = 1.5;

describe("a year of data", { timeout: 300000 }, () => {
  const work = mkdtempSync(join(tmpdir(), "quenlow-large-"));
  const files = { empty: join(work, "empty.db"), M: join(work, "M.db") };

  before(async () => {
    await makeDatabase("empty", files.empty);
    await makeDatabase("M", files.M);
  });
  after(() => rmSync(work, { recursive: true, force: true }));

  // Starts the program on a copy of `file`, waits for the home board and
  // hands the session and the page process's resident KiB to `check`.
  async function atHome(file, check) {
    const home = privateHome();
    const folder = join(home.env.XDG_DATA_HOME, "com.quenlow.app");
    mkdirSync(folder, { recursive: true });
    copyFileSync(file, join(folder, "quenlow.db"));
    const app = await startSession({ home, sessionTimeout: 60000, pageTimeout: 120000 });
    try {
      await app.waitForElement("[data-screen=home] [data-task-board]", { timeout: 120000, message: "the home board" });
      // Memory is read once the page has drawn the next two frames.
      await app.driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
      const { webKib, webProcesses } = programMemory(app.pid);
      assert.equal(webProcesses, 1, "one web page process");
      return await check(app, webKib);
    } finally {
      await app.stop();
      home.remove();
    }
  }

  test("opens on the home board of the open tasks, its page process within 1.5 times the empty start's", async () => {
    const emptyKib = await atHome(files.empty, (_, kib) => kib);
    const [{ open }] = await sqlite(files.M, "SELECT COUNT(*) AS open FROM tasks WHERE status NOT IN ('done', 'archived', 'skipped')");
    assert.ok(open > 12, `the M database holds more open tasks (${open}) than a stack draws`);

    const largeKib = await atHome(files.M, async (app, kib) => {
      assert.equal(await app.text("[data-board-count]"), `${open} 个任务`);
      const cards = await app.script("return document.querySelectorAll('[data-board-stack] [data-card-depth]').length");
      assert.ok(cards >= 1 && cards <= 12, `${cards} cards drawn`);
      assert.equal(await app.text("[data-stack-beneath]"), `另有 ${open - cards} 个任务`);
      return kib;
    });
    assert.ok(
      largeKib <= emptyKib * BOUND,
      `the page's process holds ${Math.round(largeKib / 1024)} MiB at M, against ${Math.round(emptyKib / 1024)} MiB empty`,
    );
  });
});
