// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AgentRunner, maxStepsText, PERMISSION_TIMEOUT_MS } from "./agentRunner";
import { ChatPanel, type ChatPanelRunRequest, type ChatPanelRunner } from "./ChatPanel";
import type { ToolContext, ToolDefinition } from "./toolRegistry";
import type { ChatProvider, StreamChunk } from "./types";
import { API_KEY_UNUSABLE, BASE_URL_NOT_HTTPS, BASE_URL_UNPARSABLE } from "./endpoint";
import { STREAM_CUT_SHORT, STREAM_SERVICE_ERROR } from "./eventStream";

afterEach(cleanup);

const CONNECTION = { apiBaseUrl: "https://api.example.com/v1", apiKey: "sk-1" };

function type(text: string, shiftKey = false) {
  const input = screen.getByPlaceholderText("输入消息...");
  fireEvent.change(input, { target: { value: text } });
  fireEvent.keyDown(input, { key: "Enter", shiftKey });
}

describe("ChatPanel", () => {
  it("sends the opening message as the first assistant entry and streams the reply", async () => {
    const requests: ChatPanelRunRequest[] = [];
    const runner: ChatPanelRunner = async (request) => {
      requests.push(request);
      request.onEvent({ type: "text", content: "**答案**是 $x$" });
    };
    render(<ChatPanel {...CONNECTION} initialMessage="你好，有什么问题？" systemPrompt="做题助手" agentRunner={runner} />);
    await act(async () => type("  解释一下  "));
    expect(requests[0]).toMatchObject({
      systemPrompt: "做题助手",
      modelName: "gpt-3.5-turbo",
      messages: [
        { role: "assistant", content: "你好，有什么问题？" },
        { role: "user", content: "解释一下" },
      ],
    });
    expect(screen.getByText("答案").tagName).toBe("STRONG");
    expect(screen.getByPlaceholderText("输入消息...")).toHaveProperty("value", "");
  });

  it.each([
    ["Shift+Enter", "问题", true],
    ["a text of spaces", "   ", false],
  ])("does not send %s", async (_name, text, shift) => {
    const runner = vi.fn<ChatPanelRunner>(async () => {});
    render(<ChatPanel {...CONNECTION} agentRunner={runner} />);
    await act(async () => type(text, shift));
    expect(runner).not.toHaveBeenCalled();
  });

  it("asks for a connection when the base URL or key is missing", async () => {
    render(<ChatPanel apiBaseUrl="https://x" agentRunner={async () => {}} />);
    await act(async () => type("问题"));
    expect(screen.getByText("请配置 API 连接信息")).toBeTruthy();
  });

  it("marks a drawing call done and ignores a result that is not JSON", async () => {
    const onMathDrawResult = vi.fn();
    const runner: ChatPanelRunner = async ({ onEvent }) => {
      onEvent({ type: "tool_start", toolName: "math_draw", toolCallId: "c1", args: {} });
      onEvent({ type: "tool_result", toolName: "math_draw", toolCallId: "c1", result: "not json" });
      onEvent({ type: "tool_start", toolName: "math_draw", toolCallId: "c2", args: {} });
      onEvent({ type: "tool_result", toolName: "math_draw", toolCallId: "c2", result: '{"action":"draw"}' });
    };
    render(<ChatPanel {...CONNECTION} agentRunner={runner} onMathDrawResult={onMathDrawResult} />);
    await act(async () => type("画图"));
    expect(screen.getAllByText("math_draw ✓")).toHaveLength(2);
    expect(onMathDrawResult.mock.calls).toEqual([[{ action: "draw" }]]);
  });

  const eventOf = (error: string): ChatPanelRunner => async ({ onEvent }) => onEvent({ type: "error", error });
  const raising = (message: string): ChatPanelRunner => async () => Promise.reject(new Error(message));
  it.each<[string, ChatPanelRunner, string]>([
    ["the client's status text", eventOf("API Key 无效"), "API Key 无效"],
    ["a reply cut short", eventOf(STREAM_CUT_SHORT), STREAM_CUT_SHORT],
    ["the service's own message", eventOf(`${STREAM_SERVICE_ERROR}quota exceeded`), `${STREAM_SERVICE_ERROR}quota exceeded`],
    ["a key that cannot be sent", raising(API_KEY_UNUSABLE), API_KEY_UNUSABLE],
    ["a refused plain-http address", raising("Production requires HTTPS, got: http:"), BASE_URL_NOT_HTTPS],
    ["a refused unparsable address", raising("Invalid baseUrl: api"), BASE_URL_UNPARSABLE],
    ["a transport's raw failure", raising("Failed to fetch"), "网络连接失败，请检查网络"],
  ])("shows %s as the client says it and keeps both messages", async (_name, runner, text) => {
    render(<ChatPanel {...CONNECTION} agentRunner={runner} />);
    await act(async () => type("问题"));
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.getByText("问题")).toBeTruthy();
  });

  it("shows each tool call's ending apart from done", async () => {
    const runner: ChatPanelRunner = async ({ onEvent }) => {
      const ended = [
        ["ran", undefined],
        ["refused", "refused"],
        ["late", "timed_out"],
        ["stopped", "stopped"],
        ["weather", "unknown_tool"],
        ["denied", "denied"],
      ] as const;
      for (const [name, outcome] of ended) {
        onEvent({ type: "tool_start", toolName: name, toolCallId: name, args: {} });
        onEvent({ type: "tool_result", toolName: name, toolCallId: name, result: "r", ...(outcome ? { outcome } : {}) });
      }
      onEvent({ type: "tool_start", toolName: "broken", toolCallId: "broken", args: {} });
      onEvent({ type: "tool_error", toolName: "broken", toolCallId: "broken", error: "invalid tool arguments JSON: x" });
    };
    render(<ChatPanel {...CONNECTION} agentRunner={runner} />);
    await act(async () => type("做事"));
    expect([...document.querySelectorAll("[data-tool-call]")].map((row) => row.textContent)).toEqual([
      "ran ✓",
      "refused ✗ 已拒绝",
      "late ✗ 确认超时，未执行",
      "stopped ✗ 已停止",
      "weather ✗ 没有这个工具",
      "denied ✗ 已被权限规则禁止",
      "broken ✗ 失败",
    ]);
  });

  it.each<[string, ChatPanelRunner, string[]]>([
    ["an empty reply", async ({ onEvent }) => onEvent({ type: "done", totalSteps: 1 }), ["模型没有返回任何内容"]],
    [
      "a reply cut by the length limit",
      async ({ onEvent }) => {
        onEvent({ type: "text", content: "答到一半" });
        onEvent({ type: "done", totalSteps: 1, finishReason: "length" });
      },
      ["回答达到长度上限，后面的内容被截断了"],
    ],
    [
      "an empty reply stopped by the content filter",
      async ({ onEvent }) => onEvent({ type: "done", totalSteps: 1, finishReason: "content_filter" }),
      ["模型没有返回任何内容", "回答被服务的内容审核拦截，可能不完整"],
    ],
    ["a whole reply", async ({ onEvent }) => onEvent({ type: "text", content: "完整" }), []],
  ])("notes under %s what the text alone does not say", async (_name, runner, notes) => {
    render(<ChatPanel {...CONNECTION} agentRunner={runner} />);
    await act(async () => type("问题"));
    expect([...document.querySelectorAll("[data-reply-note]")].map((note) => note.textContent)).toEqual(notes);
  });

  it("ends a turn that used all its steps with a sentence", async () => {
    render(<ChatPanel {...CONNECTION} agentRunner={async ({ onEvent }) => onEvent({ type: "max_steps", steps: 10 })} />);
    await act(async () => type("问题"));
    expect(screen.getByText(maxStepsText(10))).toBeTruthy();
  });

  it("stops a running turn from its stop control, keeps what arrived and takes a new question", async () => {
    const signals: AbortSignal[] = [];
    const runner: ChatPanelRunner = (request) => {
      signals.push(request.signal);
      if (signals.length > 1) {
        request.onEvent({ type: "text", content: "第二个回答" });
        return Promise.resolve();
      }
      request.onEvent({ type: "text", content: "写到一半" });
      // The first turn ends only when stopped, and then still releases a late piece.
      return new Promise((resolve) =>
        request.signal.addEventListener("abort", () => {
          request.onEvent({ type: "text", content: "（迟到的）" });
          resolve();
        }),
      );
    };
    render(<ChatPanel {...CONNECTION} agentRunner={runner} />);
    await act(async () => type("第一个问题"));
    expect(screen.getByPlaceholderText("输入消息...")).toHaveProperty("disabled", true);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "停止生成" })));
    expect(signals[0]?.aborted).toBe(true);
    expect(screen.getByText("已停止生成")).toBeTruthy();
    expect(screen.getByPlaceholderText("输入消息...")).toHaveProperty("disabled", false);
    await act(async () => type("第二个问题"));
    expect(screen.getByText("第二个回答")).toBeTruthy();
    expect(screen.getByText("写到一半（迟到的）")).toBeTruthy();
  });

  it("opens the drawer from its round button and closes it from the header", () => {
    render(<ChatPanel {...CONNECTION} mode="drawer" title="AI 助手" />);
    expect(screen.queryByPlaceholderText("输入消息...")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "打开 AI 助手" }));
    expect(screen.getByText("AI 助手")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "关闭" }));
    expect(screen.getByRole("button", { name: "打开 AI 助手" })).toBeTruthy();
  });

  it("cancels a running turn when it is removed", async () => {
    let signal: AbortSignal | undefined;
    const runner: ChatPanelRunner = (request) => {
      signal = request.signal;
      return new Promise(() => {});
    };
    const { unmount } = render(<ChatPanel {...CONNECTION} agentRunner={runner} />);
    await act(async () => type("问题"));
    expect(signal?.aborted).toBe(false);
    unmount();
    expect(signal?.aborted).toBe(true);
  });

  describe("a tool that asks first", () => {
    const noteTool: ToolDefinition = {
      name: "summarize_notes",
      description: "读笔记",
      schema: { type: "object", properties: {} },
      meta: { requiresApproval: true },
      readOnly: true,
      execute: async () => "笔记正文",
    };
    const context = { db: {}, settings: {}, fs: {}, fetch } as unknown as ToolContext;
    // One step that calls the tool, then a closing reply.
    function scriptedProvider(): ChatProvider {
      let step = 0;
      return {
        kind: "openai",
        async *stream(): AsyncIterable<StreamChunk> {
          step += 1;
          if (step === 1) {
            yield { type: "tool_call", toolCall: { id: "n1", type: "function", function: { name: "summarize_notes", arguments: '{"query":"牛顿"}' } } };
          } else {
            yield { type: "text", content: "好的" };
          }
          yield { type: "done" };
        },
      };
    }
    const results: string[] = [];
    const runner: ChatPanelRunner = async ({ messages, signal, onEvent, toolContext }) => {
      const finished = await new AgentRunner(scriptedProvider(), { tools: [noteTool] }).run("m", messages, signal, onEvent, toolContext);
      results.push(finished.find((m) => m.role === "tool")!.content);
    };

    afterEach(() => {
      results.length = 0;
      vi.useRealTimers();
    });

    it.each([
      ["允许", "笔记正文"],
      ["拒绝", 'Tool "summarize_notes" denied by user or timeout'],
    ])("shows the tool and its arguments, and %s decides the call", async (choice, result) => {
      render(<ChatPanel {...CONNECTION} agentRunner={runner} toolContext={context} />);
      await act(async () => type("总结笔记"));
      const ask = await screen.findByRole("group", { name: "工具调用确认" });
      expect(ask.textContent).toContain("summarize_notes");
      expect(ask.textContent).toContain('{"query":"牛顿"}');
      await act(async () => fireEvent.click(screen.getByRole("button", { name: choice })));
      await screen.findByText("好的");
      expect(screen.queryByRole("group", { name: "工具调用确认" })).toBeNull();
      expect(results).toEqual([result]);
    });

    it("counts an ask left unanswered for the timeout as refused, and takes the confirmation away", async () => {
      vi.useFakeTimers();
      render(<ChatPanel {...CONNECTION} agentRunner={runner} toolContext={context} />);
      await act(async () => type("总结笔记"));
      await act(async () => {
        await vi.advanceTimersByTimeAsync(0);
      });
      expect(screen.getByRole("group", { name: "工具调用确认" })).toBeTruthy();
      await act(async () => {
        await vi.advanceTimersByTimeAsync(PERMISSION_TIMEOUT_MS);
      });
      expect(screen.queryByRole("group", { name: "工具调用确认" })).toBeNull();
      expect(screen.getByText("好的")).toBeTruthy();
      expect(results).toEqual(['Tool "summarize_notes" denied by user or timeout']);
    });
  });
});
