// Download throughput of a large body over loopback: through the host's http
// client behind the headless bridge server (build/quenlow-bridge), read chunk
// by chunk with plugin:http|fetch_read_body as the page does, beside the curl
// program's own throughput on the same URL. Prints both and their ratio.
// Usage: node bench/http_throughput.mjs [megabytes=200] [runs=3]
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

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
  env: { ...process.env, QUENLOW_FIXTURE_LIFETIME_MS: "600000" },
});
const { port } = JSON.parse(await lines(server)());
const url = `https://127.0.0.1:${port}/large?size=${size}`;

const bridge = spawn(join(root, "build/quenlow-bridge"), ["--home", join(work, "home")], {
  stdio: ["pipe", "pipe", "inherit"],
  env: { ...process.env, SSL_CERT_FILE: caFile },
});
const nextLine = lines(bridge);
let id = 0;
async function call(cmd, args) {
  bridge.stdin.write(JSON.stringify({ id: ++id, cmd, args }) + "\n");
  const reply = JSON.parse(await nextLine());
  if (!reply.ok) throw new Error(reply.error);
  return reply.value;
}

async function throughBridge() {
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

function throughCurl() {
  const speed = execFileSync("curl", ["-s", "-o", "/dev/null", "--cacert", caFile, "-w", "%{speed_download}", url]);
  return Number(speed.toString());
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const bridgeSpeeds = [];
const curlSpeeds = [];
for (let i = 0; i < runs; i++) {
  bridgeSpeeds.push(await throughBridge());
  curlSpeeds.push(throughCurl());
}
const mb = (speed) => (speed / 1e6).toFixed(1);
console.log(`body ${megabytes} MB over loopback TLS, ${runs} runs, medians:`);
console.log(`  through the bridge (headless server, fetch_read_body): ${mb(median(bridgeSpeeds))} MB/s  [${bridgeSpeeds.map(mb).join(", ")}]`);
console.log(`  curl program:                                          ${mb(median(curlSpeeds))} MB/s  [${curlSpeeds.map(mb).join(", ")}]`);
console.log(`  ratio bridge / curl: ${(median(bridgeSpeeds) / median(curlSpeeds)).toFixed(3)}`);

bridge.stdin.end();
server.stdin.end();
rmSync(work, { recursive: true, force: true });
