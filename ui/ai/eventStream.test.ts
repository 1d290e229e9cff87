import { describe, expect, it } from "vitest";
import { parseSseChunk } from "./eventStream";
import type { ToolCallAccumulator } from "./eventStream";

describe("parseSseChunk", () => {
  it.each<[string, string, ReturnType<typeof parseSseChunk>]>([
    ["not JSON", "{oops", undefined],
    ["JSON that is not an object", "[1]", undefined],
    ["no choices", '{"id":"x"}', undefined],
    ["an empty choice list", '{"choices":[]}', undefined],
    ["an empty content", '{"choices":[{"delta":{"content":""}}]}', undefined],
    ["a reasoning piece only", '{"choices":[{"delta":{"reasoning_content":"想"}}]}', undefined],
    ["a text piece", '{"choices":[{"delta":{"content":"好"}}]}', { text: "好" }],
    ["a finish without usage", '{"choices":[{"delta":{},"finish_reason":"stop"}]}', { finishReason: "stop" }],
    ["an empty finish reason", '{"choices":[{"delta":{"content":"a"},"finish_reason":""}]}', { text: "a" }],
    ["a null finish reason", '{"choices":[{"delta":{"content":"a"},"finish_reason":null}]}', { text: "a" }],
    [
      "usage beside a finish, without delta",
      '{"choices":[{"finish_reason":"stop"}],"usage":{"prompt_tokens":3,"total_tokens":"9"}}',
      { finishReason: "stop", usage: { prompt_tokens: 3, completion_tokens: 0, total_tokens: 0 } },
    ],
    ["usage without a finish is not read", '{"choices":[{"delta":{"content":"a"}}],"usage":{"prompt_tokens":3}}', { text: "a" }],
  ])("%s", (_name, payload, expected) => {
    expect(parseSseChunk(payload, new Map())).toEqual(expected);
  });

  it("merges tool-call pieces while returning nothing for them", () => {
    const accumulator: ToolCallAccumulator = new Map();
    const piece = (delta: object) => JSON.stringify({ choices: [{ delta: { tool_calls: [delta] } }] });
    expect(parseSseChunk(piece({ index: 2, id: "c", function: { name: "n", arguments: "{" } }), accumulator)).toBeUndefined();
    parseSseChunk(piece({ index: 2, id: "", function: { name: "", arguments: "}" } }), accumulator);
    parseSseChunk(piece({ index: 2, id: "c2" }), accumulator);
    expect([...accumulator]).toEqual([[2, { id: "c2", type: "function", function: { name: "n", arguments: "{}" } }]]);
  });
});
