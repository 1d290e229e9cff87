import { defineConfig } from "vitest/config";
import { fileURLToPath } from "node:url";
import base from "./vite.config.ts";

const page = (path: string) => fileURLToPath(new URL(path, import.meta.url));

// The test pages, built into dist-testing/, which only the test program
// quenlow-testing embeds beside dist/: the diagram canvas, the GeoGebra canvas
// and the full-screen drawing panel, opened by the end-to-end tests and the
// engine benchmark in the real web view, and the stand-in for the GeoGebra
// deploy script under /testing/ (ui/testing-public/).
export default defineConfig({
  ...base,
  publicDir: "testing-public",
  build: {
    ...base.build,
    outDir: "../dist-testing",
    // Apart from the page's own, so that no file of the two folders meets.
    assetsDir: "testing-assets",
    rollupOptions: {
      input: {
        diagramCanvas: page("ui/draw/engine/testing/canvas.html"),
        geogebraCanvas: page("ui/draw/testing/geogebra.html"),
        drawPanel: page("ui/draw/testing/panel.html"),
      },
    },
  },
});
