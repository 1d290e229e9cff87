// The web engine's floors for the bridge benchmarks: the bare WebKitGTK host
// (build/tools/bench/bare_webview) under the same driver as the program,
// answering with no work, gate or router, either a script message with
// reply from its handler or a message its page's process extension sends
// (the way the program's bridge goes). All are timed by the same script in
// their pages.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { repo, startSession } from "../e2e/harness.mjs";

const bareHost = join(repo, "build/tools/bench/bare_webview");
const env = { MESA_SHADER_CACHE_DISABLE: "true" };

// Answers the microseconds a call of `calls` sequential, awaited round trips
// of `message` through window.webkit.messageHandlers[handler].
const roundTripScript = `
  const done = arguments[arguments.length - 1];
  const [handlerName, calls, message] = arguments;
  const handler = window.webkit.messageHandlers[handlerName];
  (async () => {
    const start = performance.now();
    for (let i = 0; i < calls; i++) await handler.postMessage(message);
    done((performance.now() - start) * 1000 / calls);
  })().catch((error) => done({ error: String(error && error.message || error) }));
`;

// The same through the bare host's process extension: the page hands the
// request's text to __bareHost and awaits the answer's text.
const extensionRoundTripScript = `
  const done = arguments[arguments.length - 1];
  const [calls, message] = arguments;
  const host = window.__bareHost;
  const send = () => new Promise((resolve) => host(message, resolve));
  (async () => {
    const start = performance.now();
    for (let i = 0; i < calls; i++) await send();
    done((performance.now() - start) * 1000 / calls);
  })().catch((error) => done({ error: String(error && error.message || error) }));
`;

export const noOp = { cmd: "plugin:app|version", args: {}, headers: {} };

// The program's page hands its transport the request object, as invoke()
// does; the floor's page hands the engine the request's JSON text, the
// cheapest message there is (an object costs the engine more to carry).
async function session(binary, args, handlerName, defaultMessage) {
  const app = await startSession({ binary, args, env });
  await app.driver.manage().setTimeouts({ script: 300000 });
  return {
    app,
    async roundTrip(calls, message = defaultMessage) {
      const result = await app.driver.executeAsyncScript(roundTripScript, handlerName, calls, message);
      if (result.error) throw new Error(result.error);
      return result;
    },
    // The bare host only.
    async extensionRoundTrip(calls, message = defaultMessage) {
      const result = await app.driver.executeAsyncScript(extensionRoundTripScript, calls, message);
      if (result.error) throw new Error(result.error);
      return result;
    },
  };
}

// The program and the floor, both driven; `roundTrip` of each times calls in
// its page.
// Two floors: the bare host showing a page of one element, with nothing of
// its own running beside the timing, and the bare host showing the
// application's page (which finds no bridge there), so that the page's own
// work, rendering included, weighs on both alike.
export async function startPair() {
  const page = mkdtempSync(join(tmpdir(), "quenlow-floor-"));
  writeFileSync(join(page, "index.html"), '<!doctype html><div id="root"><p>floor</p></div>');
  const started = [];
  const stop = async () => {
    await Promise.all(started.map((one) => one.app.stop()));
    rmSync(page, { recursive: true, force: true });
  };
  try {
    const message = JSON.stringify(noOp);
    const floor = await session(bareHost, ["--automation", page], "bare", message);
    started.push(floor);
    const appFloor = await session(bareHost, ["--automation", join(repo, "dist")], "bare", message);
    started.push(appFloor);
    const program = await session(undefined, undefined, "bridge", noOp);
    started.push(program);
    return { floor, appFloor, program, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

// The best of `rounds` alternating runs of each timing, so that a slow moment
// of the machine hits both alike; answers {name: µs a call}.
export async function bestOf(rounds, timings) {
  const best = Object.fromEntries(Object.keys(timings).map((name) => [name, Infinity]));
  for (let round = 0; round < rounds; round++) {
    for (const [name, time] of Object.entries(timings)) best[name] = Math.min(best[name], await time());
  }
  return best;
}
