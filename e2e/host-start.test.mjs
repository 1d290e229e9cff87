// The run routine's failure row: when the application cannot run, one "[lib] "
// line on standard error, the reason in a message box when there is a display,
// and a non-zero exit status.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join } from "node:path";
import { test } from "node:test";
import { closeWindow, findWindow, ownLines, privateHome, program, sleep, startProgram, startSession } from "./harness.mjs";

test("a failure to run the application prints one [lib] line and exits with 1", { timeout: 20000 }, async () => {
  const app = await startProgram({ env: { DISPLAY: "", WAYLAND_DISPLAY: "" } });
  try {
    const result = await Promise.race([app.exited, sleep(10000).then(() => "still running")]);
    assert.deepEqual(result, { code: 1, signal: null });
    assert.deepEqual(ownLines(app.stderr()), ["[lib] error while running application: cannot open a display"]);
  } finally {
    await app.stop();
  }
});

test("a data folder that cannot be made is shown in a message box and the exit status is 1", { timeout: 30000 }, async () => {
  // Root may write into any folder, so the folder is blocked by a file of its name.
  const blocked = join(process.env.TMPDIR ?? "/tmp", `quenlow-blocked-${process.pid}`);
  writeFileSync(blocked, "not a folder");
  const app = await startProgram({ env: { XDG_DATA_HOME: blocked } });
  try {
    const box = await findWindow(app.pid, { timeout: 15000 });
    await closeWindow(box);
    const result = await Promise.race([app.exited, sleep(10000).then(() => "still running")]);
    assert.deepEqual(result, { code: 1, signal: null });
    const lines = ownLines(app.stderr());
    assert.equal(lines.length, 1, lines.join("\n"));
    assert.match(lines[0], /^\[lib\] error while running application: cannot create folder .*quenlow-blocked/);
  } finally {
    await app.stop();
    rmSync(blocked, { force: true });
  }
});

// Asks WebKitWebDriver for a session with `binary` started without the
// automation flag; answers the session's error and whether the program got
// as far as building its web view and tray in the private home.
async function sessionWithoutTheFlag(binary) {
  const home = privateHome();
  try {
    // The session's own clean-up must leave the home for the check below.
    const error = await startSession({ args: [], sessionTimeout: 8000, binary, home: { ...home, remove() {} } }).then(
      async (session) => {
        await session.stop();
        return null;
      },
      (refusal) => refusal,
    );
    const folders = ["data/com.quenlow.app/webview", "cache/com.quenlow.app/tray"];
    return { error, ran: folders.every((folder) => existsSync(join(home.root, folder))) };
  } finally {
    home.remove();
  }
}

test("without the automation flag the program runs and refuses to be driven", { timeout: 60000 }, async () => {
  // The same start with the flag is the session every other test uses.
  const { error, ran } = await sessionWithoutTheFlag(program);
  assert.ok(error, "the program accepted a session without the flag");
  assert.equal(error.name, "SessionNotCreatedError", String(error));
  assert.match(error.message, /^Failed to match capabilities/);
  assert.equal(ran, true, "the program did not get as far as its web view and tray");

  // A stand-in that only sleeps must not pass the same check.
  const standIn = join(mkdtempSync(join(tmpdir(), "quenlow-sleeper-")), basename(program));
  writeFileSync(standIn, "#!/bin/sh\nexec sleep 60\n", { mode: 0o755 });
  try {
    const sleeping = await sessionWithoutTheFlag(standIn);
    assert.notEqual(sleeping.error?.name, "SessionNotCreatedError", String(sleeping.error));
    assert.equal(sleeping.ran, false);
  } finally {
    rmSync(dirname(standIn), { recursive: true, force: true });
  }
});
