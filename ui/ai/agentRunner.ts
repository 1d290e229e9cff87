// Runs one user turn against a model: streams the reply, runs the tools the
// model asks for under the permission policy, and asks again, for a bounded
// number of model steps.

import { errorText } from "../bridge/errorText";
import { defaultPermissionPolicy, PermissionDecision } from "./permissions";
import { toolRegistry, toToolSchemas } from "./toolRegistry";
import type { ToolArgs, ToolContext, ToolDefinition } from "./toolRegistry";
import type { AgentMessage, AgentToolCall, ChatProvider } from "./types";

/**
 * Why a call's result is not the tool's own: the policy denied it, the user
 * refused it, nobody answered in time, the turn was stopped, or no such tool
 * exists. A call without an outcome ran (`tool_result`) or failed (`tool_error`).
 */
export type ToolOutcome = "denied" | "refused" | "timed_out" | "stopped" | "unknown_tool";

export type AgentEvent =
  | { type: "thinking_start" }
  | { type: "text"; content: string }
  | { type: "tool_start"; toolName: string; toolCallId: string; args: ToolArgs }
  | { type: "tool_result"; toolName: string; toolCallId: string; result: string; outcome?: ToolOutcome }
  | { type: "tool_error"; toolName: string; toolCallId: string; error: string; outcome?: "stopped" }
  | {
      type: "permission_ask";
      toolName: string;
      toolCallId: string;
      message: string;
      resolve: (allowed: boolean) => void;
    }
  | { type: "error"; error: string }
  /**
   * `cancelled` is set when the caller's signal ended the run; `finishReason`
   * is why the service ended the last reply, when it was not a plain "stop"
   * (such as "length" or "content_filter").
   */
  | { type: "done"; totalSteps: number; cancelled?: true; finishReason?: string }
  | { type: "max_steps"; steps: number };

export type AgentEventHandler = (event: AgentEvent) => void;

export interface AgentConfig {
  maxSteps?: number;
  /** The tools offered to the model and run by this runner; all registered tools when empty. */
  tools?: ToolDefinition[];
  systemPrompt?: string;
}

export const PERMISSION_TIMEOUT_MS = 30_000;

// A reply is held back until it is clearly more than a short answer, so that a
// reply which turns into tool calls does not flash a fragment first.
const HOLD_MAX_CHARS = 30;
const HOLD_MAX_PIECES = 5;
/** Held text is shown once the stream pauses this long, so that a slow or silent service never hides what arrived. */
export const HOLD_PAUSE_MS = 1500;

const NO_CONTEXT = "ToolContext is required. Must be provided by the application shell layer.";

/** The deepest nesting of arguments a tool is run with; deeper ones are refused before they are parsed. */
export const MAX_ARGUMENT_DEPTH = 32;

/** The sentence of a turn that used all its steps on tool calls. */
export const MAX_STEPS_PREFIX = "工具调用次数已达上限";
export function maxStepsText(steps: number): string {
  return `${MAX_STEPS_PREFIX}（${steps} 步），模型还没有给出回答，已停止。可以换个问法再试`;
}

// The nesting depth of a JSON text, counted without parsing it, so that a
// hostile depth never reaches a recursive parser or writer.
function nestingDepth(text: string): number {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (inString) {
      if (c === "\\") i++;
      else if (c === '"') inString = false;
    } else if (c === '"') inString = true;
    else if (c === "{" || c === "[") deepest = Math.max(deepest, ++depth);
    else if (c === "}" || c === "]") depth--;
  }
  return deepest;
}

type ParsedArgs = { ok: true; args: ToolArgs } | { ok: false; error: string };

function parseToolArguments(text: string): ParsedArgs {
  // Models send "" for a call without arguments.
  if (text.trim() === "") return { ok: true, args: {} };
  if (nestingDepth(text) > MAX_ARGUMENT_DEPTH) {
    return { ok: false, error: `invalid tool arguments JSON: nested deeper than ${MAX_ARGUMENT_DEPTH} levels` };
  }
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    return { ok: false, error: `invalid tool arguments JSON: ${errorText(error, { textOnly: true }) || "unknown"}` };
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) {
    return { ok: false, error: "invalid tool arguments JSON: arguments must be a JSON object" };
  }
  return { ok: true, args: value as ToolArgs };
}

// Tools get only what they may use; in particular no key, even when the
// caller's object carries one.
function toolFacingContext(context: ToolContext): ToolContext {
  const { activeProvider, activeModel, baseUrl } = context.settings;
  return { db: context.db, settings: { activeProvider, activeModel, baseUrl }, fs: context.fs, fetch: context.fetch };
}

type Answer = "allowed" | "refused" | "timed_out" | "stopped";

function askPermission(
  onEvent: AgentEventHandler,
  signal: AbortSignal,
  toolName: string,
  toolCallId: string,
): Promise<Answer> {
  return new Promise((resolve) => {
    let settled = false;
    const finish = (answer: Answer) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      signal.removeEventListener("abort", onAbort);
      resolve(answer);
    };
    const onAbort = () => finish("stopped");
    const timer = setTimeout(() => finish("timed_out"), PERMISSION_TIMEOUT_MS);
    if (signal.aborted) {
      finish("stopped");
      return;
    }
    signal.addEventListener("abort", onAbort);
    onEvent({
      type: "permission_ask",
      toolName,
      toolCallId,
      message: `Tool "${toolName}" requires user confirmation`,
      resolve: (allowed) => finish(allowed === true ? "allowed" : "refused"),
    });
  });
}

/** A tool's result, or the text the model is told instead and why. */
type CallResult = { result: string; outcome?: ToolOutcome };

export class AgentRunner {
  private readonly provider: ChatProvider;
  private readonly maxSteps: number;
  private readonly tools: ToolDefinition[];
  private readonly systemPrompt: string | undefined;

  constructor(provider: ChatProvider, config: AgentConfig = {}) {
    this.provider = provider;
    this.maxSteps = config.maxSteps ?? 10;
    this.tools = config.tools ?? [];
    this.systemPrompt = config.systemPrompt;
  }

  /**
   * Runs the turn and returns the conversation extended with the assistant and
   * tool messages of the run. Model and tool failures arrive as events; the run
   * itself does not raise for them.
   */
  async run(
    model: string,
    input: readonly AgentMessage[],
    signal: AbortSignal,
    onEvent: AgentEventHandler,
    toolContext?: ToolContext,
  ): Promise<AgentMessage[]> {
    const messages = [...input];
    if (this.systemPrompt && !messages.some((m) => m.role === "system")) {
      messages.unshift({ role: "system", content: this.systemPrompt });
    }
    // One list serves both the specifications the model sees and the lookup,
    // so the model can only call what it was offered.
    const tools = this.tools.length > 0 ? this.tools : toolRegistry.listTools();
    const schemas = toToolSchemas(tools);
    const context = toolContext ? toolFacingContext(toolContext) : undefined;

    let steps = 0;
    while (steps < this.maxSteps) {
      if (signal.aborted) {
        onEvent({ type: "done", totalSteps: steps, cancelled: true });
        return messages;
      }
      steps += 1;
      onEvent({ type: "thinking_start" });

      let fullText = "";
      let held: string[] = [];
      let flowing = false;
      const calls: AgentToolCall[] = [];
      const seen = new Set<string>();
      let finishReason: string | undefined;
      let pause: ReturnType<typeof setTimeout> | undefined;
      const release = () => {
        clearTimeout(pause);
        for (const content of held) onEvent({ type: "text", content });
        held = [];
      };
      const flow = () => {
        flowing = true;
        release();
      };

      try {
        const options = schemas.length > 0
          ? { model, messages, tools: schemas, tool_choice: "auto" as const }
          : { model, messages };
        for await (const chunk of this.provider.stream(signal, options)) {
          if (signal.aborted) break;
          if (chunk.type === "text") {
            fullText += chunk.content;
            if (flowing) {
              onEvent({ type: "text", content: chunk.content });
              continue;
            }
            held.push(chunk.content);
            clearTimeout(pause);
            if (fullText.length > HOLD_MAX_CHARS || held.length > HOLD_MAX_PIECES) flow();
            else pause = setTimeout(flow, HOLD_PAUSE_MS);
          } else if (chunk.type === "tool_call") {
            if (!flowing && held.length > 0) flow();
            const key = chunk.toolCall.id || `idx_${calls.length}`;
            if (seen.has(key)) continue;
            seen.add(key);
            calls.push(chunk.toolCall);
          } else if (chunk.type === "done") {
            finishReason = chunk.finish_reason === "stop" ? undefined : chunk.finish_reason;
          } else if (chunk.type === "error") {
            // The text that did arrive stays with the reply, before the error.
            release();
            onEvent({ type: "error", error: chunk.error });
            return messages;
          }
        }
      } catch (error) {
        release();
        if (!signal.aborted) onEvent({ type: "error", error: errorText(error, { textOnly: true }) || "Unknown error" });
        return messages;
      } finally {
        clearTimeout(pause);
      }

      if (calls.length === 0) {
        release();
        if (fullText) messages.push({ role: "assistant", content: fullText });
        onEvent(
          signal.aborted
            ? { type: "done", totalSteps: steps, cancelled: true }
            : { type: "done", totalSteps: steps, ...(finishReason ? { finishReason } : {}) },
        );
        return messages;
      }

      messages.push({ role: "assistant", content: fullText, toolCalls: calls });
      for (const call of calls) {
        if (signal.aborted) break;
        messages.push(await this.runToolCall(call, tools, context, signal, onEvent));
      }
    }
    onEvent({ type: "max_steps", steps });
    return messages;
  }

  private async runToolCall(
    call: AgentToolCall,
    tools: readonly ToolDefinition[],
    context: ToolContext | undefined,
    signal: AbortSignal,
    onEvent: AgentEventHandler,
  ): Promise<AgentMessage> {
    const toolName = call.function.name;
    const toolCallId = call.id;
    const parsed = parseToolArguments(call.function.arguments);
    if (!parsed.ok) {
      // The call is shown (without arguments) so that its failure has a row.
      onEvent({ type: "tool_start", toolName, toolCallId, args: {} });
      onEvent({ type: "tool_error", toolName, toolCallId, error: parsed.error });
      return { role: "tool", toolCallId, content: `Error: ${parsed.error}` };
    }
    const tool = tools.find((t) => t.name === toolName);
    onEvent({ type: "tool_start", toolName, toolCallId, args: parsed.args });
    try {
      if (!context) throw new Error(NO_CONTEXT);
      const { result, outcome } = await this.toolResult(tool, toolName, toolCallId, parsed.args, context, signal, onEvent);
      onEvent(outcome ? { type: "tool_result", toolName, toolCallId, result, outcome } : { type: "tool_result", toolName, toolCallId, result });
      return { role: "tool", toolCallId, content: result };
    } catch (error) {
      const message = errorText(error, { textOnly: true }) || "Tool execution failed";
      onEvent(
        signal.aborted
          ? { type: "tool_error", toolName, toolCallId, error: message, outcome: "stopped" }
          : { type: "tool_error", toolName, toolCallId, error: message },
      );
      return { role: "tool", toolCallId, content: `Tool error: ${message}` };
    }
  }

  private async toolResult(
    tool: ToolDefinition | undefined,
    toolName: string,
    toolCallId: string,
    args: ToolArgs,
    context: ToolContext,
    signal: AbortSignal,
    onEvent: AgentEventHandler,
  ): Promise<CallResult> {
    if (!tool) return { result: `Error: unknown tool "${toolName}"`, outcome: "unknown_tool" };
    const { decision } = defaultPermissionPolicy.decide(toolName, tool.readOnly, args);
    if (decision === PermissionDecision.Deny) return { result: `Tool "${toolName}" denied by permission policy`, outcome: "denied" };
    if (decision === PermissionDecision.Ask) {
      const answer = await askPermission(onEvent, signal, toolName, toolCallId);
      if (answer !== "allowed") return { result: `Tool "${toolName}" denied by user or timeout`, outcome: answer };
    }
    // The tool is handed the turn's signal, so that a stop keeps it from changing anything it has not yet changed.
    const result = await tool.execute(args, context, signal);
    return { result: typeof result === "string" ? result : result.content, outcome: signal.aborted ? "stopped" : undefined };
  }
}
