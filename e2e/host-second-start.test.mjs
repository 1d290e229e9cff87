// A second start of the program hands over to the one that runs: that one's
// window comes to the front and the second process ends with exit code 0, on
// a desktop session bus and without one.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { describe, test } from "node:test";
import { closeWindow, findWindow, isMapped, sleep, startProgram, waitFor, windowProperty } from "./harness.mjs";

const run = promisify(execFile);

async function hiddenOrMinimised(windowId) {
  return !(await isMapped(windowId)) || /_NET_WM_STATE_HIDDEN/.test(await windowProperty(windowId, "_NET_WM_STATE"));
}

// Starts the program again on the first one's data and answers how it ended.
async function startAgain(first, env) {
  const second = await startProgram({ home: first.home, env });
  const result = await Promise.race([second.exited, sleep(15000).then(() => "still running")]);
  await second.stop();
  return { result, stderr: second.stderr() };
}

describe("a second start", { timeout: 180000 }, () => {
  const cases = [
    {
      name: "on the session bus, with the window hidden in the tray",
      env: {},
      trayHost: true,
      putAway: (windowId) => closeWindow(windowId),
    },
    {
      // Without a bus there is no tray either; the window is minimised instead.
      name: "without a session bus, with the window minimised",
      env: { DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent/quenlow-test-bus" },
      trayHost: false,
      putAway: (windowId) => run("xdotool", ["windowminimize", windowId]),
    },
  ];
  for (const { name, env, trayHost, putAway } of cases) {
    test(`${name}, shows the running window and exits 0`, async () => {
      const first = await startProgram({ env, trayHost });
      try {
        const windowId = await findWindow(first.pid);
        await putAway(windowId);
        await waitFor(() => hiddenOrMinimised(windowId), { timeout: 5000, message: "the window to go away" });

        const { result, stderr } = await startAgain(first, env);
        assert.deepEqual(result, { code: 0, signal: null }, stderr);
        assert.match(stderr, /^\[lib\] Quenlow is already running; its window is shown$/m);
        await waitFor(async () => !(await hiddenOrMinimised(windowId)), { timeout: 5000, message: "the running window to come back" });
        assert.equal(first.child.exitCode, null, "the running program must go on");
      } finally {
        await first.stop();
      }
    });
  }
});
