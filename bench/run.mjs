// Start-up benchmark (not a test): time from process start to the page's
// first render, and resident memory (the program and its web-engine helper
// processes) shortly after, for Quenlow and for a bare WebKitGTK window that
// shows the same page. Run with `make bench` (under scripts/with-display).
import { execFile } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";

const run = promisify(execFile);
const repo = join(dirname(fileURLToPath(import.meta.url)), "..");
const probe = join(repo, "build/tools/bench/first_render_probe");
const rounds = Number(process.env.BENCH_ROUNDS || 7);
const settleMs = 2000;

const programs = {
  quenlow: [join(repo, "build/quenlow")],
  bare: [join(repo, "build/tools/bench/bare_webview"), join(repo, "dist")],
};

async function once(command) {
  const home = mkdtempSync(join(tmpdir(), "quenlow-bench-"));
  const env = {
    ...process.env,
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_CACHE_HOME: join(home, "cache"),
    NO_AT_BRIDGE: "1",
  };
  try {
    const { stdout } = await run(probe, [String(settleMs), ...command], { env, timeout: 60000 });
    return JSON.parse(stdout);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const results = { quenlow: [], bare: [] };
// Alternate the two so that a slow moment of the machine hits both alike.
for (let round = 0; round < rounds; round++) {
  for (const name of Object.keys(programs)) results[name].push(await once(programs[name]));
}

const summary = {};
for (const [name, list] of Object.entries(results)) {
  summary[name] = {
    first_render_ms: median(list.map((r) => r.first_render_ms)),
    rss_mib: median(list.map((r) => r.rss_kib)) / 1024,
  };
}
console.log(`start-up benchmark, median of ${rounds} runs each`);
for (const [name, { first_render_ms, rss_mib }] of Object.entries(summary)) {
  console.log(`  ${name.padEnd(8)} first render ${String(first_render_ms).padStart(5)} ms   resident ${rss_mib.toFixed(1).padStart(7)} MiB`);
}
console.log(`  ratio    first render ${(summary.quenlow.first_render_ms / summary.bare.first_render_ms).toFixed(2)}x   resident ${(summary.quenlow.rss_mib / summary.bare.rss_mib).toFixed(2)}x   (quenlow / bare WebKitGTK)`);
