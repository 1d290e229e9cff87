// The run routine's failure row: when the application cannot run, one "[lib] "
// line on standard error and exit code 0.
import assert from "node:assert/strict";
import { test } from "node:test";
import { ownLines, sleep, startProgram, startSession } from "./harness.mjs";

test("a failure to run the application prints one [lib] line and exits with 0", { timeout: 20000 }, async () => {
  const app = await startProgram({ env: { DISPLAY: "", WAYLAND_DISPLAY: "" } });
  try {
    const result = await Promise.race([app.exited, sleep(10000).then(() => "still running")]);
    assert.deepEqual(result, { code: 0, signal: null });
    assert.deepEqual(ownLines(app.stderr()), ["[lib] error while running application: cannot open a display"]);
  } finally {
    await app.stop();
  }
});

test("without the automation flag the program refuses to be driven", { timeout: 30000 }, async () => {
  // The same start with the flag is the session every other test uses.
  await assert.rejects(startSession({ args: [], sessionTimeout: 8000 }), /Failed to match capabilities|no session within/);
});
