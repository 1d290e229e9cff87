// `make run` with nothing changed starts the program at once: a `make build`
// after a finished one neither builds the page again nor relinks a program,
// also when an e2e run has left its screenshots behind.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { repo } from "./harness.mjs";

const run = promisify(execFile);

// A make of its own, not a part of one that may have started this test.
async function makeBuild() {
  const env = { ...process.env };
  for (const name of ["MAKEFLAGS", "MFLAGS", "MAKELEVEL"]) delete env[name];
  const { stdout, stderr } = await run("make", ["build", "JOBS=2"], { cwd: repo, env, maxBuffer: 64 * 1024 * 1024 });
  return stdout + stderr;
}

test("a make build with nothing changed builds and links nothing, also after screenshots were taken", { timeout: 900000 }, async () => {
  // Brings a tree that was not built yet up to date first.
  await makeBuild();
  const screenshots = join(repo, "e2e", "screenshots");
  const probe = join(screenshots, `make-build-probe-${process.pid}.png`);
  mkdirSync(screenshots, { recursive: true });
  writeFileSync(probe, "");
  try {
    const output = await makeBuild();
    const work = output.split("\n").filter((line) => /npx tsc|vite build|Building|Linking|Generating/.test(line));
    assert.deepEqual(work, []);
  } finally {
    rmSync(probe, { force: true });
  }
});
