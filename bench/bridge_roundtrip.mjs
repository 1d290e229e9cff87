// Times sequential bridge round trips from the page in the real program (a
// granted no-op command, `plugin:app|version`: the relay, the JSON text both
// ways, the permission gate, the router, the reply) beside the web engine's
// floor, a bare WebKitGTK host that answers the same script message with
// reply directly. Prints microseconds per call and the ratio.
// Run after `make build`: scripts/with-display node bench/bridge_roundtrip.mjs
import { bestOf, startPair } from "./floor.mjs";

const CALLS = 3000;
const ROUNDS = 5;

const { floor, program, stop } = await startPair();
try {
  await program.roundTrip(300);
  await floor.roundTrip(300);
  const best = await bestOf(ROUNDS, {
    program: () => program.roundTrip(CALLS),
    floor: () => floor.roundTrip(CALLS),
  });
  console.log(`bridge round trip, ${CALLS} sequential calls, best of ${ROUNDS} alternating rounds:`);
  console.log(`  plugin:app|version (program)        ${best.program.toFixed(1)} µs a call`);
  console.log(`  bare script message with reply      ${best.floor.toFixed(1)} µs a call`);
  console.log(`  ratio program / floor               ${(best.program / best.floor).toFixed(2)}`);
} finally {
  await stop();
}
