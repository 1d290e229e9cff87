// A DNA or RNA sequence drawn in the real program's web view, as the
// full-screen panel draws it (1200 × 752 CSS pixels, dpr 2): the time of one
// draw of the helix, the transcription and the translation for sequences of
// 12 to 1,000,000 letters. The drawing shows no more letters than fit, so the
// time should not grow with the length.
// Usage: scripts/with-display node bench/long_sequence.mjs
import { appUrl, startSession, testingProgram, waitFor } from "../e2e/harness.mjs";

const FRAMES = Number(process.env.BENCH_FRAMES || 20);
const LENGTHS = [12, 2000, 20_000, 1_000_000];

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const worst = (values) => Math.max(...values);

const app = await startSession({ binary: testingProgram });
try {
  await app.driver.get(`${appUrl}/draw/engine/testing/canvas.html`);
  await waitFor(() => app.driver.executeScript("return !!window.diagramCanvasTest"), { message: "the canvas test page" });
  await app.driver.manage().setTimeouts({ script: 300000 });
  console.log(`one draw of bio:molecular, 1200 × 752 at dpr 2, median and worst of ${FRAMES} draws:`);
  for (const type of ["dna", "transcription", "translation"]) {
    for (const length of LENGTHS) {
      const times = await app.driver.executeScript(
        "const sequence = 'ATGC'.repeat(Math.ceil(arguments[1] / 4)).slice(0, arguments[1]);" +
          "window.diagramCanvasTest.benchDiagram({ kind: 'bio:molecular', config: { type: arguments[0], sequence } }, 2);" +
          "return window.diagramCanvasTest.benchDiagram({ kind: 'bio:molecular', config: { type: arguments[0], sequence } }, arguments[2]);",
        type,
        length,
        FRAMES,
      );
      console.log(`  ${type.padEnd(13)} ${String(length).padStart(9)} letters  ${median(times).toFixed(2)} ms, worst ${worst(times).toFixed(2)} ms`);
    }
  }
} finally {
  await app.stop();
}
