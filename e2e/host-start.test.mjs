// The run routine's failure row: when the application cannot run, one "[lib] "
// line on standard error, the reason in a message box when there is a display,
// and a non-zero exit status.
import assert from "node:assert/strict";
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { closeWindow, findWindow, ownLines, sleep, startProgram, startSession } from "./harness.mjs";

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

test("without the automation flag the program refuses to be driven", { timeout: 30000 }, async () => {
  // The same start with the flag is the session every other test uses.
  await assert.rejects(startSession({ args: [], sessionTimeout: 8000 }), /Failed to match capabilities|no session within/);
});
