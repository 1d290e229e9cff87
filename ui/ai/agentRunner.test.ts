import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { finishChunk, startAiServer, textChunk, toolCallChunk } from "../../tests/fixtures/ai-server/server.mjs";
import type { AiServer, ScriptedReply } from "../../tests/fixtures/ai-server/server.mjs";
import { AgentRunner, HOLD_PAUSE_MS, MAX_ARGUMENT_DEPTH, PERMISSION_TIMEOUT_MS } from "./agentRunner";
import type { AgentConfig, AgentEvent } from "./agentRunner";
import { defaultPermissionPolicy } from "./permissions";
import { createProvider } from "./providers";
import type { ToolArgs, ToolContext, ToolDefinition } from "./toolRegistry";
import type { AgentMessage, ChatProvider, StreamChunk, StreamOptions } from "./types";

let server: AiServer;
beforeAll(async () => {
  server = await startAiServer();
});
afterAll(() => server.close());
afterEach(() => {
  vi.useRealTimers();
  server.reset();
});

const provider = (): ChatProvider =>
  createProvider({ baseUrl: server.baseUrl, apiKey: "sk-secret", model: "m", contextWindow: 8000 });

const textReply = (...pieces: string[]): ScriptedReply => ({ events: [...pieces.map(textChunk), finishChunk("stop")] });

type Call = { id?: string; name: string; arguments: string };
const toolReply = (...calls: Call[]): ScriptedReply => ({
  events: [...calls.map((call, index) => toolCallChunk({ index, ...call })), finishChunk("tool_calls")],
});

const context: ToolContext & { settings: { apiKey: string } } = {
  db: { searchKnowledge: () => [], getWeakPoints: () => [] },
  settings: { activeProvider: "openai", activeModel: "m", baseUrl: "https://api.example.com", apiKey: "sk-secret" },
  fs: { readTextFile: async () => "", writeTextFile: async () => undefined },
  fetch: (input, init) => fetch(input, init),
};

function fakeTool(name: string, execute: ToolDefinition["execute"], readOnly = true): ToolDefinition {
  return { name, description: `${name} tool`, schema: { type: "object" }, meta: { requiresApproval: !readOnly }, readOnly, execute };
}

// Events without the permission callback, so that they compare as data.
function plain(event: AgentEvent): Record<string, unknown> {
  if (event.type !== "permission_ask") return event;
  const { resolve: _resolve, ...rest } = event;
  return rest;
}

interface RunOptions extends AgentConfig {
  signal?: AbortSignal;
  context?: ToolContext | null;
  input?: AgentMessage[];
  onEvent?: (event: AgentEvent) => void;
  chatProvider?: ChatProvider;
}

async function run(replies: ScriptedReply[], options: RunOptions = {}) {
  server.chat(...replies);
  const seen = server.requests.length;
  const events: AgentEvent[] = [];
  const runner = new AgentRunner(options.chatProvider ?? provider(), options);
  const messages = await runner.run(
    "m",
    options.input ?? [{ role: "user", content: "问题" }],
    options.signal ?? new AbortController().signal,
    (event) => {
      events.push(event);
      options.onEvent?.(event);
    },
    options.context === null ? undefined : (options.context ?? context),
  );
  return { events, messages, requests: server.requests.slice(seen) };
}

describe("a reply without tools", () => {
  it("ends with done and the assistant message", async () => {
    const { events, messages, requests } = await run([textReply("好的")], { systemPrompt: "你是老师" });
    expect(events).toEqual([{ type: "thinking_start" }, { type: "text", content: "好的" }, { type: "done", totalSteps: 1 }]);
    expect(messages).toEqual([
      { role: "system", content: "你是老师" },
      { role: "user", content: "问题" },
      { role: "assistant", content: "好的" },
    ]);
    expect(requests).toHaveLength(1);
    expect(requests[0]!.body).not.toHaveProperty("tools");
  });

  it("does not add the system prompt when the conversation has one", async () => {
    const input: AgentMessage[] = [{ role: "system", content: "已有" }, { role: "user", content: "问" }];
    const { messages } = await run([textReply("答")], { systemPrompt: "你是老师", input });
    expect(messages.slice(0, 2)).toEqual(input);
  });

  it.each([
    ["length", { finishReason: "length" }],
    ["content_filter", { finishReason: "content_filter" }],
    ["stop", {}],
  ])("carries a finish reason of %s on done only when it is not a plain stop", async (reason, extra) => {
    const { events } = await run([{ events: [textChunk("答"), finishChunk(reason)] }]);
    expect(events.at(-1)).toEqual({ type: "done", totalSteps: 1, ...extra });
  });

  it("reports an error chunk and a failed connection as error, without done", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const failed = await run([{ status: 429, body: "slow down" }]);
    log.mockRestore();
    expect(failed.events).toEqual([{ type: "thinking_start" }, { type: "error", error: "请求过于频繁，请稍后重试（HTTP 429）：slow down" }]);

    const gone = await startAiServer();
    await gone.close();
    const unreachable = createProvider({ baseUrl: gone.baseUrl, apiKey: "k", model: "m", contextWindow: 1 });
    const { events } = await run([], { chatProvider: unreachable });
    expect(events).toEqual([{ type: "thinking_start" }, { type: "error", error: "fetch failed" }]);
  });
});

describe("holding back the start of a reply", () => {
  // Records, in one list, when the provider yields a piece and when the loop emits it.
  async function timeline(pieces: StreamChunk[]): Promise<string[]> {
    const log: string[] = [];
    const scripted: ChatProvider = {
      kind: "openai",
      async *stream(_signal: AbortSignal, _options: StreamOptions) {
        for (const chunk of pieces) {
          log.push(chunk.type === "text" ? `in:${chunk.content}` : `in:${chunk.type}`);
          yield chunk;
        }
      },
    };
    await new AgentRunner(scripted, { tools: [fakeTool("t", async () => "r")] }).run(
      "m", [], new AbortController().signal,
      (e) => void log.push(e.type === "text" ? `out:${e.content}` : e.type),
      context,
    );
    return log;
  }
  const text = (content: string): StreamChunk => ({ type: "text", content });
  const done: StreamChunk = { type: "done" };

  it.each<[string, StreamChunk[], string[]]>([
    ["a short reply comes all at once at the end", [text("ab"), done], ["thinking_start", "in:ab", "in:done", "out:ab", "done"]],
    [
      "10, 10 and 11 characters release at the third piece",
      [text("a".repeat(10)), text("b".repeat(10)), text("c".repeat(11)), text("d"), done],
      ["thinking_start", "in:aaaaaaaaaa", "in:bbbbbbbbbb", "in:ccccccccccc", "out:aaaaaaaaaa", "out:bbbbbbbbbb",
        "out:ccccccccccc", "in:d", "out:d", "in:done", "done"],
    ],
    [
      "exactly 30 characters in five pieces are held to the end",
      [text("a".repeat(10)), text("b".repeat(10)), text("c".repeat(8)), text("d"), text("e"), done],
      ["thinking_start", "in:aaaaaaaaaa", "in:bbbbbbbbbb", "in:cccccccc", "in:d", "in:e", "in:done", "out:aaaaaaaaaa",
        "out:bbbbbbbbbb", "out:cccccccc", "out:d", "out:e", "done"],
    ],
    [
      "the sixth single character releases all six",
      ["1", "2", "3", "4", "5", "6", "7"].map(text).concat(done),
      ["thinking_start", "in:1", "in:2", "in:3", "in:4", "in:5", "in:6", "out:1", "out:2", "out:3", "out:4", "out:5",
        "out:6", "in:7", "out:7", "in:done", "done"],
    ],
  ])("%s", async (_name, pieces, expected) => {
    expect(await timeline(pieces)).toEqual(expected);
  });

  it("releases held text before a tool call is handled", async () => {
    const call: StreamChunk = { type: "tool_call", toolCall: { id: "c1", type: "function", function: { name: "t", arguments: "{}" } } };
    const log = await timeline([text("让我查"), call, done]);
    expect(log.slice(0, 4)).toEqual(["thinking_start", "in:让我查", "in:tool_call", "out:让我查"]);
    expect(log).toContain("tool_result");
  });
});

describe("tool calls", () => {
  it("runs a tool and sends its result back with the call's id", async () => {
    const execute = vi.fn(async (args: ToolArgs, ctx: ToolContext) => ({ content: `found ${String(args.query)} via ${ctx.settings.activeModel}` }));
    const tool = fakeTool("search_knowledge", execute);
    const { events, messages, requests } = await run(
      [toolReply({ id: "call_1", name: "search_knowledge", arguments: '{"query":"牛顿"}' }), textReply("牛顿第一定律")],
      { tools: [tool] },
    );
    expect(events).toEqual([
      { type: "thinking_start" },
      { type: "tool_start", toolName: "search_knowledge", toolCallId: "call_1", args: { query: "牛顿" } },
      { type: "tool_result", toolName: "search_knowledge", toolCallId: "call_1", result: "found 牛顿 via m" },
      { type: "thinking_start" },
      { type: "text", content: "牛顿第一定律" },
      { type: "done", totalSteps: 2 },
    ]);
    const call = { id: "call_1", type: "function", function: { name: "search_knowledge", arguments: '{"query":"牛顿"}' } };
    expect(messages.slice(1)).toEqual([
      { role: "assistant", content: "", toolCalls: [call] },
      { role: "tool", toolCallId: "call_1", content: "found 牛顿 via m" },
      { role: "assistant", content: "牛顿第一定律" },
    ]);
    expect(requests[0]!.body).toMatchObject({
      tools: [{ type: "function", function: { name: "search_knowledge", description: "search_knowledge tool" } }],
      tool_choice: "auto",
    });
    expect(requests[1]!.body).toMatchObject({
      messages: [
        { role: "user", content: "问题" },
        { role: "assistant", content: "", tool_calls: [call] },
        { role: "tool", content: "found 牛顿 via m", tool_call_id: "call_1" },
      ],
    });
  });

  it("gives tools the context without the key", async () => {
    let seen: unknown;
    const tool = fakeTool("peek", async (_args, ctx) => {
      seen = ctx;
      return "ok";
    });
    await run([toolReply({ id: "c", name: "peek", arguments: "" }), textReply("ok")], { tools: [tool] });
    expect(JSON.stringify(seen)).not.toContain("sk-secret");
    expect(seen).toMatchObject({ settings: { activeProvider: "openai", activeModel: "m", baseUrl: "https://api.example.com" } });
  });

  it("reads empty arguments as {} and runs a repeated call id once", async () => {
    const execute = vi.fn(async () => "done");
    const { events } = await run(
      [toolReply({ id: "same", name: "t", arguments: "" }, { id: "same", name: "t", arguments: "" }), textReply("ok")],
      { tools: [fakeTool("t", execute)] },
    );
    expect(execute).toHaveBeenCalledTimes(1);
    expect(execute).toHaveBeenCalledWith({}, expect.anything(), expect.any(AbortSignal));
    expect(events.filter((e) => e.type === "tool_start")).toEqual([
      { type: "tool_start", toolName: "t", toolCallId: "same", args: {} },
    ]);
  });

  it.each<[string, string, ToolDefinition | undefined, RunOptions, AgentEvent[], string]>([
    [
      "an unknown tool is told to the model",
      '{"a":1}', undefined, {},
      [{ type: "tool_start", toolName: "nope", toolCallId: "c", args: { a: 1 } },
        { type: "tool_result", toolName: "nope", toolCallId: "c", result: 'Error: unknown tool "nope"', outcome: "unknown_tool" }],
      'Error: unknown tool "nope"',
    ],
    [
      "a tool that throws",
      "{}", fakeTool("nope", async () => { throw new Error("磁盘已满"); }), {},
      [{ type: "tool_start", toolName: "nope", toolCallId: "c", args: {} },
        { type: "tool_error", toolName: "nope", toolCallId: "c", error: "磁盘已满" }],
      "Tool error: 磁盘已满",
    ],
    [
      "a tool that throws without a message",
      "{}", fakeTool("nope", async () => { throw 42; }), {},
      [{ type: "tool_start", toolName: "nope", toolCallId: "c", args: {} },
        { type: "tool_error", toolName: "nope", toolCallId: "c", error: "Tool execution failed" }],
      "Tool error: Tool execution failed",
    ],
    [
      "arguments that are not JSON",
      '{"a":', fakeTool("nope", async () => "never"), {},
      [{ type: "tool_start", toolName: "nope", toolCallId: "c", args: {} },
        { type: "tool_error", toolName: "nope", toolCallId: "c", error: expect.stringMatching(/^invalid tool arguments JSON: .+/) as string }],
      "Error: invalid tool arguments JSON: ",
    ],
    [
      "arguments that are JSON but not an object",
      "[1,2]", fakeTool("nope", async () => "never"), {},
      [{ type: "tool_start", toolName: "nope", toolCallId: "c", args: {} },
        { type: "tool_error", toolName: "nope", toolCallId: "c", error: "invalid tool arguments JSON: arguments must be a JSON object" }],
      "Error: invalid tool arguments JSON: arguments must be a JSON object",
    ],
    [
      "arguments nested deeper than the tools accept",
      `${"[".repeat(60_000)}${"]".repeat(60_000)}`.replace(/^\[/, '{"a":[').replace(/\]$/, "]}"), fakeTool("nope", async () => "never"), {},
      [{ type: "tool_start", toolName: "nope", toolCallId: "c", args: {} },
        { type: "tool_error", toolName: "nope", toolCallId: "c", error: `invalid tool arguments JSON: nested deeper than ${MAX_ARGUMENT_DEPTH} levels` }],
      "Error: invalid tool arguments JSON: nested deeper",
    ],
    [
      "no tool context",
      "{}", fakeTool("nope", async () => "never"), { context: null },
      [{ type: "tool_start", toolName: "nope", toolCallId: "c", args: {} },
        { type: "tool_error", toolName: "nope", toolCallId: "c", error: "ToolContext is required. Must be provided by the application shell layer." }],
      "Tool error: ToolContext is required. Must be provided by the application shell layer.",
    ],
  ])("%s", async (_name, args, tool, options, toolEvents, toolMessage) => {
    const other = fakeTool("other", async () => "x");
    const { events, messages } = await run([toolReply({ id: "c", name: "nope", arguments: args }), textReply("ok")], {
      tools: tool ? [tool] : [other],
      ...options,
    });
    expect(events.slice(1, 1 + toolEvents.length)).toEqual(toolEvents);
    expect(events.at(-1)).toEqual({ type: "done", totalSteps: 2 });
    expect(messages.find((m) => m.role === "tool")?.content.startsWith(toolMessage)).toBe(true);
  });

  it("refuses a tool the policy denies", async () => {
    defaultPermissionPolicy.addDenyRule("forbidden_tool");
    const execute = vi.fn(async () => "never");
    const { events } = await run([toolReply({ id: "c", name: "forbidden_tool", arguments: "{}" }), textReply("ok")], {
      tools: [fakeTool("forbidden_tool", execute)],
    });
    expect(execute).not.toHaveBeenCalled();
    expect(events[2]).toEqual({
      type: "tool_result", toolName: "forbidden_tool", toolCallId: "c", result: 'Tool "forbidden_tool" denied by permission policy', outcome: "denied",
    });
  });

  it("stops with max_steps after ten model steps that all call tools", async () => {
    let n = 0;
    const everyStep: ScriptedReply = () => {
      n += 1;
      return { events: [toolCallChunk({ index: 0, id: `c${n}`, name: "t", arguments: "{}" }), finishChunk("tool_calls")] };
    };
    const { events, requests } = await run(Array.from({ length: 10 }, () => everyStep), { tools: [fakeTool("t", async () => "again")] });
    expect(requests).toHaveLength(10);
    expect(events.filter((e) => e.type === "thinking_start")).toHaveLength(10);
    expect(events.at(-1)).toEqual({ type: "max_steps", steps: 10 });
    expect(events.some((e) => e.type === "done")).toBe(false);
    expect(server.pending()).toBe(0);
  });
});

describe("held text during a pause", () => {
  it("is shown once the stream pauses, before the reply goes on", async () => {
    let goOn: () => void = () => undefined;
    const resumed = new Promise<void>((resolve) => (goOn = resolve));
    const pausing: ChatProvider = {
      kind: "openai",
      async *stream(): AsyncIterable<StreamChunk> {
        yield { type: "text", content: "先到的" };
        await resumed;
        yield { type: "text", content: "后到的" };
        yield { type: "done", finish_reason: "stop" };
      },
    };
    const events: AgentEvent[] = [];
    const running = new AgentRunner(pausing).run("m", [{ role: "user", content: "问" }], new AbortController().signal, (e) => events.push(e));
    await vi.waitFor(() => expect(events).toContainEqual({ type: "text", content: "先到的" }), { timeout: HOLD_PAUSE_MS + 5000 });
    goOn();
    const messages = await running;
    expect(events.filter((e) => e.type === "text")).toEqual([
      { type: "text", content: "先到的" },
      { type: "text", content: "后到的" },
    ]);
    expect(messages.at(-1)).toEqual({ role: "assistant", content: "先到的后到的" });
  });
});

describe("a stop while a tool runs", () => {
  it("hands the tool the turn's signal and marks its result as stopped", async () => {
    const controller = new AbortController();
    let sawStop = false;
    const slow = fakeTool("slow", async (_args, _ctx, signal) => {
      controller.abort();
      sawStop = signal?.aborted === true;
      return "changed nothing";
    });
    const { events } = await run([toolReply({ id: "c", name: "slow", arguments: "{}" })], { tools: [slow], signal: controller.signal });
    expect(sawStop).toBe(true);
    expect(events.find((e) => e.type === "tool_result")).toMatchObject({ toolCallId: "c", outcome: "stopped" });
    expect(events.at(-1)).toEqual({ type: "done", totalSteps: 1, cancelled: true });
  });

  it("marks a tool that fails after the stop as stopped", async () => {
    const controller = new AbortController();
    const failing = fakeTool("failing", async () => {
      controller.abort();
      throw new Error("已停止生成，结果没有保存");
    });
    const { events } = await run([toolReply({ id: "c", name: "failing", arguments: "{}" })], { tools: [failing], signal: controller.signal });
    expect(events.find((e) => e.type === "tool_error")).toEqual({
      type: "tool_error", toolName: "failing", toolCallId: "c", error: "已停止生成，结果没有保存", outcome: "stopped",
    });
  });
});

describe("asking the user", () => {
  // "omnidraw_draw" is in no rule, so a tool of that name that writes is asked for.
  const asked = (execute: ToolDefinition["execute"]) => fakeTool("omnidraw_draw", execute, false);
  const replies = () => [toolReply({ id: "c", name: "omnidraw_draw", arguments: '{"k":1}' }), textReply("ok")];
  const result = (events: AgentEvent[]) => events.find((e) => e.type === "tool_result" || e.type === "tool_error");

  it.each([
    [true, "drawn", {}],
    [false, 'Tool "omnidraw_draw" denied by user or timeout', { outcome: "refused" }],
  ])("answered %s gives %j", async (answer, text, outcome) => {
    const execute = vi.fn(async () => "drawn");
    const { events } = await run(replies(), {
      tools: [asked(execute)],
      onEvent: (e) => e.type === "permission_ask" && e.resolve(answer),
    });
    expect(events.map(plain)).toContainEqual({
      type: "permission_ask", toolName: "omnidraw_draw", toolCallId: "c", message: 'Tool "omnidraw_draw" requires user confirmation',
    });
    expect(result(events)).toEqual({ type: "tool_result", toolName: "omnidraw_draw", toolCallId: "c", result: text, ...outcome });
    expect(execute).toHaveBeenCalledTimes(answer ? 1 : 0);
  });

  it("refuses after 30,000 ms without an answer and ignores a late answer", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const execute = vi.fn(async () => "drawn");
    let answer: ((allowed: boolean) => void) | undefined;
    let askArrived: () => void = () => undefined;
    const ask = new Promise<void>((resolve) => (askArrived = resolve));
    const seen: string[] = [];
    const running = run(replies(), {
      tools: [asked(execute)],
      onEvent: (e) => {
        seen.push(e.type);
        if (e.type === "permission_ask") {
          answer = e.resolve;
          askArrived();
        }
      },
    });
    await ask;
    await vi.advanceTimersByTimeAsync(PERMISSION_TIMEOUT_MS - 1);
    expect(seen).not.toContain("tool_result");
    await vi.advanceTimersByTimeAsync(1);
    expect(seen).toContain("tool_result");
    answer!(true);
    vi.useRealTimers();
    const { events } = await running;
    expect(result(events)).toEqual({
      type: "tool_result", toolName: "omnidraw_draw", toolCallId: "c", result: 'Tool "omnidraw_draw" denied by user or timeout', outcome: "timed_out",
    });
    expect(execute).not.toHaveBeenCalled();
  });

  it("stops waiting when the turn is cancelled", async () => {
    const controller = new AbortController();
    const started = Date.now();
    const { events, requests } = await run(replies(), {
      tools: [asked(async () => "drawn")],
      signal: controller.signal,
      onEvent: (e) => e.type === "permission_ask" && controller.abort(),
    });
    expect(Date.now() - started).toBeLessThan(5000);
    expect(result(events)).toMatchObject({ result: 'Tool "omnidraw_draw" denied by user or timeout', outcome: "stopped" });
    expect(events.at(-1)).toEqual({ type: "done", totalSteps: 1, cancelled: true });
    expect(requests).toHaveLength(1);
  });
});

describe("cancelling", () => {
  it("while the reply streams: emits the held text and a cancelled done", async () => {
    const controller = new AbortController();
    const { events, messages } = await run([{ events: [textChunk("写到一半")], stall: true }], {
      signal: controller.signal,
      onEvent: (e) => e.type === "thinking_start" && setTimeout(() => controller.abort(), 100),
    });
    expect(events).toEqual([
      { type: "thinking_start" },
      { type: "text", content: "写到一半" },
      { type: "done", totalSteps: 1, cancelled: true },
    ]);
    expect(messages.at(-1)).toEqual({ role: "assistant", content: "写到一半" });
  });

  it("before the response: returns without an event", async () => {
    const controller = new AbortController();
    const { events, messages } = await run([{ hang: true, stallMs: 5000 }], {
      signal: controller.signal,
      onEvent: (e) => e.type === "thinking_start" && setTimeout(() => controller.abort(), 100),
    });
    expect(events).toEqual([{ type: "thinking_start" }]);
    expect(messages).toEqual([{ role: "user", content: "问题" }]);
  });

  it("at the start of a step: done with the steps so far", async () => {
    const controller = new AbortController();
    controller.abort();
    const { events, requests } = await run([], { signal: controller.signal });
    expect(events).toEqual([{ type: "done", totalSteps: 0, cancelled: true }]);
    expect(requests).toHaveLength(0);
  });
});
