// Reads an OpenAI-compatible server-sent event stream into stream chunks.

import { errorText } from "../bridge/errorText";
import { contentText, HTML_REPLY, isObject, looksLikeHtml, readWholeAnswer, textOf } from "./serverReply";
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
/** Begins the sentence of a stream given up because nothing arrived for too long. */
export const STREAM_IDLE = "模型长时间没有响应";

/** The sentence of a stream given up after `ms` without a byte. */
export function idleText(ms: number): string {
  return `${STREAM_IDLE}（${Math.ceil(ms / 1000)} 秒内没有收到任何内容），已停止等待，收到的内容已保留`;
}

function countOf(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

// A delta without an index belongs to the call its id names; a new id opens a
// new call (services that send no index still give each call its own id),
// and a delta with neither continues the call seen last.
function indexOf(accumulator: ToolCallAccumulator, delta: Record<string, unknown>, id: string): number {
  if (typeof delta.index === "number") return delta.index;
  const indexes = [...accumulator.keys()];
  if (indexes.length === 0) return 0;
  if (!id) return indexes.at(-1)!;
  const named = [...accumulator.entries()].find(([, call]) => call.id === id);
  if (named) return named[0];
  const last = accumulator.get(indexes.at(-1)!)!;
  return last.id === "" ? indexes.at(-1)! : Math.max(...indexes) + 1;
}

/** Merges one tool-call delta into the accumulator by its index. */
export function mergeToolCallDelta(accumulator: ToolCallAccumulator, delta: unknown): void {
  if (!isObject(delta)) return;
  const id = textOf(delta.id);
  const index = indexOf(accumulator, delta, id);
  const fn = isObject(delta.function) ? delta.function : {};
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

/** The chunks of a complete answer the service sent as one JSON document. */
function wholeAnswerChunks(body: string): StreamChunk[] | undefined {
  const answer = readWholeAnswer(body);
  if (!answer) return undefined;
  if ("error" in answer) return [{ type: "error", error: `${STREAM_SERVICE_ERROR}${answer.error}` }];
  return [
    ...(answer.text ? [{ type: "text", content: answer.text } as const] : []),
    ...answer.toolCalls.map((toolCall): StreamChunk => ({ type: "tool_call", toolCall })),
    { type: "done", ...(answer.finishReason ? { finish_reason: answer.finishReason } : {}) },
  ];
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
  const content = contentText(delta.content);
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

type LineOutcome = { chunks: StreamChunk[]; closed: boolean };

/** The longest body kept whole while it may still turn out to be one JSON answer or a web page. */
const WHOLE_BODY_LIMIT = 1 << 20;

type BlockOutcome = ReadableStreamReadResult<Uint8Array> | { idle: true };

/** The next block, or `idle` when none arrives within `idleMs`. */
async function nextBlock(reader: ReadableStreamDefaultReader<Uint8Array>, idleMs: number): Promise<BlockOutcome> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const idle = new Promise<{ idle: true }>((resolve) => {
    timer = setTimeout(() => resolve({ idle: true }), idleMs);
  });
  try {
    return await Promise.race([reader.read(), idle]);
  } finally {
    clearTimeout(timer);
  }
}

export interface ReadOptions {
  /** Give the stream up when no byte arrives for this long. */
  idleMs: number;
}

/**
 * Turns a response body into chunks: text pieces as their lines complete, then
 * the tool calls and one `done`, or one `error`. A read cut short by `signal`
 * ends with a `done` marked `cancelled`, without the half-received tool calls.
 * A body that ends without a finish reason or [DONE] was cut short: it ends
 * with an `error`, so that a partial reply is never taken for a whole one,
 * unless it held no data line at all and is one complete JSON answer (a
 * service that does not stream) or a web page. A body that sends nothing for
 * `idleMs` ends with the idle sentence after what had arrived.
 */
export async function* readEventStream(
  body: ReadableStream<Uint8Array>,
  signal: AbortSignal,
  { idleMs }: ReadOptions,
): AsyncGenerator<StreamChunk, void, undefined> {
  const reader = body.getReader();
  const decoder = new TextDecoder("utf-8");
  const accumulator: ToolCallAccumulator = new Map();
  let buffer = "";
  let sawData = false;
  let whole = "";

  const close = (extra: Omit<Extract<StreamChunk, { type: "done" }>, "type"> = {}): StreamChunk[] => [
    ...finishToolCalls(accumulator).map((toolCall): StreamChunk => ({ type: "tool_call", toolCall })),
    { type: "done", ...extra },
  ];

  const readLine = (rawLine: string): LineOutcome => {
    const line = rawLine.trim();
    // Comments (":"), event, id and retry lines carry nothing for us.
    if (!line.startsWith("data:")) return { chunks: [], closed: false };
    sawData = true;
    whole = "";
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

  // What a body without a single data line was, once it has ended.
  const endOfBody = (): StreamChunk[] => {
    if (!sawData) {
      const answer = wholeAnswerChunks(whole);
      if (answer) return answer;
      if (looksLikeHtml(whole)) {
        console.error("[openai-provider] LLM request answered with a web page");
        return [{ type: "error", error: HTML_REPLY }];
      }
    }
    return [{ type: "error", error: STREAM_CUT_SHORT }];
  };

  try {
    for (;;) {
      let block: BlockOutcome;
      try {
        block = await nextBlock(reader, idleMs);
      } catch (error) {
        if (signal.aborted) {
          yield { type: "done", cancelled: true };
        } else {
          yield { type: "error", error: errorText(error, { textOnly: true }) || "Stream error" };
        }
        return;
      }
      if (signal.aborted) {
        yield { type: "done", cancelled: true };
        return;
      }
      if ("idle" in block) {
        console.error("[openai-provider] LLM stream idle, given up after", idleMs, "ms");
        yield { type: "error", error: idleText(idleMs) };
        return;
      }
      // At the end of the body the decoder gives up what it still holds, and an
      // unterminated last line is read like any other.
      const text = block.done ? decoder.decode() : decoder.decode(block.value, { stream: true });
      if (!sawData && whole.length < WHOLE_BODY_LIMIT) whole += text;
      const lines = (buffer + text).split("\n");
      buffer = block.done ? "" : (lines.pop() ?? "");
      for (const line of lines) {
        const outcome = readLine(line);
        yield* outcome.chunks;
        if (outcome.closed) return;
      }
      if (block.done) {
        yield* endOfBody();
        return;
      }
    }
  } finally {
    reader.cancel().catch(() => undefined);
  }
}
