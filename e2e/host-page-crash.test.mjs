// When the page's process ends unasked (an out-of-memory kill, an engine
// crash), the program loads the page again once; a second end within a
// minute shows a message box that offers to quit. The driver's session dies
// with the page's process, so the test watches the program's processes, its
// window and its own output.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { join } from "node:path";
import { promisify } from "node:util";
import { describe, test } from "node:test";
import { findWindow, ownLines, sleep, startProgram, waitFor } from "./harness.mjs";

const run = promisify(execFile);

async function webProcessOf(pid) {
  const { stdout } = await run("pgrep", ["-P", String(pid), "-f", "WebKitWebProcess"]).catch(() => ({ stdout: "" }));
  return Number(stdout.trim().split("\n")[0]) || null;
}

// How many colours the window shows: a white window that lost its page shows one.
async function coloursOf(windowId, home) {
  const file = join(home.root, "window.png");
  await run("import", ["-window", windowId, file]);
  const { stdout } = await run("identify", ["-format", "%k", file]);
  return Number(stdout);
}

async function windowsOf(pid) {
  const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--pid", String(pid), "--name", "^Quenlow$"]).catch(() => ({ stdout: "" }));
  return stdout.trim().split("\n").filter(Boolean);
}

describe("a page whose process ends", { timeout: 180000 }, () => {
  test("is loaded again once; a second end within a minute offers to quit", async () => {
    const app = await startProgram();
    try {
      const windowId = await findWindow(app.pid);
      await waitFor(async () => (await coloursOf(windowId, app.home)) > 20, { timeout: 40000, message: "the page to draw" });
      const first = await waitFor(() => webProcessOf(app.pid), { timeout: 10000, message: "the page's process" });

      process.kill(first, "SIGKILL");
      await waitFor(() => ownLines(app.stderr()).includes("[lib] the page's process crashed; loading the page again"), {
        timeout: 10000,
        message: "the program to say it loads the page again",
      });
      const second = await waitFor(async () => {
        const pid = await webProcessOf(app.pid);
        return pid !== first && pid;
      }, { timeout: 20000, message: "a new page process" });
      await waitFor(async () => (await coloursOf(windowId, app.home)) > 20, { timeout: 40000, message: "the page to draw again" });
      assert.equal(app.child.exitCode, null);

      process.kill(second, "SIGKILL");
      await waitFor(() => ownLines(app.stderr()).includes("[lib] the page's process crashed again within a minute"), {
        timeout: 10000,
        message: "the program to say the page ended again",
      });
      const box = await waitFor(async () => (await windowsOf(app.pid)).find((id) => id !== windowId), {
        timeout: 10000,
        message: "the message box",
      });
      // Return chooses 退出, as a student's key press in the box would.
      await run("xdotool", ["windowactivate", "--sync", box]);
      await run("xdotool", ["key", "Return"]);
      const result = await Promise.race([app.exited, sleep(10000).then(() => "still running")]);
      assert.deepEqual(result, { code: 0, signal: null });
    } finally {
      await app.stop();
    }
  });
});
