// The tray's 退出 and a start without the default window icon, with the
// program started directly so that its exit status and standard error can be
// read.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { closeWindow, findTrayMenu, ownLines, findWindow, isMapped, sleep, startProgram, trayMenu, waitFor } from "./harness.mjs";

describe("tray", { timeout: 60000 }, () => {
  test("退出 ends the program with exit code 0, also while the window is hidden", async () => {
    const app = await startProgram();
    try {
      const windowId = await findWindow(app.pid);
      await closeWindow(windowId);
      await waitFor(async () => !(await isMapped(windowId)), { timeout: 5000, message: "the window to hide" });
      assert.equal(app.child.exitCode, null, "closing the window must not end the program");

      const tray = await trayMenu(app.pid);
      await tray.click("退出");
      const result = await Promise.race([app.exited, sleep(5000).then(() => "still running")]);
      assert.deepEqual(result, { code: 0, signal: null });
      assert.deepEqual(ownLines(app.stderr()), []);
    } finally {
      await app.stop();
    }
  });

  test("without the default window icon the program says so and runs without a tray", async () => {
    const app = await startProgram({ env: { QUENLOW_WITHOUT_DEFAULT_ICON: "1" } });
    try {
      await findWindow(app.pid);
      await waitFor(() => ownLines(app.stderr()).length > 0, { timeout: 5000, message: "a line on standard error" });
      assert.deepEqual(ownLines(app.stderr()), ["[lib] No default window icon available; skipping tray setup"]);
      assert.match(app.stderr(), /^\[lib\] No default window icon available; skipping tray setup\n/m);
      await sleep(500);
      assert.equal(await findTrayMenu(app.pid), null);
      assert.equal(app.child.exitCode, null);
    } finally {
      await app.stop();
    }
  });
});
