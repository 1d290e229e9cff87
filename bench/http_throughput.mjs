// Download throughput of a large body over loopback TLS, read chunk by chunk
// with plugin:http|fetch_read_body as the page does: from the page of the
// real program (its web view's bridge transport), and through the headless
// bridge server (build/quenlow-bridge), each beside the curl program's own
// throughput on the same URL in the same run. Prints the medians, the ratios
// and how far the program's resident memory peak rose while reading.
// The web engine's own floor for bytes into a page is measured beside them:
// the same page fetching a body of the same size from a plain-HTTP server on
// loopback (no TLS, no bridge: the engine's network loader alone), with curl
// on that URL too.
// Usage: scripts/with-display node bench/http_throughput.mjs [megabytes=200] [runs=3]
import { execFile, execFileSync, spawn } from "node:child_process";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { startSession } from "../e2e/harness.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const megabytes = Number(process.argv[2] ?? 200);
const runs = Number(process.argv[3] ?? 3);
const size = megabytes * 1_000_000;

function lines(child) {
  const waiting = [];
  createInterface({ input: child.stdout }).on("line", (line) => waiting.shift()?.(line));
  return () => new Promise((resolve) => waiting.push(resolve));
}

const work = mkdtempSync(join(tmpdir(), "quenlow-bench-"));
execFileSync(join(root, "tests/fixtures/make_test_ca.sh"), [work]);
const caFile = join(work, "ca.pem");
const server = spawn("node", [join(root, "tests/fixtures/https_server.mjs"), work], {
  stdio: ["pipe", "pipe", "inherit"],
  env: { ...process.env, QUENLOW_FIXTURE_LIFETIME_MS: "900000" },
});
const { port } = JSON.parse(await lines(server)());
const url = `https://127.0.0.1:${port}/large?size=${size}`;

// The plain-HTTP server for the engine's floor: `size` bytes, readable by
// the program's page (which may fetch from loopback).
const block = Buffer.alloc(1 << 20, 7);
const plain = createServer((request, response) => {
  response.writeHead(200, {
    "Access-Control-Allow-Origin": "quenlow://localhost",
    "Content-Length": String(size),
    "Content-Type": "application/octet-stream",
  });
  let sent = 0;
  const pump = () => {
    while (sent < size) {
      const n = Math.min(block.length, size - sent);
      sent += n;
      if (!response.write(block.subarray(0, n))) return response.once("drain", pump);
    }
    response.end();
  };
  pump();
}).listen(0, "127.0.0.1");
await new Promise((resolve) => plain.once("listening", resolve));
const plainUrl = `http://127.0.0.1:${plain.address().port}/large`;

const bridge = spawn(join(root, "build/quenlow-bridge"), ["--home", join(work, "home")], {
  stdio: ["pipe", "pipe", "inherit"],
  env: { ...process.env, SSL_CERT_FILE: caFile },
});
const nextLine = lines(bridge);
let id = 0;
async function call(cmd, args) {
  bridge.stdin.write(JSON.stringify({ id: ++id, cmd, args }) + "\n");
  const reply = JSON.parse(await nextLine());
  if (!reply.ok) throw new Error(`${reply.error.kind}: ${reply.error.message}`);
  return reply.value;
}

async function throughServer() {
  const started = process.hrtime.bigint();
  const rid = await call("plugin:http|fetch", { clientConfig: { method: "GET", url, headers: [], data: null } });
  const head = await call("plugin:http|fetch_send", { rid });
  let loaded = 0;
  for (;;) {
    const chunk = Buffer.from((await call("plugin:http|fetch_read_body", { rid: head.rid })).$bytes, "base64");
    if (chunk[chunk.length - 1] === 1) break;
    loaded += chunk.length - 1;
  }
  if (loaded !== size) throw new Error(`read ${loaded} of ${size} bytes`);
  return size / (Number(process.hrtime.bigint() - started) / 1e9);
}

// In the page: the same reads, each chunk a Uint8Array that is looked at and
// let go. Answers bytes a second.
const pageScript = `
  const done = arguments[arguments.length - 1];
  const [url, size] = arguments;
  const bridge = window.webkit.messageHandlers.bridge;
  const call = (cmd, args) => bridge.postMessage({ cmd, args, headers: {} });
  (async () => {
    const started = performance.now();
    const rid = await call("plugin:http|fetch", { clientConfig: { method: "GET", url, headers: [], data: null } });
    const head = await call("plugin:http|fetch_send", { rid });
    let loaded = 0;
    for (;;) {
      const chunk = await call("plugin:http|fetch_read_body", { rid: head.rid });
      if (!(chunk instanceof Uint8Array)) throw new Error("a chunk that is not a Uint8Array");
      if (chunk[chunk.length - 1] === 1) break;
      loaded += chunk.length - 1;
    }
    if (loaded !== size) throw new Error("read " + loaded + " of " + size + " bytes");
    return size / ((performance.now() - started) / 1000);
  })().then(done, (error) => done({ error: String(error && error.message || error) }));
`;

// The engine's floor: the page's own fetch, read as a stream.
const engineScript = `
  const done = arguments[arguments.length - 1];
  const [url, size] = arguments;
  (async () => {
    const started = performance.now();
    const reader = (await fetch(url, { cache: "no-store" })).body.getReader();
    let loaded = 0;
    for (let part = await reader.read(); !part.done; part = await reader.read()) loaded += part.value.length;
    if (loaded !== size) throw new Error("read " + loaded + " of " + size + " bytes");
    return size / ((performance.now() - started) / 1000);
  })().then(done, (error) => done({ error: String(error && error.message || error) }));
`;

const peakKib = (pid) => Number(/VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]);

// Asynchronous, since the plain-HTTP server runs in this process.
async function throughCurl(target = url) {
  const { stdout } = await promisify(execFile)("curl", ["-s", "-o", "/dev/null", "--cacert", caFile, "-w", "%{speed_download}", target]);
  return Number(stdout);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const app = await startSession({ env: { SSL_CERT_FILE: caFile, MESA_SHADER_CACHE_DISABLE: "true" } });
const speeds = { program: [], server: [], curl: [], engine: [], plainCurl: [] };
let peakBefore;
let peakAfter;
try {
  await app.driver.manage().setTimeouts({ script: 600000 });
  const inPage = async (script = pageScript, target = url) => {
    const result = await app.driver.executeAsyncScript(script, target, size);
    if (result.error) throw new Error(result.error);
    return result;
  };
  peakBefore = peakKib(app.pid);
  for (let i = 0; i < runs; i++) {
    speeds.program.push(await inPage());
    speeds.server.push(await throughServer());
    speeds.curl.push(await throughCurl());
    speeds.engine.push(await inPage(engineScript, plainUrl));
    speeds.plainCurl.push(await throughCurl(plainUrl));
  }
  peakAfter = peakKib(app.pid);
} finally {
  await app.stop();
  bridge.stdin.end();
  server.stdin.end();
  plain.close();
  rmSync(work, { recursive: true, force: true });
}
const mb = (speed) => (speed / 1e6).toFixed(1);
const line = (name, list) => `${name} ${mb(median(list))} MB/s  [${list.map(mb).join(", ")}]`;
console.log(`body ${megabytes} MB over loopback TLS, ${runs} alternating runs, medians:`);
console.log(`  ${line("the program's page (web view bridge):  ", speeds.program)}`);
console.log(`  ${line("headless bridge server (line protocol):", speeds.server)}`);
console.log(`  ${line("curl program:                          ", speeds.curl)}`);
console.log(`  ${line("engine floor: the page's own fetch, plain HTTP:", speeds.engine)}`);
console.log(`  ${line("curl program, plain HTTP:                      ", speeds.plainCurl)}`);
console.log(`  ratio program / curl: ${(median(speeds.program) / median(speeds.curl)).toFixed(3)}`);
console.log(`  ratio server / curl:  ${(median(speeds.server) / median(speeds.curl)).toFixed(3)}`);
console.log(`  ratio program / engine floor: ${(median(speeds.program) / median(speeds.engine)).toFixed(3)}`);
console.log(`  ratio engine floor / curl (plain HTTP): ${(median(speeds.engine) / median(speeds.plainCurl)).toFixed(3)}`);
console.log(`  program's resident peak rose by ${((peakAfter - peakBefore) / 1024).toFixed(1)} MiB while reading`);
