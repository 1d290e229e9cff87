// Start-up benchmark (not a test): time from process start to the page's
// first render, and resident memory (the program and its web-engine helper
// processes) shortly after, for Quenlow and for a bare WebKitGTK window that
// shows the same page. Run with `make bench` (under scripts/with-display).
//
// Both start as a user's later starts do: each keeps one home of its own for
// all its rounds, filled by two untimed starts first. Under Xvfb the
// engine draws through Mesa's software renderer, which compiles its shaders
// on the page's process's main thread; in a fresh home that costs seconds of
// CPU and grows with the machine's load, and would be all the benchmark
// measured. Both show the home screen: the bare window's page finds no
// bridge and so never reads settings, and the program's home holds a model,
// so it does not open the onboarding either.
import { execFile } from "node:child_process";
import { loadavg } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { privateHome, repo, sqlite } from "../e2e/harness.mjs";

const run = promisify(execFile);
const probe = join(repo, "build/tools/bench/first_render_probe");
const rounds = Number(process.env.BENCH_ROUNDS || 7);
const settleMs = 2000;

function home() {
  const { env, remove } = privateHome();
  // The shader cache is part of a later start.
  delete env.MESA_SHADER_CACHE_DISABLE;
  return { env: { ...process.env, ...env }, remove };
}

async function once({ command, home }) {
  const { stdout } = await run(probe, [String(settleMs), ...command], { env: home.env, timeout: 60000 });
  return JSON.parse(stdout);
}

// A model configured, as the program's first start leaves it once the user
// has added one.
function addModel(env) {
  return sqlite(
    join(env.XDG_DATA_HOME, "com.quenlow.app", "quenlow.db"),
    "INSERT INTO models (id, name, model_name, base_url) VALUES ('bench', 'bench', 'bench', 'http://127.0.0.1:9');" +
      "INSERT INTO settings (key, value) VALUES ('activeModelId', 'bench');",
  );
}

const programs = {
  quenlow: { command: [join(repo, "build/quenlow")], home: home(), prepare: addModel },
  bare: { command: [join(repo, "build/tools/bench/bare_webview"), join(repo, "dist")], home: home() },
};

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const load = () => loadavg()[0].toFixed(1);
const results = { quenlow: [], bare: [] };
const loads = [load()];
try {
  for (const program of Object.values(programs)) {
    await once(program);
    await program.prepare?.(program.home.env);
    // The home screen's shaders: the program's first start showed the onboarding.
    await once(program);
  }
  // Alternate the two so that a slow moment of the machine hits both alike.
  for (let round = 0; round < rounds; round++) {
    for (const name of Object.keys(programs)) results[name].push(await once(programs[name]));
  }
  loads.push(load());
} finally {
  for (const { home } of Object.values(programs)) home.remove();
}

const summary = {};
for (const [name, list] of Object.entries(results)) {
  summary[name] = {
    first_render_ms: median(list.map((r) => r.first_render_ms)),
    rss_mib: median(list.map((r) => r.rss_kib)) / 1024,
    all_ms: list.map((r) => r.first_render_ms).join(" "),
  };
}
console.log(`start-up benchmark, later starts, median of ${rounds} runs each (load ${loads.join(" → ")})`);
for (const [name, { first_render_ms, rss_mib, all_ms }] of Object.entries(summary)) {
  console.log(
    `  ${name.padEnd(8)} first render ${String(first_render_ms).padStart(5)} ms   resident ${rss_mib.toFixed(1).padStart(7)} MiB   (runs: ${all_ms} ms)`,
  );
}
console.log(`  ratio    first render ${(summary.quenlow.first_render_ms / summary.bare.first_render_ms).toFixed(2)}x   resident ${(summary.quenlow.rss_mib / summary.bare.rss_mib).toFixed(2)}x   (quenlow / bare WebKitGTK)`);
