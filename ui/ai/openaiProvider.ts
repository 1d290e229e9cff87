// The streaming chat-completions client. Every provider kind speaks this one
// OpenAI-compatible protocol.

import { apiKeyProblem, chatCompletionsUrl, validateBaseUrl } from "./endpoint";
import { readEventStream } from "./eventStream";
import { detectProviderKind } from "./providerKind";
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

/** The text shown for an unsuccessful status. */
export function statusErrorText(status: number): string {
  if (status === 401) return "API Key 无效";
  if (status === 403) return "无访问权限";
  if (status === 429) return "请求过于频繁，请稍后重试";
  if (status >= 500) return "服务暂时不可用，请稍后重试";
  return "请求失败";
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
    // A failure before the response (no connection, a cancel) is raised as the
    // transport reported it.
    const response = await transport(endpoint, {
      method: "POST",
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${apiKey}` },
      body: JSON.stringify(buildRequestBody(options.model ?? config.model, options)),
      signal,
    });
    if (!response.ok) {
      console.error("[openai-provider] LLM request failed", response.status);
      response.body?.cancel().catch(() => undefined);
      yield { type: "error", error: statusErrorText(response.status) };
      return;
    }
    if (!response.body) {
      yield { type: "error", error: "No response body" };
      return;
    }
    yield* readEventStream(response.body, signal);
  }

  return { kind, stream };
}
