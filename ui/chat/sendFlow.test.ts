import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { finishChunk, startAiServer, textChunk, toolCallChunk, type AiServer } from "../../tests/fixtures/ai-server/server.mjs";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data/database";
import { settingsStore, type ModelConfig } from "../settings";
import { chatService, estimateTokens } from "./chatService";
import { chatStore } from "./chatStore";
import { messageRepository } from "./messageRepository";
import {
  idleText,
  maxStepsText,
  PERMISSION_TIMEOUT_MS,
  STREAM_CUT_SHORT,
  STREAM_SERVICE_ERROR,
  streamTimeouts,
  type ToolDefinition,
} from "../ai";
import { answerPermission, cancelTurn, DATA_UNREADABLE, NO_MODEL_ERROR, sendMessage, storeRepliesBeforeQuit, switchSession } from "./sendFlow";
import { sessionRepository } from "./sessionRepository";
import { sessionStore } from "./sessionStore";
import { openPageDatabase } from "../data/testing/databases";
import { emptyChat } from "./testing/chatDatabase";
import { pacedReply } from "./testing/scriptedReplies";

let server: BridgeServer;
let db: Database;
let ai: AiServer;

function model(baseUrl: string): ModelConfig {
  return {
    id: "m1",
    name: "测试模型",
    modelName: "test-model",
    baseUrl,
    // An older plain-Base64 key, which decodes without the secret store.
    apiKeyEncoded: btoa("sk-test"),
    enabled: true,
    connectionStatus: "connected",
    contextWindow: 8000,
    providerKind: "ollama",
  };
}

function useModel(m: ModelConfig | null): void {
  settingsStore.setState({ models: m ? [m] : [], activeModelId: m?.id ?? null, loadError: null });
}

async function openNewSession(): Promise<string> {
  const session = (await sessionStore.getState().createSession("新对话", "test-model"))!;
  await switchSession(session.id);
  return session.id;
}

const sentMessages = (index: number) => (ai.requests.filter((r) => r.method === "POST")[index].body as { messages: unknown }).messages;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
  ai = await startAiServer();
});
afterAll(async () => {
  await ai.close();
  await server.stop();
});
beforeEach(async () => {
  ai.reset();
  await emptyChat(db, { loaded: true });
  useModel(model(ai.baseUrl));
});

describe("sending a message", () => {
  it("sends the system prompt and the conversation without the placeholder, and stores the answer", async () => {
    const sessionId = await openNewSession();
    ai.chat({ events: [textChunk("导数是"), textChunk("变化率。"), finishChunk("stop")] });
    await sendMessage("  什么是导数？  ", { systemPrompt: "用户正在讨论任务：微积分。请围绕这个任务提供帮助。" });
    ai.chat({ events: [textChunk("例如 $x^2$ 的导数是 $2x$。"), finishChunk("stop")] });
    await sendMessage("举个例子", { systemPrompt: "用户正在讨论任务：微积分。请围绕这个任务提供帮助。" });

    expect(sentMessages(1)).toEqual([
      { role: "system", content: "用户正在讨论任务：微积分。请围绕这个任务提供帮助。" },
      { role: "user", content: "什么是导数？" },
      { role: "assistant", content: "导数是变化率。" },
      { role: "user", content: "举个例子" },
    ]);
    const stored = await messageRepository.findBySession(sessionId);
    expect(stored.map((m) => [m.role, m.content])).toEqual([
      ["user", "什么是导数？"],
      ["assistant", "导数是变化率。"],
      ["user", "举个例子"],
      ["assistant", "例如 $x^2$ 的导数是 $2x$。"],
    ]);
    expect(chatStore.getState().messages.map((m) => m.id)).toEqual(stored.map((m) => m.id));
    expect(chatStore.getState()).toMatchObject({ isStreaming: false, error: null });
    expect(chatStore.getState().messages.every((m) => !m.isStreaming)).toBe(true);
  });

  it.each([
    ["a text longer than 30 characters is cut and marked", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十ABCDE", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十..."],
    ["characters outside the basic plane count once", "😀".repeat(31), `${"😀".repeat(30)}...`],
    ["a text of exactly 30 characters is kept", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"],
  ])("names the session after its first question: %s", async (_name, question, title) => {
    const sessionId = await openNewSession();
    ai.chat({ events: [textChunk("好"), finishChunk("stop")] }, { events: [textChunk("好"), finishChunk("stop")] });
    await sendMessage(question);
    await sendMessage("第二个问题不改名");
    expect((await sessionRepository.findById(sessionId))!.title).toBe(title);
    expect(sessionStore.getState().sessions[0].title).toBe(title);
  });

  it("starts a session for a question typed while none is open", async () => {
    ai.chat({ events: [textChunk("你好！"), finishChunk("stop")] });
    await sendMessage("你好");
    const [session] = await sessionRepository.findAll();
    expect(session).toMatchObject({ title: "你好", model: "test-model" });
    expect(chatStore.getState().sessionId).toBe(session.id);
    expect((await messageRepository.findBySession(session.id)).map((m) => m.content)).toEqual(["你好", "你好！"]);
  });

  it("ignores blank text and a send while a reply streams", async () => {
    await openNewSession();
    await sendMessage("   ");
    chatStore.getState().setStreaming(true);
    await sendMessage("问题");
    expect(chatStore.getState().messages).toEqual([]);
    expect(ai.requests).toEqual([]);
  });
});

describe("failures", () => {
  it("asks for a model when none is active and adds nothing", async () => {
    await openNewSession();
    useModel(null);
    await sendMessage("问题");
    expect(chatStore.getState()).toMatchObject({ error: NO_MODEL_ERROR, messages: [], isStreaming: false });
  });

  it("shows the client's status text and stores the empty reply", async () => {
    const sessionId = await openNewSession();
    ai.chat({ status: 401, body: { error: "bad key" } });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await sendMessage("问题");
    expect(chatStore.getState().error).toBe("API Key 无效（HTTP 401）：bad key");
    expect((await messageRepository.findBySession(sessionId)).map((m) => [m.role, m.content])).toEqual([
      ["user", "问题"],
      ["assistant", ""],
    ]);
  });

  it("refuses a plain-http remote base URL before any request, keeping the question", async () => {
    const sessionId = await openNewSession();
    useModel(model("http://example.com/v1"));
    await sendMessage("问题");
    expect(chatStore.getState().error).toBe("Production requires HTTPS, got: http:");
    expect(chatStore.getState().messages.map((m) => m.role)).toEqual(["user", "assistant"]);
    expect((await messageRepository.findBySession(sessionId)).map((m) => m.role)).toEqual(["user"]);
  });

  it.each([
    [
      "an error object in the stream",
      { events: [textChunk("先说一句，"), { error: { message: "quota exceeded", type: "insufficient_quota" } }] },
      `${STREAM_SERVICE_ERROR}quota exceeded`,
      "先说一句，",
    ],
    ["an error given as text in the stream", { events: [{ error: "model overloaded" }] }, `${STREAM_SERVICE_ERROR}model overloaded`, ""],
    [
      "a connection closed before the reply ended",
      { events: [textChunk("只说了"), textChunk("一半")], done: false },
      STREAM_CUT_SHORT,
      "只说了一半",
    ],
  ])("reports %s and keeps the text that came", async (_name, reply, error, content) => {
    const sessionId = await openNewSession();
    vi.spyOn(console, "error").mockImplementation(() => {});
    ai.chat(reply);
    await sendMessage("问题");
    expect(chatStore.getState()).toMatchObject({ error, isStreaming: false });
    expect((await messageRepository.findBySession(sessionId)).map((m) => [m.role, m.content])).toEqual([
      ["user", "问题"],
      ["assistant", content],
    ]);
  });

  it("says the models could not be read, not that none is set, when the settings failed to load", async () => {
    await openNewSession();
    useModel(null);
    settingsStore.setState({ loadError: "数据库连接失败，请重试" });
    await sendMessage("问题");
    expect(chatStore.getState()).toMatchObject({ error: `${DATA_UNREADABLE}：数据库连接失败，请重试`, messages: [] });
  });

  it("shows the transport's message when the server cannot be reached", async () => {
    await openNewSession();
    const closed = await startAiServer();
    await closed.close();
    useModel(model(closed.baseUrl));
    await sendMessage("问题");
    expect(chatStore.getState().error).toMatch(/fetch failed|ECONNREFUSED/i);
    expect(chatStore.getState().isStreaming).toBe(false);
  });
});

describe("stopping a reply", () => {
  const LONG = Array.from({ length: 40 }, (_, i) => `第${i}段内容，`);

  it("stores the partial reply once and lets the next turn run untouched", async () => {
    const sessionId = await openNewSession();
    ai.chat(pacedReply(LONG, 15), { events: [textChunk("第二个回答完整。"), finishChunk("stop")] });
    const first = sendMessage("写一篇长文");
    await vi.waitFor(() => expect(chatStore.getState().messages[1]?.content.length).toBeGreaterThan(40), { interval: 5 });
    cancelTurn();
    expect(chatService.currentAbortController).toBeNull();
    const second = sendMessage("再来一个短的");
    await Promise.all([first, second]);

    const memory = chatStore.getState().messages;
    expect(memory.map((m) => m.role)).toEqual(["user", "assistant", "user", "assistant"]);
    expect(memory[1]).toMatchObject({ cancelled: true, isStreaming: false });
    expect(memory[3].content).toBe("第二个回答完整。");
    expect(memory[3].cancelled).toBeUndefined();
    expect(LONG.join("").startsWith(memory[1].content)).toBe(true);
    expect(memory[1].content.length).toBeLessThan(LONG.join("").length);

    const stored = await messageRepository.findBySession(sessionId);
    expect(stored.map((m) => [m.id, m.content])).toEqual(memory.map((m) => [m.id, m.content]));
    expect(chatStore.getState()).toMatchObject({ isStreaming: false, error: null });
  });

  it("gives text the stopped turn still held to that turn's reply, never to the next one", async () => {
    const sessionId = await openNewSession();
    // Short pieces are held back by the agent loop until the reply grows; a
    // stop releases them after the next turn may already have begun.
    ai.chat(
      { events: [textChunk("甲"), textChunk("乙"), textChunk("丙")], stall: true, stallMs: 3000 },
      { events: [textChunk("第二个回答。"), finishChunk("stop")] },
    );
    const first = sendMessage("问题一");
    await vi.waitFor(() => expect(ai.requests.filter((r) => r.method === "POST")).toHaveLength(1), { interval: 5 });
    // A pause the test is about: the held-back pieces must not show within it.
    await new Promise((r) => setTimeout(r, 150));
    expect(chatStore.getState().messages[1].content).toBe("");
    cancelTurn();
    const second = sendMessage("问题二");
    await Promise.all([first, second]);

    const memory = chatStore.getState().messages;
    expect(memory.map((m) => m.content)).toEqual(["问题一", "甲乙丙", "问题二", "第二个回答。"]);
    expect(memory[3]).toMatchObject({ isStreaming: false });
    expect((await messageRepository.findBySession(sessionId)).map((m) => m.content)).toEqual(memory.map((m) => m.content));
  });

  it("stores the streaming reply as it stands when the program quits, marked as stopped", async () => {
    const sessionId = await openNewSession();
    ai.chat(pacedReply(LONG, 15));
    const turn = sendMessage("写一篇长文");
    await vi.waitFor(() => expect(chatStore.getState().messages[1]?.content.length).toBeGreaterThan(40), { interval: 5 });

    await storeRepliesBeforeQuit();

    const stored = await messageRepository.findBySession(sessionId);
    const shown = chatStore.getState().messages;
    expect(stored.map((m) => [m.role, m.content])).toEqual(shown.map((m) => [m.role, m.content]));
    expect(stored[1].content.length).toBeGreaterThan(40);
    expect(stored[1].content.length).toBeLessThan(LONG.join("").length);
    expect(shown[1]).toMatchObject({ cancelled: true, isStreaming: false });
    expect(chatStore.getState().isStreaming).toBe(false);
    await turn;
  });

  it("cancels a turn stopped before its request was sent", async () => {
    await openNewSession();
    ai.chat({ events: [textChunk("不应出现"), finishChunk("stop")] });
    const turn = sendMessage("问题");
    cancelTurn();
    await turn;
    expect(chatStore.getState().messages[1]).toMatchObject({ content: "", cancelled: true });
    expect(ai.requests.filter((r) => r.method === "POST")).toEqual([]);
  });
});

describe("a tool that asks first", () => {
  const askedTool: ToolDefinition = {
    name: "generate_exercise",
    description: "出题",
    schema: { type: "object", properties: {} },
    meta: { requiresApproval: true },
    readOnly: false,
    execute: async () => "出好了",
  };
  const toolTurn = () =>
    ai.chat(
      { events: [toolCallChunk({ index: 0, id: "ask-1", name: "generate_exercise", arguments: '{"topic":"导数"}' }), finishChunk("tool_calls")] },
      { events: [textChunk("好的"), finishChunk("stop")] },
    );
  const toolMessage = () => (sentMessages(1) as { role: string; content: string }[]).find((m) => m.role === "tool")?.content;

  beforeEach(() => {
    chatService.tools = [askedTool];
  });
  afterEach(() => {
    chatService.tools = [];
    vi.useRealTimers();
  });

  it.each([
    [true, "出好了"],
    [false, 'Tool "generate_exercise" denied by user or timeout'],
  ])("waits on screen with the call's arguments; the answer %s decides it", async (allowed, told) => {
    await openNewSession();
    toolTurn();
    const turn = sendMessage("出一道导数题");
    await vi.waitFor(() => expect(chatStore.getState().permissionAsk).not.toBeNull(), { timeout: 10000 });
    expect(chatStore.getState().permissionAsk).toMatchObject({ toolName: "generate_exercise", args: { topic: "导数" } });
    answerPermission(allowed);
    expect(chatStore.getState().permissionAsk).toBeNull();
    await turn;
    expect(toolMessage()).toBe(told);
    expect(chatStore.getState().messages.at(-1)?.content).toBe("好的");
  });

  it("is refused, and taken off the screen, when nobody answers within the timeout", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"], shouldAdvanceTime: true });
    await openNewSession();
    toolTurn();
    const turn = sendMessage("出一道导数题");
    await vi.waitFor(() => expect(chatStore.getState().permissionAsk).not.toBeNull(), { timeout: 10000 });
    await vi.advanceTimersByTimeAsync(PERMISSION_TIMEOUT_MS);
    expect(chatStore.getState().permissionAsk).toBeNull();
    await turn;
    expect(toolMessage()).toBe('Tool "generate_exercise" denied by user or timeout');
  });
});

describe("what a turn leaves behind", () => {
  const readTool: ToolDefinition = {
    name: "search_knowledge",
    description: "查知识点",
    schema: { type: "object", properties: {} },
    meta: { requiresApproval: false },
    readOnly: true,
    execute: async () => "找到了",
  };
  const askedTool: ToolDefinition = { ...readTool, name: "generate_exercise", readOnly: false, execute: async () => "出好了" };
  const stored = async (sessionId: string) => (await messageRepository.findBySession(sessionId)).at(-1)!;
  const defaultIdle = streamTimeouts.idleMs;

  beforeEach(() => {
    chatService.tools = [readTool, askedTool];
  });
  afterEach(() => {
    chatService.tools = [];
    streamTimeouts.idleMs = defaultIdle;
  });

  it("a silent service: the text so far is kept, shown and stored, with the idle sentence", async () => {
    streamTimeouts.idleMs = 300;
    vi.spyOn(console, "error").mockImplementation(() => {});
    const sessionId = await openNewSession();
    ai.chat({ events: [textChunk("先说一半")], stall: true, stallMs: 10_000 });
    await sendMessage("问题");
    expect(chatStore.getState()).toMatchObject({ error: idleText(300), isStreaming: false });
    expect(chatStore.getState().messages.at(-1)).toMatchObject({ content: "先说一半", isStreaming: false });
    expect((await stored(sessionId)).content).toBe("先说一半");
  });

  it("content as a list of parts is the reply's text", async () => {
    const sessionId = await openNewSession();
    const part = (text: string) => ({ choices: [{ index: 0, delta: { content: [{ type: "text", text }] } }] });
    ai.chat({ events: [part("第一段，"), part("第二段。"), finishChunk("stop")] });
    await sendMessage("问题");
    expect((await stored(sessionId)).content).toBe("第一段，第二段。");
  });

  it.each([
    ["length", "length"],
    ["content_filter", "content_filter"],
    ["stop", undefined],
  ])("a reply ended by %s is marked with it in memory", async (reason, kept) => {
    await openNewSession();
    ai.chat({ events: [textChunk("答案"), finishChunk(reason)] });
    await sendMessage("问题");
    expect(chatStore.getState().messages.at(-1)?.finishReason).toBe(kept);
  });

  it("each tool call ends as what became of it, and is stored so", async () => {
    const sessionId = await openNewSession();
    const deep = `{"a":${"[".repeat(50_000)}${"]".repeat(50_000)}}`;
    ai.chat(
      {
        events: [
          toolCallChunk({ id: "ran", name: "search_knowledge", arguments: '{"query":"导数"}' }),
          toolCallChunk({ id: "refused", name: "generate_exercise", arguments: "{}" }),
          toolCallChunk({ id: "unknown", name: "weather", arguments: "{}" }),
          toolCallChunk({ id: "nameless", name: "", arguments: "{}" }),
          toolCallChunk({ id: "broken", name: "search_knowledge", arguments: '{"query":' }),
          toolCallChunk({ id: "deep", name: "search_knowledge", arguments: deep }),
          finishChunk("tool_calls"),
        ],
      },
      { events: [textChunk("查完了"), finishChunk("stop")] },
    );
    const turn = sendMessage("查一下");
    await vi.waitFor(() => expect(chatStore.getState().permissionAsk).not.toBeNull(), { timeout: 10000 });
    answerPermission(false);
    await turn;
    const calls = (await stored(sessionId)).toolCalls!.map(({ id, status, outcome }) => [id, status, outcome]);
    expect(calls).toEqual([
      ["ran", "done", undefined],
      ["refused", "error", "refused"],
      ["unknown", "error", "unknown_tool"],
      ["nameless", "error", "unknown_tool"],
      ["broken", "error", undefined],
      ["deep", "error", undefined],
    ]);
    expect((await stored(sessionId)).content).toBe("查完了");
  });

  it("a model that calls a tool at every step ends with a sentence after ten steps", async () => {
    const sessionId = await openNewSession();
    let n = 0;
    const everyStep = () => ({ events: [toolCallChunk({ index: 0, id: `c${++n}`, name: "search_knowledge", arguments: "{}" }), finishChunk("tool_calls")] });
    ai.chat(...Array.from({ length: 10 }, () => everyStep));
    await sendMessage("查一下");
    expect(chatStore.getState().error).toBe(maxStepsText(10));
    expect((await stored(sessionId)).toolCalls).toHaveLength(10);
  });
});

describe("estimateTokens", () => {
  it.each([
    ["", 0],
    ["1234567", 2],
    ["12345678", 3],
    [["a".repeat(10), "b".repeat(20), "c".repeat(5)].join(" "), 11],
    ["😀".repeat(7), 2],
    ["\ud800ab\udc00", 2],
  ])("%j gives %i", (text, tokens) => {
    expect(estimateTokens(text)).toBe(tokens);
  });
});
