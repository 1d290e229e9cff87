// A few pixel probes of the general diagram kinds as the real web view paints
// them: the layout computed in the page lands where the recording tests say.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { appUrl, screenshot, startSession, testingProgram, waitFor } from "./harness.mjs";

const testPage = `${appUrl}/draw/engine/testing/canvas.html`;

describe("general diagram kinds in the real web view", { timeout: 120000 }, () => {
  let app;

  before(async () => {
    app = await startSession({ binary: testingProgram });
    await app.driver.get(testPage);
    await waitFor(() => app.driver.executeScript("return !!window.diagramCanvasTest && !!document.querySelector('canvas')"), {
      timeout: 30000,
      message: "the canvas test page",
    });
  });
  after(() => app?.stop());


  /** Mounts a diagram and answers the RGB of each probe, in CSS pixels, once the canvas has painted. */
  async function probe(diagram, points) {
    // Every mount makes a new canvas: mark the old one so that it is never probed.
    await app.script("document.querySelector('canvas')?.setAttribute('data-stale', ''); window.diagramCanvasTest.mount(arguments[0])", {
      dpr: 1,
      width: 600,
      height: 400,
      ...diagram,
    });
    let colours;
    await waitFor(
      async () => {
        colours = await app.script(
          `const canvas = document.querySelector('canvas:not([data-stale])');
           if (!canvas) return [[0, 0, 0], [0, 0, 0]];
           const scale = canvas.width / canvas.getBoundingClientRect().width;
           const ctx = canvas.getContext('2d');
           return arguments[0].map(([x, y]) => Array.from(ctx.getImageData(Math.round(x * scale), Math.round(y * scale), 1, 1).data.slice(0, 3)));`,
          points,
        );
        return colours.some(([r, g, b]) => r !== colours[0][0] || g !== colours[0][1] || b !== colours[0][2]);
      },
      { message: "the diagram to paint" },
    );
    return colours;
  }

  test("a vertical flowchart paints its three boxes on the centre line, 110 px apart", async () => {
    const colours = await probe(
      {
        kind: "diagram:flowchart",
        config: {
          nodes: [
            { id: "s", text: "开始", type: "start" },
            { id: "p", text: "处理", type: "process" },
            { id: "e", text: "结束", type: "end" },
          ],
          edges: [
            { from: "s", to: "p" },
            { from: "p", to: "e" },
          ],
        },
      },
      // Inside each box, clear of its text, and in the empty margin.
      [
        [250, 90],
        [250, 200],
        [250, 310],
        [100, 200],
      ],
    );
    await screenshot(app.driver, "general-flowchart");
    assert.deepEqual(colours.slice(0, 3), [
      [0x22, 0xc5, 0x5e],
      [0x3b, 0x82, 0xf6],
      [0xef, 0x44, 0x44],
    ]);
    assert.notDeepEqual(colours[3], colours[1]);
  });

  test("a two-set Venn diagram blends both translucent fills where the circles overlap", async () => {
    const colours = await probe(
      { kind: "diagram:venn", config: { showIntersection: false, sets: [{ label: "A" }, { label: "B" }] } },
      // R = 200 - 70 = 130: centres at 300 ∓ 78; probe each lone region and the overlap.
      [
        [160, 260],
        [440, 260],
        [300, 260],
      ],
    );
    await screenshot(app.driver, "general-venn");
    const [left, right, both] = colours;
    assert.ok(left[0] > left[2], `the first set's region is red: ${left}`);
    assert.ok(right[2] > right[0], `the second set's region is blue: ${right}`);
    assert.ok(both[0] < left[0] && both[2] < right[2], `the overlap is darker than either alone: ${both}`);
  });
});
