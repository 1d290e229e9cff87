// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { MemoryRouter, useLocation } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { startAiServer, type AiServer } from "../../tests/fixtures/ai-server/server.mjs";
import { BASE_URL_NOT_HTTPS, STREAM_CUT_SHORT } from "../ai";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data/database";
import { settingsStore } from "../settings";
import { SPEECH_UNAVAILABLE } from "./ChatInput";
import { ChatPage } from "./ChatPage";
import { chatStore } from "./chatStore";
import { messageRepository } from "./messageRepository";
import { sessionRepository } from "./sessionRepository";
import { sessionStore } from "./sessionStore";
import { openPageDatabase } from "../data/testing/databases";
import { emptyChat, TEST_MODEL as MODEL } from "./testing/chatDatabase";
import { pacedReply } from "./testing/scriptedReplies";

let server: BridgeServer;
let db: Database;

function Address() {
  const location = useLocation();
  return <output data-testid="address">{location.pathname + location.search}</output>;
}

function open(path: string) {
  return render(
    <StrictMode>
      <MemoryRouter initialEntries={[path]}>
        <ChatPage />
        <Address />
      </MemoryRouter>
    </StrictMode>,
  );
}

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(async () => {
  await emptyChat(db, { loaded: false });
  settingsStore.setState({ models: [MODEL], activeModelId: MODEL.id });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("opening the chat", () => {
  it("creates exactly one session for the task, even with effects run twice", async () => {
    open("/chat?taskId=t1&taskTitle=%E4%BA%8C%E6%AC%A1%E5%87%BD%E6%95%B0");
    expect(screen.getByText("正在讨论任务：二次函数")).toBeTruthy();
    await waitFor(() => expect(chatStore.getState().sessionId).not.toBeNull());
    // A pause the test is about: no second session may be created within it.
    await new Promise((r) => setTimeout(r, 50));
    const sessions = await sessionRepository.findAll();
    expect(sessions.map((s) => [s.title, s.model])).toEqual([["二次函数", "test-model"]]);
    expect(chatStore.getState().sessionId).toBe(sessions[0].id);

    cleanup();
    open("/chat?taskTitle=%E4%BA%8C%E6%AC%A1%E5%87%BD%E6%95%B0");
    // A pause the test is about: opening the task's chat again creates nothing within it.
    await new Promise((r) => setTimeout(r, 50));
    expect(await sessionRepository.findAll()).toHaveLength(1);
  });

  it("creates nothing without an active model; the picker and meter show their defaults", async () => {
    settingsStore.setState({ models: [{ ...MODEL, enabled: false }], activeModelId: null });
    open("/chat?taskTitle=x");
    // A pause the test is about: no session may be created within it.
    await new Promise((r) => setTimeout(r, 50));
    expect(await sessionRepository.findAll()).toEqual([]);
    expect([...screen.getByRole("combobox").querySelectorAll("option")].map((o) => o.textContent)).toEqual(["未配置模型"]);
    expect(screen.getByText("0 / 4096 tokens")).toBeTruthy();
    expect(screen.getByText("AI 助手")).toBeTruthy();
  });

  it("closing the banner clears the address and keeps the conversation", async () => {
    open("/chat?taskId=9&taskTitle=T");
    await waitFor(() => expect(chatStore.getState().sessionId).not.toBeNull());
    const sessionId = chatStore.getState().sessionId!;
    await act(() => chatStore.getState().loadMessages(sessionId));
    act(() => {
      chatStore.getState().addMessage({ sessionId, role: "user", content: "一二三四五六七八九十" });
      chatStore.getState().addMessage({ sessionId, role: "assistant", content: "a".repeat(20) });
      chatStore.getState().addMessage({ sessionId, role: "user", content: "12345" });
    });
    expect(await screen.findByText("11 / 4096 tokens")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "关闭任务上下文" }));
    expect(screen.getByTestId("address").textContent).toBe("/chat");
    expect(screen.queryByText(/正在讨论任务/)).toBeNull();
    expect(screen.getByText("12345")).toBeTruthy();
    expect(chatStore.getState().sessionId).toBe(sessionId);
    expect(await sessionRepository.findAll()).toHaveLength(1);
  });
});

describe("answers", () => {
  async function withAnswer() {
    const session = (await sessionStore.getState().createSession("t", "test-model"))!;
    chatStore.setState({ sessionId: session.id });
    const answer = chatStore.getState().addMessage({ sessionId: session.id, role: "assistant", content: "答案" })!;
    await chatStore.getState().saveMessage(answer);
    open("/chat");
    return answer.id;
  }

  it.each([
    ["有用 twice leaves it unrated", ["有用", "有用"], null],
    ["有用 then 没用 leaves it rated down", ["有用", "没用"], "down"],
  ])("%s", async (_name, clicks, stored) => {
    const id = await withAnswer();
    for (const name of clicks) {
      fireEvent.click(screen.getByRole("button", { name }));
      // Clicks apart in time, as a person's are: each one's write goes out before the next click.
      await act(() => new Promise((r) => setTimeout(r, 30)));
    }
    expect((await messageRepository.findById(id))!.feedback ?? null).toBe(stored);
    expect(screen.getByRole("button", { name: "没用" }).getAttribute("aria-pressed")).toBe(String(stored === "down"));
  });

  it("copies the answer and shows the check for two seconds", async () => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    await withAnswer();
    vi.useFakeTimers();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "复制" })));
    expect(writeText).toHaveBeenCalledWith("答案");
    expect(document.querySelector("[data-copied]")).not.toBeNull();
    await act(async () => vi.advanceTimersByTime(1900));
    expect(document.querySelector("[data-copied]")).not.toBeNull();
    await act(async () => vi.advanceTimersByTime(200));
    expect(document.querySelector("[data-copied]")).toBeNull();
  });
});

describe("the input", () => {
  it("shows stop instead of send while a reply streams, with the text box disabled", async () => {
    open("/chat");
    const box = screen.getByPlaceholderText("输入消息... (Enter 发送, Shift+Enter 换行)");
    expect(screen.getByRole("button", { name: "发送" })).toHaveProperty("disabled", true);
    act(() => chatStore.getState().setStreaming(true));
    await waitFor(() => expect(screen.getByRole("button", { name: "停止生成" })).toBeTruthy());
    expect(screen.queryByRole("button", { name: "发送" })).toBeNull();
    expect(box).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("button", { name: "停止生成" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "发送" })).toBeTruthy());
  });

  it("keeps a line break on Shift+Enter, and the microphone says it cannot listen", async () => {
    open("/chat");
    const box = screen.getByPlaceholderText("输入消息... (Enter 发送, Shift+Enter 换行)") as HTMLTextAreaElement;
    fireEvent.change(box, { target: { value: "第一行" } });
    const shifted = new KeyboardEvent("keydown", { key: "Enter", shiftKey: true, bubbles: true, cancelable: true });
    box.dispatchEvent(shifted);
    expect(shifted.defaultPrevented).toBe(false);
    expect(box.value).toBe("第一行");

    vi.useFakeTimers();
    fireEvent.click(screen.getByRole("button", { name: "语音输入" }));
    expect(document.querySelector("[data-speech-notice]")!.textContent).toBe(SPEECH_UNAVAILABLE);
    expect(box.disabled).toBe(false);
    expect(box.value).toBe("第一行");
    await act(async () => vi.advanceTimersByTime(4000));
    expect(screen.queryByText(SPEECH_UNAVAILABLE)).toBeNull();
  });
});

describe("the error strip", () => {
  it.each([
    ["WebKit's raw text for a refused connection", "Load failed", "网络连接失败，请检查网络"],
    ["the client's refusal of a plain-http address", "Production requires HTTPS, got: http:", BASE_URL_NOT_HTTPS],
    ["a reply cut short, as the client says it", STREAM_CUT_SHORT, STREAM_CUT_SHORT],
  ])("shows %s in Chinese words", async (_name, error, shown) => {
    open("/chat");
    act(() => chatStore.setState({ error }));
    expect((await screen.findByRole("alert")).textContent).toBe(`${shown}关闭`);
    fireEvent.click(screen.getByRole("button", { name: "关闭" }));
    expect(chatStore.getState().error).toBeNull();
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
  });
});

describe("following a growing reply", () => {
  // The engine's layout, played by hand since jsdom lays nothing out: the
  // view's heights, and the frame in which the content's new size is seen.
  function playLayout() {
    const observers: ResizeObserverCallback[] = [];
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(callback: ResizeObserverCallback) {
          observers.push(callback);
        }
        observe() {}
        disconnect() {}
      },
    );
    onTestFinished(() => {
      vi.unstubAllGlobals();
    });
    let height = 0;
    return {
      view(clientHeight: number) {
        const element = document.querySelector<HTMLElement>("[data-message-view]")!;
        Object.defineProperty(element, "scrollHeight", { configurable: true, get: () => height });
        Object.defineProperty(element, "clientHeight", { configurable: true, value: clientHeight });
        return element;
      },
      grow(to: number) {
        height = to;
      },
      frame() {
        act(() => observers.forEach((observer) => observer([], {} as ResizeObserver)));
      },
    };
  }

  it("follows again once the reader is back at the end, though the reply grew before their scroll was seen", async () => {
    const session = (await sessionStore.getState().createSession("t", "test-model"))!;
    chatStore.setState({ sessionId: session.id });
    chatStore.getState().addMessage({ sessionId: session.id, role: "user", content: "写一篇长文" });
    chatStore.getState().addMessage({ sessionId: session.id, role: "assistant", content: "第 1 部分" });
    const layout = playLayout();
    open("/chat");
    const view = layout.view(400);
    layout.grow(2000);
    layout.frame();
    expect(view.scrollTop).toBe(2000);

    // The reader turns the wheel upwards: the view stays where they put it.
    fireEvent.wheel(view, { deltaY: -500 });
    view.scrollTop = 200;
    fireEvent.scroll(view);
    layout.grow(2600);
    layout.frame();
    expect(view.scrollTop).toBe(200);

    // They go back to the end; before their scroll is seen the reply grows again.
    view.scrollTop = 2600 - 400;
    layout.grow(3000);
    fireEvent.scroll(view);
    layout.frame();
    expect(view.scrollTop).toBe(3000);
  });
});

describe("a question not taken, a stopped reply and another task", () => {
  let ai: AiServer;
  beforeAll(async () => {
    ai = await startAiServer();
  });
  afterAll(() => ai.close());

  const box = () => screen.getByPlaceholderText("输入消息... (Enter 发送, Shift+Enter 换行)") as HTMLTextAreaElement;
  function ask(text: string) {
    fireEvent.change(box(), { target: { value: text } });
    fireEvent.keyDown(box(), { key: "Enter" });
  }

  it.each([
    ["no model is active", () => settingsStore.setState({ models: [], activeModelId: null }), /^请先在设置中配置 AI 模型关闭$/],
    [
      "the session cannot be stored",
      () => db.execute("CREATE TRIGGER refuse_session BEFORE INSERT ON sessions BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
      /^无法创建对话：.*disk full.*关闭$/,
    ],
  ])("keeps the question in the box when %s, and says why", async (_case, arrange, shown) => {
    onTestFinished(async () => {
      await db.execute("DROP TRIGGER IF EXISTS refuse_session");
    });
    await arrange();
    open("/chat");
    ask(" 什么是导数？ ");
    expect((await screen.findByRole("alert")).textContent).toMatch(shown);
    await waitFor(() => expect(box().value).toBe(" 什么是导数？ "));
    expect(chatStore.getState().messages).toEqual([]);
  });

  it("marks a reply the student stopped as stopped", async () => {
    settingsStore.setState({ models: [{ ...MODEL, baseUrl: ai.baseUrl, apiKeyEncoded: btoa("sk-test") }], activeModelId: MODEL.id });
    ai.chat(pacedReply(Array.from({ length: 40 }, (_, i) => `第${i}段，`), 20));
    open("/chat");
    ask("写一篇长文");
    await waitFor(() => expect(chatStore.getState().messages[1]?.content.length).toBeGreaterThan(10));
    expect(document.querySelector("[data-stopped]")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "停止生成" }));
    const reply = await waitFor(() => document.querySelector<HTMLElement>('[data-role="assistant"]')!);
    await waitFor(() => expect(reply.querySelector("[data-stopped]")?.textContent).toBe("已停止生成"));
    expect(document.querySelector('[data-role="user"] [data-stopped]')).toBeNull();
  });

  // The chat for a second task goes on in the open conversation, so only the error line tells the two apart.
  it("keeps a task's error line when its chat opens again, and drops it for another task", async () => {
    open("/chat?taskTitle=%E5%87%BD%E6%95%B0");
    await waitFor(() => expect(chatStore.getState().sessionId).not.toBeNull());
    act(() => {
      chatStore.getState().addMessage({ sessionId: chatStore.getState().sessionId!, role: "user", content: "函数是什么？" });
      chatStore.setState({ error: "Load failed" });
    });
    await screen.findByRole("alert");
    cleanup();
    open("/chat?taskTitle=%E5%87%BD%E6%95%B0");
    expect((await screen.findByRole("alert")).textContent).toBe("网络连接失败，请检查网络关闭");
    cleanup();
    open("/chat?taskTitle=%E6%95%B0%E5%88%97");
    expect(screen.getByText("正在讨论任务：数列")).toBeTruthy();
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
    expect(chatStore.getState().error).toBeNull();
    // The other task's discussion is a conversation of its own.
    await waitFor(() => expect(screen.queryByText("函数是什么？")).toBeNull());
  });
});
