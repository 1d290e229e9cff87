// @vitest-environment jsdom
// Years of conversations against the real bridge and SQLite: the history is
// read without a message, only the rows and messages near the view are in
// the page, scrolling brings the others, and a question in a long
// conversation is still stored and shown.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { MemoryRouter } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startAiServer, type AiServer } from "../../tests/fixtures/ai-server/server.mjs";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import { currentTransport, setTransport } from "../bridge/transport";
import type { Database } from "../data/database";
import { openPageDatabase } from "../data/testing/databases";
import { settingsStore } from "../settings";
import { ChatPage } from "./ChatPage";
import { chatStore } from "./chatStore";
import { messageRepository } from "./messageRepository";
import { WINDOW_SIZE } from "./messageWindow";
import { emptyChat, TEST_MODEL as MODEL } from "./testing/chatDatabase";
import { pacedReply } from "./testing/scriptedReplies";

let server: BridgeServer;
let db: Database;
let ai: AiServer;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
  ai = await startAiServer();
});
afterAll(async () => {
  await ai.close();
  await server.stop();
});
beforeEach(async () => {
  await emptyChat(db, { loaded: false });
  settingsStore.setState({ models: [{ ...MODEL, baseUrl: ai.baseUrl, apiKeyEncoded: btoa("sk-test") }], activeModelId: MODEL.id });
});
afterEach(cleanup);

// Sessions s0 (the newest) to s{count-1}, each with one message; s0 holds `longest` instead.
async function storeConversations(count: number, longest: number): Promise<void> {
  await db.transaction((tx) =>
    tx.executeMany(
      Array.from({ length: count }, (_, i) => ({
        sql: "INSERT INTO sessions (id, title, model, created_at, updated_at) VALUES ($1, $2, 'test-model', $3, $3)",
        values: [`s${i}`, `对话 ${i}`, 1_000_000 - i],
      })),
    ),
  );
  const messages = Array.from({ length: longest + count - 1 }, (_, n) => {
    const session = n < longest ? "s0" : `s${n - longest + 1}`;
    return {
      sql: "INSERT INTO messages (id, session_id, role, content, timestamp) VALUES ($1, $2, $3, $4, $5)",
      values: [`m${n}`, session, n % 2 === 0 ? "user" : "assistant", `第 ${n} 条消息`, n],
    };
  });
  await db.transaction((tx) => tx.executeMany(messages));
}

// What the page asks the database from here on.
function recordQueries(): string[] {
  const queries: string[] = [];
  const transport = currentTransport()!;
  setTransport((request) => {
    if (request.cmd.startsWith("plugin:sql|")) queries.push(String(request.args.query));
    return transport(request);
  });
  return queries;
}

function open() {
  return render(
    <StrictMode>
      <MemoryRouter initialEntries={["/chat"]}>
        <ChatPage />
      </MemoryRouter>
    </StrictMode>,
  );
}

// jsdom lays nothing out: the scrolling element's size is given by hand.
function sized(element: HTMLElement, clientHeight: number, scrollHeight: number): HTMLElement {
  Object.defineProperty(element, "clientHeight", { configurable: true, value: clientHeight });
  Object.defineProperty(element, "scrollHeight", { configurable: true, value: scrollHeight });
  return element;
}

function scrollTo(element: HTMLElement, top: number) {
  act(() => {
    element.scrollTop = top;
    fireEvent.scroll(element);
  });
}

const rowIds = () => [...document.querySelectorAll<HTMLElement>("li[data-session-id]")].map((row) => row.dataset.sessionId);
const shownIds = () => [...document.querySelectorAll<HTMLElement>("[data-message-view] [data-message-id]")].map((m) => m.dataset.messageId!);
const index = (id: string) => Number(id.slice(1));

describe("years of conversations", { timeout: 30_000 }, () => {
  it("lists thousands of conversations without reading a message, and renders only the rows near the view", async () => {
    await storeConversations(3000, 2);
    const queries = recordQueries();
    open();
    await waitFor(() => expect(rowIds()[0]).toBe("s0"));
    expect(queries.some((query) => /\bmessages\b/.test(query))).toBe(false);
    expect(rowIds().length).toBeLessThan(40);

    // 3 rem rows at 16 px: the 1000th row is at 48,000 px.
    const list = document.querySelector<HTMLElement>("[data-session-history] ul")!;
    scrollTo(sized(list.parentElement!, 480, 3000 * 48), 48_000);
    await waitFor(() => expect(rowIds()).toContain("s1000"));
    expect(rowIds()).not.toContain("s0");
    expect(rowIds().length).toBeLessThan(40);
    // The rows left out keep their room, so the scroll bar stays truthful.
    expect(Number.parseFloat(/([\d.]+)px/.exec(list.style.paddingTop)![1])).toBe(index(rowIds()[0]!) * 48);
  });

  it("opens a conversation of thousands of messages at its newest, bounded, and brings older ones as the reader scrolls up", async () => {
    await storeConversations(3, 3000);
    open();
    await waitFor(() => expect(rowIds()[0]).toBe("s0"));
    fireEvent.click(screen.getByText("对话 0"));
    await waitFor(() => expect(shownIds().at(-1)).toBe("m2999"));
    expect(chatStore.getState().messages).toHaveLength(3000);
    expect(shownIds()).toHaveLength(WINDOW_SIZE);
    expect(screen.getByText("第 2999 条消息")).toBeTruthy();

    const view = sized(document.querySelector<HTMLElement>("[data-message-view]")!, 500, 8000);
    scrollTo(view, 4000);
    const firstBefore = index(shownIds()[0]);
    // The reader scrolls up to the top of what is rendered, three times.
    for (let turn = 1; turn <= 3; turn++) {
      const first = index(shownIds()[0]);
      fireEvent.wheel(view, { deltaY: -500 });
      scrollTo(view, 0);
      await waitFor(() => expect(index(shownIds()[0])).toBeLessThan(first));
      expect(shownIds().length).toBeLessThanOrEqual(WINDOW_SIZE);
      // No message in between is skipped.
      expect(shownIds().map(index)).toEqual(Array.from({ length: shownIds().length }, (_, i) => index(shownIds()[0]) + i));
      scrollTo(view, 4000);
    }
    expect(index(shownIds()[0])).toBeLessThan(firstBefore);
    expect(shownIds()).not.toContain("m2999");

    // Back down at the bottom, the newest come back.
    for (let turn = 0; turn < 10 && !shownIds().includes("m2999"); turn++) {
      scrollTo(view, 2000);
      fireEvent.wheel(view, { deltaY: 500 });
      scrollTo(view, 7500);
    }
    expect(shownIds().at(-1)).toBe("m2999");
    expect(shownIds().length).toBeLessThanOrEqual(WINDOW_SIZE);
  });

  it("stores and shows a question asked in a long conversation while the reader is back among older messages", async () => {
    await storeConversations(2, 1000);
    ai.chat(pacedReply(["好的，", "我们继续。"], 10));
    open();
    await waitFor(() => expect(rowIds()[0]).toBe("s0"));
    fireEvent.click(screen.getByText("对话 0"));
    await waitFor(() => expect(shownIds().at(-1)).toBe("m999"));
    const view = sized(document.querySelector<HTMLElement>("[data-message-view]")!, 500, 8000);
    scrollTo(view, 4000);
    fireEvent.wheel(view, { deltaY: -500 });
    scrollTo(view, 0);
    await waitFor(() => expect(shownIds()).not.toContain("m999"));

    const box = screen.getByPlaceholderText("输入消息... (Enter 发送, Shift+Enter 换行)");
    fireEvent.change(box, { target: { value: "再讲一遍" } });
    fireEvent.keyDown(box, { key: "Enter" });
    await waitFor(() => expect(screen.getByText("再讲一遍")).toBeTruthy());
    // The screen takes the store's newest state once per frame.
    await waitFor(() => expect(screen.getByText("好的，我们继续。")).toBeTruthy());
    expect(shownIds()).toContain("m999");
    expect(shownIds().length).toBeLessThanOrEqual(WINDOW_SIZE);
    await chatStore.getState().savesInFlight();
    const stored = await messageRepository.findBySession("s0");
    expect(stored).toHaveLength(1002);
    expect(stored.slice(-2).map((m) => [m.role, m.content])).toEqual([
      ["user", "再讲一遍"],
      ["assistant", "好的，我们继续。"],
    ]);
  });
});
