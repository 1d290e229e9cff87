// Times sequential bridge round trips from the page in the real program: a
// granted no-op command (`plugin:app|version`: JSON conversion, the
// permission gate, the router, the reply) beside the barest round trip the
// transport has, a request it turns down before any conversion or check.
// Prints microseconds per call and the ratio.
// Run after `make build`: scripts/with-display node bench/bridge_roundtrip.mjs
import { startSession } from "../e2e/harness.mjs";

const CALLS = 3000;
const ROUNDS = 3;

const timeScript = `
  const done = arguments[arguments.length - 1];
  const [calls, message] = arguments;
  const bridge = window.webkit.messageHandlers.bridge;
  (async () => {
    const start = performance.now();
    for (let i = 0; i < calls; i++) await bridge.postMessage(message).catch(() => {});
    done((performance.now() - start) * 1000 / calls);
  })();
`;

const granted = { cmd: "plugin:app|version", args: {}, headers: {} };
const bare = { cmd: 0 };

const app = await startSession({ env: { MESA_SHADER_CACHE_DISABLE: "true" } });
try {
  await app.driver.manage().setTimeouts({ script: 120000 });
  const time = (message, calls = CALLS) => app.driver.executeAsyncScript(timeScript, calls, message);
  await time(granted, 300);
  await time(bare, 300);
  const best = { granted: Infinity, bare: Infinity };
  for (let round = 0; round < ROUNDS; round++) {
    best.granted = Math.min(best.granted, await time(granted));
    best.bare = Math.min(best.bare, await time(bare));
  }
  console.log(`bridge round trip, ${CALLS} sequential calls, best of ${ROUNDS}:`);
  console.log(`  plugin:app|version       ${best.granted.toFixed(1)} µs a call`);
  console.log(`  bare script message      ${best.bare.toFixed(1)} µs a call`);
  console.log(`  ratio                    ${(best.granted / best.bare).toFixed(2)}`);
} finally {
  await app.stop();
}
