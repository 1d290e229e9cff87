import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { fileURLToPath } from "node:url";

const page = (path: string) => fileURLToPath(new URL(path, import.meta.url));

// The page is built into dist/, which the host embeds as the program's asset
// table; vite.testing.config.ts builds the test pages apart.
export default defineConfig({
  root: "ui",
  publicDir: "public",
  plugins: [react(), tailwindcss()],
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
    // One style sheet for the whole page, also for styles of screens loaded later.
    cssCodeSplit: false,
    rollupOptions: { input: { main: page("ui/index.html") } },
  },
  server: { port: 1420, strictPort: true },
  test: {
    root: ".",
    include: ["ui/**/*.test.ts", "ui/**/*.test.tsx", "tools/eslint/*.test.js"],
    environment: "node",
    testTimeout: 20000,
    setupFiles: ["ui/testing/waitTimeout.ts"],
  },
});
