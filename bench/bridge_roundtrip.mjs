// Times sequential bridge round trips from the page in the real program (a
// granted no-op command, `plugin:app|version`: the page's bridge script, the
// JSON text both ways, the permission gate, the router, the reply) beside the
// web engine's floors, a bare WebKitGTK host that answers the same text at
// once: as a script message with reply, on a blank page and on the
// application's page, and as a message from its page's process extension
// (the program's own way), on a blank page. Prints microseconds per call and
// the ratios; the cheapest floor is the one to hold the program to.
// Run after `make build`: scripts/with-display node bench/bridge_roundtrip.mjs
import { bestOf, startPair } from "./floor.mjs";

const CALLS = 3000;
const ROUNDS = 5;

const { floor, appFloor, program, stop } = await startPair();
try {
  for (const one of [floor, appFloor, program]) await one.roundTrip(300);
  await floor.extensionRoundTrip(300);
  const best = await bestOf(ROUNDS, {
    program: () => program.roundTrip(CALLS),
    floor: () => floor.roundTrip(CALLS),
    appFloor: () => appFloor.roundTrip(CALLS),
    extensionFloor: () => floor.extensionRoundTrip(CALLS),
  });
  const us = (value) => `${value.toFixed(1)} µs a call`;
  console.log(`bridge round trip, ${CALLS} sequential calls, best of ${ROUNDS} alternating rounds:`);
  console.log(`  plugin:app|version (program)                      ${us(best.program)}`);
  console.log(`  floor: bare script message with reply, blank page ${us(best.floor)}, ratio ${(best.program / best.floor).toFixed(2)}`);
  console.log(`  floor: the same on the application's page         ${us(best.appFloor)}, ratio ${(best.program / best.appFloor).toFixed(2)}`);
  console.log(`  floor: bare process extension message, blank page ${us(best.extensionFloor)}, ratio ${(best.program / best.extensionFloor).toFixed(2)}`);
} finally {
  await stop();
}
