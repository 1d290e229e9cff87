// Throughput of the event-stream reader on a long reply, beside JSON.parse of
// the same deltas alone (the floor any reader pays).
// Run: npx vitest bench --run bench/ai/

import { bench, describe } from "vitest";
import { finishChunk, renderEventStream, textChunk } from "../../tests/fixtures/ai-server/server.mjs";
import { readEventStream } from "../../ui/ai/eventStream";

const PIECES = Array.from({ length: 4000 }, (_, i) => (i % 3 === 0 ? `第${i}段：牛顿第二定律 F=ma，` : ` step ${i} of the proof; `));
const CHARACTERS = PIECES.join("").length;
const BODY = renderEventStream({ events: [...PIECES.map(textChunk), finishChunk("stop")] });
const PAYLOADS = BODY.toString("utf8")
  .split("\n")
  .filter((line) => line.startsWith("data: "))
  .map((line) => line.slice(6));
const BLOCK_BYTES = 1400;

function body(): ReadableStream<Uint8Array> {
  let at = 0;
  return new ReadableStream({
    pull(controller) {
      if (at >= BODY.length) return controller.close();
      controller.enqueue(BODY.subarray(at, at + BLOCK_BYTES));
      at += BLOCK_BYTES;
    },
  });
}

console.log(`reply: ${CHARACTERS} characters in ${PIECES.length} deltas, ${BODY.length} bytes in ${BLOCK_BYTES}-byte blocks`);

describe(`one reply of ${CHARACTERS} characters`, () => {
  bench("readEventStream (decode, split, parse, merge)", async () => {
    let characters = 0;
    for await (const chunk of readEventStream(body(), new AbortController().signal)) {
      if (chunk.type === "text") characters += chunk.content.length;
    }
    if (characters !== CHARACTERS) throw new Error(`reader lost text: ${characters} of ${CHARACTERS}`);
  });

  bench("JSON.parse of the deltas alone", () => {
    let characters = 0;
    for (const payload of PAYLOADS) {
      if (payload === "[DONE]") continue;
      const content: unknown = (JSON.parse(payload) as { choices: Array<{ delta?: { content?: unknown } }> }).choices[0]?.delta?.content;
      if (typeof content === "string") characters += content.length;
    }
    if (characters !== CHARACTERS) throw new Error(`baseline lost text: ${characters} of ${CHARACTERS}`);
  });
});
