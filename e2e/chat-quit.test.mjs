// Quitting from the tray while an answer streams: the reply is stored as it
// stood, in the real program with the scripted model server on loopback.
import assert from "node:assert/strict";
import { join } from "node:path";
import { describe, test } from "node:test";
import { Key } from "selenium-webdriver";
import { pacedTextReply, startAiServer } from "../tests/fixtures/ai-server/server.mjs";
import { appUrl, scriptedModelSql, sleep, sqlite as sql, startDrivenProgram, trayMenu, waitFor, waitForPage, waitForSchema } from "./harness.mjs";

describe("quitting while a reply streams", { timeout: 90000 }, () => {
  test("stores the reply as it stands, as Stop would", async () => {
    const ai = await startAiServer({ allowOrigin: appUrl, lifetimeMs: 80000 });
    const app = await startDrivenProgram();
    try {
      const database = join(app.home.env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db");
      await waitForSchema(database);
      await sql(database, scriptedModelSql(ai.baseUrl));
      await app.driver.get(`${appUrl}/chat`);
      await waitForPage(app.driver);
      await app.waitForElement("[data-screen=chat] textarea", { message: "the chat screen" });

      const pieces = Array.from({ length: 400 }, (_, i) => `第${i}句。`);
      ai.chat(pacedTextReply(pieces, 50));
      const box = await app.driver.findElement({ css: "textarea" });
      await box.sendKeys("讲一个很长的故事", Key.ENTER);
      const shown = () => app.script("return document.querySelector('[data-role=assistant] [data-bubble]')?.textContent ?? ''");
      await waitFor(async () => (await shown()).length > 40, { timeout: 15000, message: "the reply to stream" });
      assert.deepEqual(await sql(database, "SELECT role FROM messages WHERE role = 'assistant'"), [], "a streaming reply is not stored yet");

      const tray = await trayMenu(app.pid);
      const before = await shown();
      await tray.click("退出");
      const result = await Promise.race([app.exited, sleep(12000).then(() => "still running")]);
      assert.deepEqual(result, { code: 0, signal: null });

      const stored = await sql(database, "SELECT role, content FROM messages ORDER BY timestamp");
      assert.equal(stored.length, 2);
      assert.deepEqual(stored[0], { role: "user", content: "讲一个很长的故事" });
      assert.equal(stored[1].role, "assistant");
      assert.ok(stored[1].content.startsWith(before), "the stored reply holds what was shown");
      assert.ok(stored[1].content.length < pieces.join("").length, "the reply was cut where it stood");
    } finally {
      await app.stop();
      await ai.close();
    }
  });
});
