// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ChatPanel, type ChatPanelRunRequest, type ChatPanelRunner } from "./ChatPanel";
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
});
