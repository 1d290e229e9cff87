// Replies for the scripted model server, shaped for the chat's tests.
import { finishChunk, renderEventStream, textChunk } from "../../../tests/fixtures/ai-server/server.mjs";
import type { StreamReply } from "../../../tests/fixtures/ai-server/server.mjs";

/** A reply streamed as the given pieces, each piece a write of its own `gapMs` apart. */
export function pacedReply(pieces: readonly string[], gapMs: number): StreamReply & { events: Record<string, unknown>[] } {
  const events = [...pieces.map(textChunk), finishChunk("stop")];
  const split: number[] = [];
  let at = 0;
  for (const event of events) {
    at += renderEventStream({ events: [event], done: false }).length;
    split.push(at);
  }
  return { events, split, gapMs };
}
