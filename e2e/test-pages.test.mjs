// The test pages are not part of the program: build/quenlow answers their
// paths with its entry document and opens nothing to other origins, while the
// test program build/quenlow-testing serves them, and its stand-in for the
// GeoGebra deploy script to any origin, as the applet's sandboxed frame needs.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { appUrl, program, startSession, testingProgram } from "./harness.mjs";

const testPages = ["/draw/testing/geogebra.html", "/draw/engine/testing/canvas.html", "/draw/testing/panel.html"];
const standIn = "/testing/geogebra/apps/deployggb.js";

// A session of the binary for the tests of a describe block, and what its
// scheme handler answers for a path, read in its page.
function sessionOf(binary) {
  const session = {
    app: null,
    answer: (path) =>
      session.app.driver.executeScript(
        `const response = await fetch(arguments[0]);
         return { status: response.status, anyOrigin: response.headers.get("access-control-allow-origin"), body: await response.text() };`,
        `${appUrl}${path}`,
      ),
  };
  before(async () => {
    session.app = await startSession({ binary });
  });
  after(() => session.app?.stop());
  return session;
}

describe("the program", { timeout: 90000 }, () => {
  const session = sessionOf(program);

  test("answers the paths of the test pages and the GeoGebra stand-in with its entry document, to no other origin", async () => {
    const entry = await session.answer("/index.html");
    assert.equal(entry.anyOrigin, null);
    for (const path of [...testPages, standIn]) {
      const served = await session.answer(path);
      assert.equal(served.status, 200, path);
      assert.equal(served.anyOrigin, null, path);
      assert.equal(served.body, entry.body, path);
    }
  });
});

describe("the test program", { timeout: 90000 }, () => {
  const session = sessionOf(testingProgram);

  test("serves the test pages on the application's origin", async () => {
    for (const path of testPages) {
      const served = await session.answer(path);
      assert.equal(served.status, 200, path);
      assert.equal(served.anyOrigin, null, path);
      assert.match(served.body, /<title>[^<]*test page<\/title>/, path);
    }
  });

  test("serves the GeoGebra stand-in to any origin, and only that", async () => {
    const served = await session.answer(standIn);
    assert.equal(served.anyOrigin, "*");
    assert.match(served.body, /GGBApplet/);
    assert.equal((await session.answer("/index.html")).anyOrigin, null);
  });
});
