// The streaming chat-completions client. Every provider kind speaks this one
// OpenAI-compatible protocol.

import { apiKeyProblem, chatCompletionsUrl, validateBaseUrl } from "./endpoint";
import { idleText, readEventStream } from "./eventStream";
import { detectProviderKind } from "./providerKind";
import { serverMessage, statusErrorText } from "./serverReply";
import type {
  AgentMessage,
  ChatProvider,
  FetchLike,
  ProviderConfig,
  StreamChunk,
  StreamOptions,
  WireMessage,
} from "./types";

/**
 * The messages as they go on the wire. An entry without content is sent only
 * when it carries tool calls or is a tool result; an empty assistant turn (left
 * by a failed reply) is dropped.
 */
export function toWireMessages(messages: readonly AgentMessage[]): WireMessage[] {
  return messages
    .filter((m) => m.content !== "" || (m.toolCalls?.length ?? 0) > 0 || m.role === "tool")
    .map((m) => {
      const wire: WireMessage = { role: m.role, content: m.content };
      if (m.toolCalls && m.toolCalls.length > 0) wire.tool_calls = m.toolCalls;
      if (m.toolCallId !== undefined) wire.tool_call_id = m.toolCallId;
      if (m.name !== undefined) wire.name = m.name;
      return wire;
    });
}

/** The request body, members in the order servers and tests expect. */
export function buildRequestBody(model: string, options: StreamOptions): Record<string, unknown> {
  const body: Record<string, unknown> = { model, messages: toWireMessages(options.messages) };
  if (options.max_tokens !== undefined) body.max_tokens = options.max_tokens;
  if (options.temperature !== undefined) body.temperature = options.temperature;
  if (options.top_p !== undefined) body.top_p = options.top_p;
  body.stream = true;
  if (options.response_format !== undefined) body.response_format = options.response_format;
  if (options.tools && options.tools.length > 0) {
    body.tools = options.tools;
    body.tool_choice = options.tool_choice ?? "auto";
  }
  if (options.stop !== undefined) body.stop = options.stop;
  return body;
}

export { statusErrorText };

/**
 * How long a stream may go without a byte (before its response as while its
 * body is read) before it is given up, for providers whose configuration
 * sets none. Tests shorten it.
 */
export const streamTimeouts = { idleMs: 60_000 };

const ERROR_BODY_LIMIT = 64 * 1024;

// The reason a service gave with an unsuccessful status; a body that does not
// arrive in time, or cannot be read, gives none.
async function reasonOf(response: Response, idleMs: number): Promise<string> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<string>((resolve) => {
    timer = setTimeout(() => resolve(""), idleMs);
  });
  try {
    const body = await Promise.race([response.text().catch(() => ""), late]);
    return serverMessage(body.slice(0, ERROR_BODY_LIMIT));
  } finally {
    clearTimeout(timer);
    response.body?.cancel().catch(() => undefined);
  }
}

const pageFetch: FetchLike = (input, init) => globalThis.fetch(input, init);

/**
 * Makes the client for one model configuration. Refuses a base URL that may
 * not carry the key, and a key that cannot go into a request header, before
 * anything is sent.
 */
export function createOpenAIProvider(config: ProviderConfig): ChatProvider {
  validateBaseUrl(config.baseUrl);
  const keyProblem = apiKeyProblem(config.apiKey);
  if (keyProblem) throw new Error(keyProblem);
  const kind = detectProviderKind(config.baseUrl);
  const endpoint = chatCompletionsUrl(config.baseUrl);
  const { apiKey } = config;
  const transport = config.fetch ?? pageFetch;

  async function* stream(signal: AbortSignal, options: StreamOptions): AsyncGenerator<StreamChunk, void, undefined> {
    const idleMs = config.idleTimeoutMs ?? streamTimeouts.idleMs;
    // The request follows the caller's signal, and is also given up when its
    // response does not begin in time.
    const request = new AbortController();
    const forward = () => request.abort(signal.reason);
    if (signal.aborted) forward();
    else signal.addEventListener("abort", forward, { once: true });
    let idle = false;
    const timer = setTimeout(() => {
      idle = true;
      request.abort();
    }, idleMs);
    try {
      let response: Response;
      try {
        response = await transport(endpoint, {
          method: "POST",
          headers: { "Content-Type": "application/json", Authorization: `Bearer ${apiKey}` },
          body: JSON.stringify(buildRequestBody(options.model ?? config.model, options)),
          signal: request.signal,
        });
      } catch (error) {
        // A failure before the response (no connection, a cancel) is raised as
        // the transport reported it; a response that never began is said so.
        if (!idle || signal.aborted) throw error;
        console.error("[openai-provider] LLM request got no response within", idleMs, "ms");
        yield { type: "error", error: idleText(idleMs) };
        return;
      } finally {
        clearTimeout(timer);
      }
      if (!response.ok) {
        console.error("[openai-provider] LLM request failed", response.status);
        yield { type: "error", error: statusErrorText(response.status, await reasonOf(response, idleMs)) };
        return;
      }
      if (!response.body) {
        yield { type: "error", error: "No response body" };
        return;
      }
      yield* readEventStream(response.body, signal, { idleMs });
    } finally {
      signal.removeEventListener("abort", forward);
    }
  }

  return { kind, stream };
}
