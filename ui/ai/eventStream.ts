// Reads an OpenAI-compatible server-sent event stream into stream chunks.

import type { AgentToolCall, StreamChunk, TokenUsage } from "./types";

/** Partial tool calls by the index the deltas carry. */
export type ToolCallAccumulator = Map<number, AgentToolCall>;

export interface ParsedEvent {
  text?: string;
  finishReason?: string;
  usage?: TokenUsage;
  /** The message of an error the service sent inside the stream. */
  error?: string;
}

/** An error the service reported inside the stream, in place of a reply. */
export const STREAM_SERVICE_ERROR = "模型服务返回错误：";
/** The body ended before the reply was complete (no finish reason, no [DONE]). */
export const STREAM_CUT_SHORT = "回复不完整：连接在回复结束前断开，已保留收到的内容";

type JsonObject = Record<string, unknown>;

function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function textOf(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function countOf(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** Merges one tool-call delta into the accumulator by its index. */
export function mergeToolCallDelta(accumulator: ToolCallAccumulator, delta: unknown): void {
  if (!isObject(delta)) return;
  const index = typeof delta.index === "number" ? delta.index : 0;
  const fn = isObject(delta.function) ? delta.function : {};
  const id = textOf(delta.id);
  const name = textOf(fn.name);
  const args = textOf(fn.arguments);
  const entry = accumulator.get(index);
  if (!entry) {
    accumulator.set(index, { id, type: "function", function: { name, arguments: args } });
    return;
  }
  if (id) entry.id = id;
  if (name) entry.function.name = name;
  if (args) entry.function.arguments += args;
}

/** The finished calls in index order; a call the server gave no id gets one. */
export function finishToolCalls(accumulator: ToolCallAccumulator): AgentToolCall[] {
  return [...accumulator.entries()]
    .sort(([a], [b]) => a - b)
    .map(([index, call]) => (call.id ? call : { ...call, id: `call_${index}_${Date.now()}` }));
}

// Several services answer a failure inside the stream as {"error": {"message": ...}}
// or {"error": "..."}; the message, or a plain word when there is none.
function serviceError(error: unknown): string {
  const message = isObject(error) ? textOf(error.message) : textOf(error);
  return message.trim() || "未知错误";
}

/**
 * Parses one data payload. Tool-call pieces go into the accumulator; the result
 * holds the text piece and the finish reason (with usage) when there are any,
 * or the error the service sent instead.
 */
export function parseSseChunk(payload: string, accumulator: ToolCallAccumulator): ParsedEvent | undefined {
  let data: unknown;
  try {
    data = JSON.parse(payload);
  } catch {
    return undefined;
  }
  if (isObject(data) && data.error !== undefined && data.error !== null) return { error: serviceError(data.error) };
  if (!isObject(data) || !Array.isArray(data.choices)) return undefined;
  const choice: unknown = data.choices[0];
  if (!isObject(choice)) return undefined;

  const result: ParsedEvent = {};
  // Some servers send the closing choice without a delta.
  const delta = isObject(choice.delta) ? choice.delta : {};
  const content = textOf(delta.content);
  if (content) result.text = content;
  if (Array.isArray(delta.tool_calls)) {
    for (const piece of delta.tool_calls) mergeToolCallDelta(accumulator, piece);
  }
  const finishReason = textOf(choice.finish_reason);
  if (finishReason) {
    result.finishReason = finishReason;
    if (isObject(data.usage)) {
      result.usage = {
        prompt_tokens: countOf(data.usage.prompt_tokens),
        completion_tokens: countOf(data.usage.completion_tokens),
        total_tokens: countOf(data.usage.total_tokens),
      };
    }
  }
  return result.text !== undefined || result.finishReason !== undefined ? result : undefined;
}

/** The message of a thrown value, or "" when it has none. */
export function errorMessage(error: unknown): string {
  return isObject(error) && typeof error.message === "string" ? error.message : "";
}

type LineOutcome = { chunks: StreamChunk[]; closed: boolean };

/**
 * Turns a response body into chunks: text pieces as their lines complete, then
 * the tool calls and one `done`, or one `error`. A read cut short by `signal`
 * ends with a `done` marked `cancelled`, without the half-received tool calls.
 * A body that ends without a finish reason or [DONE] was cut short: it ends
 * with an `error`, so that a partial reply is never taken for a whole one.
 */
export async function* readEventStream(
  body: ReadableStream<Uint8Array>,
  signal: AbortSignal,
): AsyncGenerator<StreamChunk, void, undefined> {
  const reader = body.getReader();
  const decoder = new TextDecoder("utf-8");
  const accumulator: ToolCallAccumulator = new Map();
  let buffer = "";

  const close = (extra: Omit<Extract<StreamChunk, { type: "done" }>, "type"> = {}): StreamChunk[] => [
    ...finishToolCalls(accumulator).map((toolCall): StreamChunk => ({ type: "tool_call", toolCall })),
    { type: "done", ...extra },
  ];

  const readLine = (rawLine: string): LineOutcome => {
    const line = rawLine.trim();
    // Comments (":"), event, id and retry lines carry nothing for us.
    if (!line.startsWith("data:")) return { chunks: [], closed: false };
    const payload = line.slice("data:".length).trim();
    if (payload === "[DONE]") return { chunks: close(), closed: true };
    const parsed = parseSseChunk(payload, accumulator);
    if (!parsed) return { chunks: [], closed: false };
    if (parsed.error !== undefined) {
      console.error("[openai-provider] LLM request failed in the stream:", parsed.error);
      return { chunks: [{ type: "error", error: `${STREAM_SERVICE_ERROR}${parsed.error}` }], closed: true };
    }
    const chunks: StreamChunk[] = parsed.text ? [{ type: "text", content: parsed.text }] : [];
    if (!parsed.finishReason) return { chunks, closed: false };
    const extra = parsed.usage
      ? { usage: parsed.usage, finish_reason: parsed.finishReason }
      : { finish_reason: parsed.finishReason };
    return { chunks: [...chunks, ...close(extra)], closed: true };
  };

  try {
    for (;;) {
      let block: ReadableStreamReadResult<Uint8Array>;
      try {
        block = await reader.read();
      } catch (error) {
        if (signal.aborted) {
          yield { type: "done", cancelled: true };
        } else {
          yield { type: "error", error: errorMessage(error) || "Stream error" };
        }
        return;
      }
      if (signal.aborted) {
        yield { type: "done", cancelled: true };
        return;
      }
      // At the end of the body the decoder gives up what it still holds, and an
      // unterminated last line is read like any other.
      const text = block.done ? decoder.decode() : decoder.decode(block.value, { stream: true });
      const lines = (buffer + text).split("\n");
      buffer = block.done ? "" : (lines.pop() ?? "");
      for (const line of lines) {
        const outcome = readLine(line);
        yield* outcome.chunks;
        if (outcome.closed) return;
      }
      if (block.done) {
        yield { type: "error", error: STREAM_CUT_SHORT };
        return;
      }
    }
  } finally {
    reader.cancel().catch(() => undefined);
  }
}
