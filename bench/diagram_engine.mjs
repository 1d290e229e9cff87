// Diagram engine frame time in the real program's web view: the grid, the
// axes and 1,000 runs of marked-up text (symbols, sub- and superscripts) at
// 1200 × 752 CSS pixels and device pixel ratio 2, drawn on the engine's test
// page. Its floor draws the same grid, axes and glyph runs with plain canvas
// calls, the markup already split and substituted.
// Usage: scripts/with-display node bench/diagram_engine.mjs
import { appUrl, startSession, testingProgram, waitFor } from "../e2e/harness.mjs";

const FRAMES = Number(process.env.BENCH_FRAMES || 60);
const ROUNDS = Number(process.env.BENCH_ROUNDS || 5);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const app = await startSession({ binary: testingProgram });
try {
  await app.driver.get(`${appUrl}/draw/engine/testing/canvas.html`);
  await waitFor(() => app.driver.executeScript("return !!window.diagramCanvasTest"), { message: "the canvas test page" });
  await app.driver.manage().setTimeouts({ script: 120000 });
  const engine = [];
  const floor = [];
  // Warm up both, then alternate so that a slow moment of the machine hits both alike.
  await app.driver.executeScript("window.diagramCanvasTest.benchFrames(10, false); window.diagramCanvasTest.benchFrames(10, true)");
  for (let round = 0; round < ROUNDS; round++) {
    engine.push(...(await app.driver.executeScript("return window.diagramCanvasTest.benchFrames(arguments[0], false)", FRAMES)));
    floor.push(...(await app.driver.executeScript("return window.diagramCanvasTest.benchFrames(arguments[0], true)", FRAMES)));
  }
  const e = median(engine);
  const f = median(floor);
  console.log(`diagram engine frame, median of ${engine.length} frames each (1200 × 752, dpr 2, grid + axes + 1,000 text runs)`);
  console.log(`  engine  ${e.toFixed(2)} ms/frame`);
  console.log(`  floor   ${f.toFixed(2)} ms/frame (plain canvas calls, markup pre-split)`);
  console.log(`  ratio   ${(e / f).toFixed(2)}x`);
} finally {
  await app.stop();
}
