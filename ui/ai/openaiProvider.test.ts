import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import {
  finishChunk,
  pacedTextReply,
  reasoningChunk,
  renderEventStream,
  startAiServer,
  textChunk,
  toolCallChunk,
} from "../../tests/fixtures/ai-server/server.mjs";
import type { AiServer, ScriptedReply } from "../../tests/fixtures/ai-server/server.mjs";
import { idleText, STREAM_CUT_SHORT, STREAM_IDLE, STREAM_SERVICE_ERROR } from "./eventStream";
import { HTML_REPLY } from "./serverReply";
import { createProvider } from "./providers";
import type { AgentMessage, ChatProvider, StreamChunk, StreamOptions } from "./types";

let server: AiServer;
beforeAll(async () => {
  server = await startAiServer();
});
afterAll(() => server.close());

function providerFor(baseUrl = server.baseUrl): ChatProvider {
  return createProvider({ baseUrl, apiKey: "sk-test-123", model: "test-model", contextWindow: 8000 });
}

const USER: AgentMessage[] = [{ role: "user", content: "你好" }];

async function collect(reply: ScriptedReply, options: Partial<StreamOptions> = {}): Promise<StreamChunk[]> {
  server.chat(reply);
  const chunks: StreamChunk[] = [];
  for await (const chunk of providerFor().stream(new AbortController().signal, { messages: USER, ...options })) {
    chunks.push(chunk);
  }
  return chunks;
}

const texts = (chunks: StreamChunk[]) => chunks.flatMap((c) => (c.type === "text" ? [c.content] : []));

describe("reading the event stream", () => {
  const PIECES = ["你好，", "世界！Hello ", "😀 第二行"];
  const EVENTS = [...PIECES.map(textChunk), finishChunk("stop")];
  const BODY = renderEventStream({ events: EVENTS });
  const insideHao = BODY.indexOf(Buffer.from("好")) + 1;
  const insideSecondLine = BODY.indexOf(Buffer.from('"content"', "utf8"), BODY.indexOf(Buffer.from("世界"))) - 20;

  const cases: Array<[string, ScriptedReply]> = [
    ["in one block", { events: EVENTS }],
    ["one byte per block", { events: EVENTS, chunkSize: 1 }],
    ["a block boundary inside a Chinese character", { events: EVENTS, split: [insideHao] }],
    ["a block boundary inside a data line", { events: EVENTS, split: [insideSecondLine] }],
    ["\\r\\n line ends in blocks of three bytes", { events: EVENTS, lineEnd: "\r\n", chunkSize: 3 }],
    ['"data:" without the space', { events: EVENTS, space: false }],
    [
      "comment, event, id and retry lines between the data lines",
      {
        events: [": keep-alive", "event: message", textChunk(PIECES[0]!), "id: 7", textChunk(PIECES[1]!), "retry: 1000",
          textChunk(PIECES[2]!), finishChunk("stop")],
      },
    ],
    [
      "a reasoning field, a line that is not JSON and an empty choice list",
      {
        events: [reasoningChunk("先想一想"), "data: {not json", textChunk(PIECES[0]!), { choices: [] },
          textChunk(PIECES[1]!), { id: "x" }, textChunk(PIECES[2]!), finishChunk("stop")],
      },
    ],
    [
      "a last line without its line end",
      { raw: PIECES.map((p) => `data: ${JSON.stringify(textChunk(p))}\n\n`).join("") + `data: ${JSON.stringify(finishChunk("stop"))}` },
    ],
  ];

  it.each(cases)("gives the pieces exactly, %s", async (_name, reply) => {
    const chunks = await collect(reply);
    expect(texts(chunks)).toEqual(PIECES);
    expect(chunks.at(-1)).toEqual({ type: "done", finish_reason: "stop" });
    expect(chunks.filter((c) => c.type === "done")).toHaveLength(1);
  });

  it("ends with an error, after the text, when the body ends without [DONE] or a finish reason", async () => {
    const chunks = await collect({
      events: [textChunk("半句"), toolCallChunk({ index: 0, id: "c", name: "t", arguments: "{}" })],
      done: false,
      chunkSize: 2,
    });
    expect(chunks).toEqual([{ type: "text", content: "半句" }, { type: "error", error: STREAM_CUT_SHORT }]);
  });

  it.each<[string, Record<string, unknown>, string]>([
    ["an error object with a message", { error: { message: "Rate limit reached", code: 429 } }, "Rate limit reached"],
    ["an error given as text", { error: "model is overloaded" }, "model is overloaded"],
    ["an error object without a message", { error: { code: 500 } }, "未知错误"],
  ])("reports %s inside the stream as an error, after the text before it", async (_name, event, message) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    try {
      const chunks = await collect({ events: [textChunk("前文"), event, textChunk("never read"), finishChunk("stop")] });
      expect(chunks).toEqual([{ type: "text", content: "前文" }, { type: "error", error: `${STREAM_SERVICE_ERROR}${message}` }]);
      expect(log).toHaveBeenCalledWith("[openai-provider] LLM request failed in the stream:", message);
    } finally {
      log.mockRestore();
    }
  });

  it("ends at [DONE] with no usage", async () => {
    const chunks = await collect({ events: [textChunk("好")] });
    expect(chunks).toEqual([{ type: "text", content: "好" }, { type: "done" }]);
  });

  it("carries usage and the finish reason, with text of the same line first", async () => {
    const usage = { prompt_tokens: 12, completion_tokens: 3, total_tokens: 15 };
    const chunks = await collect({ events: [finishChunk("stop", { usage, content: "完" }), textChunk("never read")] });
    expect(chunks).toEqual([{ type: "text", content: "完" }, { type: "done", usage, finish_reason: "stop" }]);
  });

  it("reads a closing choice without delta, counting missing usage members as 0", async () => {
    const chunks = await collect({
      events: [textChunk("a"), finishChunk("length", { delta: false, usage: { prompt_tokens: 5 } })],
    });
    expect(chunks.at(-1)).toEqual({
      type: "done",
      finish_reason: "length",
      usage: { prompt_tokens: 5, completion_tokens: 0, total_tokens: 0 },
    });
  });
});

describe("tool calls", () => {
  it("merges deltas of one index into one call, yielded only when the stream closes", async () => {
    const chunks = await collect({
      events: [
        textChunk("查一下"),
        toolCallChunk({ index: 0, id: "call_abc", name: "search_knowledge", arguments: "" }),
        toolCallChunk({ index: 0, arguments: '{"query":' }),
        toolCallChunk({ index: 0, arguments: '"牛顿"}' }),
        finishChunk("tool_calls"),
      ],
      chunkSize: 7,
    });
    expect(chunks).toEqual([
      { type: "text", content: "查一下" },
      {
        type: "tool_call",
        toolCall: { id: "call_abc", type: "function", function: { name: "search_knowledge", arguments: '{"query":"牛顿"}' } },
      },
      { type: "done", finish_reason: "tool_calls" },
    ]);
  });

  it("yields calls in index order and gives a call without id a generated one", async () => {
    const before = Date.now();
    const chunks = await collect({
      events: [
        toolCallChunk({ index: 1, id: "call_second", name: "b", arguments: "{}" }),
        toolCallChunk({ index: 0, name: "a", arguments: '{"x":1}' }),
      ],
    });
    expect(chunks.map((c) => c.type)).toEqual(["tool_call", "tool_call", "done"]);
    const [first, second] = chunks.flatMap((c) => (c.type === "tool_call" ? [c.toolCall] : []));
    expect(first?.function).toEqual({ name: "a", arguments: '{"x":1}' });
    expect(first?.id).toMatch(/^call_0_\d+$/);
    expect(Number(first?.id.split("_")[2])).toBeGreaterThanOrEqual(before);
    expect(second?.id).toBe("call_second");
  });

  it("treats a delta without index as index 0", async () => {
    const chunks = await collect({
      events: [toolCallChunk({ id: "c1", name: "a", arguments: '{"q"' }), toolCallChunk({ arguments: ":2}" })],
    });
    expect(chunks[0]).toEqual({
      type: "tool_call",
      toolCall: { id: "c1", type: "function", function: { name: "a", arguments: '{"q":2}' } },
    });
  });
});

describe("unsuccessful statuses", () => {
  it.each([
    [401, undefined, "API Key 无效"],
    [403, undefined, "无访问权限"],
    [429, undefined, "请求过于频繁，请稍后重试"],
    [500, undefined, "服务暂时不可用，请稍后重试"],
    [503, "", "服务暂时不可用，请稍后重试"],
    [404, "", "模型不存在或接口地址有误"],
    [400, undefined, "请求失败"],
    [401, { error: { message: "Incorrect API key provided" } }, "API Key 无效（HTTP 401）：Incorrect API key provided"],
    [404, { error: { message: "The model `gpt-9` does not exist" } }, "模型不存在或接口地址有误（HTTP 404）：The model `gpt-9` does not exist"],
    [404, { error: "模型不存在，请检查模型名称" }, "模型不存在或接口地址有误（HTTP 404）：模型不存在，请检查模型名称"],
    [
      400,
      { error: { message: "This model's maximum context length is 8192 tokens", code: "context_length_exceeded" } },
      "上下文过长，请缩短对话或开始新对话（HTTP 400）：This model's maximum context length is 8192 tokens",
    ],
    [429, { error: { message: "您的账户余额不足，请充值后再试" } }, "账户余额不足或额度已用完（HTTP 429）：您的账户余额不足，请充值后再试"],
    [429, { error: { message: "You exceeded your current quota" } }, "账户余额不足或额度已用完（HTTP 429）：You exceeded your current quota"],
    [402, { message: "Insufficient Balance" }, "账户余额不足或额度已用完（HTTP 402）：Insufficient Balance"],
    [502, "<html><body><h1>502 Bad Gateway</h1></body></html>", "服务暂时不可用，请稍后重试"],
    [400, "bad request: messages must not be empty", "请求失败（HTTP 400）：bad request: messages must not be empty"],
  ])("HTTP %i with the body %j gives one error chunk %s", async (status, body, text) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    try {
      const chunks = await collect({ status, body: body ?? "" });
      expect(chunks).toEqual([{ type: "error", error: text }]);
      expect(log).toHaveBeenCalledWith("[openai-provider] LLM request failed", status);
    } finally {
      log.mockRestore();
    }
  });
});

describe("replies that are not a plain event stream", () => {
  it("reads content sent as a list of parts, without the reasoning parts", async () => {
    const parts = (content: unknown) => ({ choices: [{ index: 0, delta: { content } }] });
    const chunks = await collect({
      events: [
        parts([{ type: "text", text: "导数是" }]),
        parts([{ type: "reasoning", text: "（想一想）" }, { type: "text", text: "变化率" }]),
        reasoningChunk("不该出现"),
        finishChunk("stop"),
      ],
    });
    expect(texts(chunks)).toEqual(["导数是", "变化率"]);
  });

  it.each([
    ["a stream of only [DONE]", { events: [] }, [{ type: "done" }]],
    ["only reasoning, cut by the length limit", { events: [reasoningChunk("想了很久"), finishChunk("length")] }, [{ type: "done", finish_reason: "length" }]],
  ])("%s ends with done and no text", async (_name, reply, expected) => {
    expect(await collect(reply as ScriptedReply)).toEqual(expected);
  });

  it("keeps two parallel calls without an index apart by their ids", async () => {
    const chunks = await collect({
      events: [
        toolCallChunk({ id: "call_a", name: "search_knowledge", arguments: '{"query":' }),
        toolCallChunk({ arguments: '"导数"}' }),
        toolCallChunk({ id: "call_b", name: "analyze_weakpoints", arguments: "{}" }),
        finishChunk("tool_calls"),
      ],
    });
    expect(chunks.filter((c) => c.type === "tool_call")).toEqual([
      { type: "tool_call", toolCall: { id: "call_a", type: "function", function: { name: "search_knowledge", arguments: '{"query":"导数"}' } } },
      { type: "tool_call", toolCall: { id: "call_b", type: "function", function: { name: "analyze_weakpoints", arguments: "{}" } } },
    ]);
  });

  it("takes a complete JSON answer from a service that ignores stream: true", async () => {
    const chunks = await collect({
      json: {
        id: "x",
        object: "chat.completion",
        choices: [{ index: 0, message: { role: "assistant", content: "一次性的回答", reasoning_content: "不该出现" }, finish_reason: "stop" }],
      },
    });
    expect(chunks).toEqual([{ type: "text", content: "一次性的回答" }, { type: "done", finish_reason: "stop" }]);
  });

  it("takes the tool calls of a complete JSON answer", async () => {
    const chunks = await collect({
      json: {
        choices: [{
          index: 0,
          message: { role: "assistant", content: null, tool_calls: [{ id: "c1", type: "function", function: { name: "t", arguments: '{"a":1}' } }] },
          finish_reason: "tool_calls",
        }],
      },
    });
    expect(chunks).toEqual([
      { type: "tool_call", toolCall: { id: "c1", type: "function", function: { name: "t", arguments: '{"a":1}' } } },
      { type: "done", finish_reason: "tool_calls" },
    ]);
  });

  it.each([
    ["with its content type", { "Content-Type": "text/html; charset=utf-8" }],
    ["labelled as an event stream", {}],
  ])("reports a web page answered with status 200 %s", async (_name, headers) => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    try {
      const chunks = await collect({ raw: "<!DOCTYPE html>\n<html><head><title>登录</title></head><body>请先登录</body></html>\n", headers });
      expect(chunks).toEqual([{ type: "error", error: HTML_REPLY }]);
    } finally {
      log.mockRestore();
    }
  });

  it("reports an error document answered with status 200 as the service's error", async () => {
    const chunks = await collect({ json: { error: { message: "模型不存在" } } });
    expect(chunks).toEqual([{ type: "error", error: `${STREAM_SERVICE_ERROR}模型不存在` }]);
  });
});

describe("a service that goes silent", () => {
  const quick = () => createProvider({ baseUrl: server.baseUrl, apiKey: "sk-test-123", model: "m", contextWindow: 8000, idleTimeoutMs: 300 });

  async function collectQuick(reply: ScriptedReply): Promise<StreamChunk[]> {
    server.chat(reply);
    const chunks: StreamChunk[] = [];
    for await (const chunk of quick().stream(new AbortController().signal, { messages: USER })) chunks.push(chunk);
    return chunks;
  }

  it("after its headers and some text: keeps the text and ends with the idle sentence", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    try {
      const chunks = await collectQuick({ events: [textChunk("已经到了的")], stall: true, stallMs: 10_000 });
      expect(chunks).toEqual([{ type: "text", content: "已经到了的" }, { type: "error", error: idleText(300) }]);
      expect(idleText(300).startsWith(STREAM_IDLE)).toBe(true);
    } finally {
      log.mockRestore();
    }
  });

  it("before any response: ends with the idle sentence instead of waiting on", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    try {
      const seen = server.requests.length;
      expect(await collectQuick({ hang: true, stallMs: 10_000 })).toEqual([{ type: "error", error: idleText(300) }]);
      await vi.waitFor(() => expect(server.requests[seen]?.aborted).toBe(true));
    } finally {
      log.mockRestore();
    }
  });

  it("while it keeps sending: is not given up, however long the whole reply takes", async () => {
    const chunks = await collectQuick(pacedTextReply(["一", "二", "三", "四", "五", "六"], 100));
    expect(texts(chunks).join("")).toBe("一二三四五六");
    expect(chunks.at(-1)).toEqual({ type: "done", finish_reason: "stop" });
  });
});

describe("cancelling and failing", () => {
  it("reports a stream cancelled mid-body as cancelled, without the half-received tool call", async () => {
    server.chat({
      events: [textChunk("一半"), toolCallChunk({ index: 0, id: "c", name: "t", arguments: '{"a":' })],
      stall: true,
    });
    const controller = new AbortController();
    const chunks: StreamChunk[] = [];
    const started = Date.now();
    for await (const chunk of providerFor().stream(controller.signal, { messages: USER })) {
      chunks.push(chunk);
      if (chunk.type === "text") setTimeout(() => controller.abort(), 50);
    }
    expect(chunks).toEqual([{ type: "text", content: "一半" }, { type: "done", cancelled: true }]);
    expect(Date.now() - started).toBeLessThan(5000);
  });

  it("reports a connection dropped mid-body as an error", async () => {
    const chunks = await collect({ events: [textChunk("半")], stall: true, stallMs: 50 });
    expect(chunks.slice(0, 1)).toEqual([{ type: "text", content: "半" }]);
    expect(chunks.slice(1)).toEqual([{ type: "error", error: expect.stringMatching(/.+/) as string }]);
  });

  it("raises the transport's abort error when cancelled before the response", async () => {
    server.chat({ hang: true, stallMs: 5000 });
    const controller = new AbortController();
    const seen = server.requests.length;
    const iteration = (async () => {
      for await (const chunk of providerFor().stream(controller.signal, { messages: USER })) void chunk;
    })();
    await vi.waitFor(() => expect(server.requests.length).toBe(seen + 1));
    controller.abort();
    await expect(iteration).rejects.toMatchObject({ name: "AbortError" });
  });

  it("raises the transport's error when nothing listens", async () => {
    const gone = await startAiServer();
    await gone.close();
    const stream = providerFor(gone.baseUrl).stream(new AbortController().signal, { messages: USER });
    await expect((async () => { for await (const c of stream) void c; })()).rejects.toThrow("fetch failed");
  });
});

describe("the request", () => {
  it("posts to the endpoint with the key and JSON content type", async () => {
    await collect({ events: [textChunk("ok")] });
    const request = server.requests.at(-1)!;
    expect(request.method).toBe("POST");
    expect(request.path).toBe("/v1/chat/completions");
    expect(request.headers["authorization"]).toBe("Bearer sk-test-123");
    expect(request.headers["content-type"]).toBe("application/json");
  });

  const tool = { type: "function" as const, function: { name: "t", description: "d", parameters: { type: "object" } } };
  it.each<[string, Partial<StreamOptions>, string[]]>([
    ["with no settings", {}, ["model", "messages", "stream"]],
    ["with an empty tool list", { tools: [], tool_choice: "required" }, ["model", "messages", "stream"]],
    ["with some settings", { temperature: 0, stop: ["\n"] }, ["model", "messages", "temperature", "stream", "stop"]],
    [
      "with every setting",
      { stop: "END", tools: [tool], response_format: { type: "json_object" }, top_p: 0.9, temperature: 0.2, max_tokens: 64, model: "other" },
      ["model", "messages", "max_tokens", "temperature", "top_p", "stream", "response_format", "tools", "tool_choice", "stop"],
    ],
  ])("orders and omits the body members %s", async (_name, options, keys) => {
    await collect({ events: [textChunk("ok")] }, options);
    const { body, rawBody } = server.requests.at(-1)!;
    expect(Object.keys(JSON.parse(rawBody) as object)).toEqual(keys);
    expect(body).toMatchObject({ model: options.model ?? "test-model", stream: true });
    if (options.tools?.length) expect(body).toMatchObject({ tools: [tool], tool_choice: "auto" });
  });

  it("keeps the given tool_choice", async () => {
    await collect({ events: [textChunk("ok")] }, { tools: [tool], tool_choice: "required" });
    expect(server.requests.at(-1)!.body).toMatchObject({ tool_choice: "required" });
  });

  it("sends only messages with content, tool calls or the tool role", async () => {
    const call = { id: "c1", type: "function" as const, function: { name: "t", arguments: "{}" } };
    const messages: AgentMessage[] = [
      { role: "system", content: "系统" },
      { role: "user", content: "问" },
      { role: "assistant", content: "" },
      { role: "assistant", content: "", toolCalls: [call] },
      { role: "tool", content: "", toolCallId: "c1", name: "t" },
      { role: "user", content: "再问", toolCalls: [] },
    ];
    await collect({ events: [textChunk("ok")] }, { messages });
    expect(server.requests.at(-1)!.body).toMatchObject({
      messages: [
        { role: "system", content: "系统" },
        { role: "user", content: "问" },
        { role: "assistant", content: "", tool_calls: [call] },
        { role: "tool", content: "", tool_call_id: "c1", name: "t" },
        { role: "user", content: "再问" },
      ],
    });
    expect(JSON.parse(server.requests.at(-1)!.rawBody).messages[4]).toEqual({ role: "user", content: "再问" });
  });

  it.each([
    ["", "/v1/chat/completions"],
    ["/v1//", "/v1/chat/completions"],
    ["/api/v3/", "/api/v3/chat/completions"],
    ["/v1beta", "/v1beta/v1/chat/completions"],
  ])("sends a base URL ending in %j to %s", async (suffix, path) => {
    server.chat({ events: [textChunk("ok")] });
    for await (const c of providerFor(server.origin + suffix).stream(new AbortController().signal, { messages: USER })) void c;
    expect(server.requests.at(-1)!.path).toBe(path);
  });
});

describe("the scripted server", () => {
  it("answers the preflight of a page served from the application's scheme", async () => {
    const response = await fetch(`${server.baseUrl}/chat/completions`, {
      method: "OPTIONS",
      headers: {
        Origin: "quenlow://localhost",
        "Access-Control-Request-Method": "POST",
        "Access-Control-Request-Headers": "authorization,content-type",
      },
    });
    expect(response.status).toBe(204);
    expect(response.headers.get("access-control-allow-origin")).toBe("quenlow://localhost");
    expect(response.headers.get("access-control-allow-methods")).toContain("POST");
    expect(response.headers.get("access-control-allow-headers")?.toLowerCase()).toContain("authorization");
    expect(server.requests.at(-1)?.method).toBe("OPTIONS");
  });

  it("serves the model list, and refuses a path it does not know", async () => {
    server.models({ json: { data: [{ id: "test-model", max_tokens: 8192 }] } });
    const models = await fetch(`${server.baseUrl}/models`);
    expect(models.headers.get("access-control-allow-origin")).toBe("quenlow://localhost");
    expect(await models.json()).toEqual({ data: [{ id: "test-model", max_tokens: 8192 }] });
    expect((await fetch(`${server.origin}/elsewhere`)).status).toBe(404);
  });
});
