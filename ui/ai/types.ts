// Shapes shared by the chat-completions client and the agent loop.

export type AgentRole = "system" | "user" | "assistant" | "tool";

/** A finished tool call in the OpenAI shape; `arguments` holds JSON text. */
export interface AgentToolCall {
  id: string;
  type: "function";
  function: { name: string; arguments: string };
}

/** One conversation entry inside the agent loop. */
export interface AgentMessage {
  role: AgentRole;
  content: string;
  toolCalls?: AgentToolCall[];
  toolCallId?: string;
  name?: string;
}

/** One element of a request's `messages`, as the endpoint expects it. */
export interface WireMessage {
  role: AgentRole;
  content: string;
  tool_calls?: AgentToolCall[];
  tool_call_id?: string;
  name?: string;
}

export interface TokenUsage {
  prompt_tokens: number;
  completion_tokens: number;
  total_tokens: number;
}

/**
 * What a stream yields. A stream ends after its first `done` or `error`.
 * `cancelled` is set on the `done` of a stream that the caller's signal cut
 * short, so that nobody takes a cut-off reply for a complete one.
 */
export type StreamChunk =
  | { type: "text"; content: string }
  | { type: "tool_call"; toolCall: AgentToolCall }
  | { type: "done"; usage?: TokenUsage; finish_reason?: string; cancelled?: true }
  | { type: "error"; error: string };

export type JsonSchema = Record<string, unknown>;

export interface ToolSchema {
  type: "function";
  function: { name: string; description: string; parameters: JsonSchema };
}

export type ToolChoice =
  | "auto"
  | "none"
  | "required"
  | { type: "function"; function: { name: string } };

export interface StreamOptions {
  /** Model name for this request; the provider's configured model when absent. */
  model?: string;
  messages: AgentMessage[];
  max_tokens?: number;
  temperature?: number;
  top_p?: number;
  response_format?: Record<string, unknown>;
  tools?: ToolSchema[];
  tool_choice?: ToolChoice;
  stop?: string | string[];
}

export type ProviderKind =
  | "openai"
  | "deepseek"
  | "zhipu"
  | "minimax"
  | "moonshot"
  | "dashscope"
  | "ernie"
  | "doubao"
  | "yi"
  | "siliconflow"
  | "ollama";

export type FetchLike = (input: string, init?: RequestInit) => Promise<Response>;

export interface ProviderConfig {
  baseUrl: string;
  /** The plain key, already decoded by the caller. */
  apiKey: string;
  model: string;
  /** Carried for the caller; the client does not read it. */
  contextWindow: number;
  /** Transport for the request; the page's own `fetch` when absent. */
  fetch?: FetchLike;
  /** Give a stream up after this long without a byte; the page-wide default when absent. */
  idleTimeoutMs?: number;
}

export interface ChatProvider {
  readonly kind: ProviderKind;
  stream(signal: AbortSignal, options: StreamOptions): AsyncIterable<StreamChunk>;
}
