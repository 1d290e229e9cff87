// @vitest-environment jsdom
// The conversations beside the chat, against the real bridge and SQLite:
// listed newest first, reopened with their ratings and drawings, a new one
// started, one deleted after a confirmation; "临时对话" and a second task
// each get a conversation of their own.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { StrictMode } from "react";
import { MemoryRouter, useNavigate, type InitialEntry } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data/database";
import { drawStore } from "../draw";
import { settingsStore } from "../settings";
import { ChatPage } from "./ChatPage";
import { chatStore } from "./chatStore";
import { messageRepository } from "./messageRepository";
import { sessionRepository } from "./sessionRepository";
import { openPageDatabase } from "../data/testing/databases";
import { emptyChat, TEST_MODEL as MODEL } from "./testing/chatDatabase";

let server: BridgeServer;
let db: Database;

function Go({ to }: { to: InitialEntry }) {
  const navigate = useNavigate();
  return (
    <button type="button" onClick={() => (typeof to === "string" ? navigate(to) : navigate(to.pathname ?? "/chat", { state: to.state }))}>
      {`go ${typeof to === "string" ? to : "new"}`}
    </button>
  );
}

function open(entry: InitialEntry, links: InitialEntry[] = []) {
  return render(
    <StrictMode>
      <MemoryRouter initialEntries={[entry]}>
        <ChatPage />
        {links.map((to, index) => (
          <Go key={index} to={to} />
        ))}
      </MemoryRouter>
    </StrictMode>,
  );
}

const history = () => screen.getByRole("complementary", { name: "历史对话" });
const listedTitles = () => [...history().querySelectorAll("li[data-session-id]")].map((item) => item.querySelector("span")?.textContent);

async function storedSession(title: string, updatedAt: number, messages: { role: "user" | "assistant"; content: string; feedback?: "up"; drawTabIds?: string[] }[]) {
  const session = await sessionRepository.create({ title, model: "test-model" });
  await db.execute("UPDATE sessions SET updated_at = $1 WHERE id = $2", [updatedAt, session.id]);
  let timestamp = updatedAt;
  for (const { feedback, ...message } of messages) {
    const stored = await messageRepository.create({ sessionId: session.id, timestamp: timestamp++, ...message });
    if (feedback) await messageRepository.updateFeedback(stored.id, feedback);
  }
  return session.id;
}

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(async () => {
  await emptyChat(db, { loaded: false });
  await db.execute("DELETE FROM draw_tabs");
  drawStore.setState({ tabs: [], activeTabId: null, loaded: false });
  settingsStore.setState({ models: [MODEL], activeModelId: MODEL.id });
});
afterEach(cleanup);

describe("the history of conversations", () => {
  it("lists the stored conversations newest first and reopens one with its messages, rating and drawing card", async () => {
    const tabId = drawStore.getState().addOmniTab("受力图", { kind: "physics:force", config: {} }, "");
    await storedSession("昨天的对话", 1_000, [
      { role: "user", content: "画个受力图" },
      { role: "assistant", content: "画好了", feedback: "up", drawTabIds: [tabId] },
    ]);
    await storedSession("今天的对话", 2_000, [{ role: "user", content: "你好" }]);
    open("/chat");
    await waitFor(() => expect(listedTitles()).toEqual(["今天的对话", "昨天的对话"]));
    expect(screen.getByText("AI 助手")).toBeTruthy();

    fireEvent.click(within(history()).getByText("昨天的对话"));
    expect(await screen.findByText("画好了", {}, { timeout: 10_000 })).toBeTruthy();
    expect(screen.getByText("画个受力图")).toBeTruthy();
    expect(screen.getByRole("button", { name: "有用" }).getAttribute("aria-pressed")).toBe("true");
    expect(document.querySelector("[data-draw-card]")?.textContent).toContain("受力图");
    expect(within(history()).getByText("昨天的对话").closest("button")?.getAttribute("aria-current")).toBe("true");
  });

  it("starts a new conversation that the next question opens, and deletes one only after the confirmation", async () => {
    const id = await storedSession("要删的对话", 1_000, [{ role: "user", content: "旧问题" }]);
    open("/chat");
    fireEvent.click(await within(history()).findByText("要删的对话"));
    expect(await screen.findByText("旧问题")).toBeTruthy();

    fireEvent.click(within(history()).getByRole("button", { name: /新对话/ }));
    expect(chatStore.getState().sessionId).toBeNull();
    await waitFor(() => expect(screen.queryByText("旧问题")).toBeNull());

    fireEvent.click(within(history()).getByRole("button", { name: "删除对话「要删的对话」" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog.textContent).toContain("确定删除「要删的对话」吗？");
    fireEvent.click(within(dialog).getByRole("button", { name: "取消" }));
    expect(await sessionRepository.findAll()).toHaveLength(1);

    fireEvent.click(within(history()).getByRole("button", { name: "删除对话「要删的对话」" }));
    fireEvent.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "删除" }));
    await waitFor(() => expect(listedTitles()).toEqual([]));
    expect(await sessionRepository.findAll()).toEqual([]);
    expect(await messageRepository.findBySession(id)).toEqual([]);
  });

  it("deleting the open conversation leaves an empty chat", async () => {
    await storedSession("打开的对话", 1_000, [{ role: "user", content: "问题" }]);
    open("/chat");
    fireEvent.click(await within(history()).findByText("打开的对话"));
    expect(await screen.findByText("问题")).toBeTruthy();
    fireEvent.click(within(history()).getByRole("button", { name: "删除对话「打开的对话」" }));
    fireEvent.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "删除" }));
    await waitFor(() => expect(chatStore.getState().sessionId).toBeNull());
    await waitFor(() => expect(screen.queryByText("问题")).toBeNull());
  });
});

describe("conversations of their own", () => {
  it("临时对话 leaves the open conversation for a new one", async () => {
    const id = await storedSession("进行中", 1_000, [{ role: "user", content: "刚才的问题" }]);
    await act(() => chatStore.getState().loadMessages(id));
    open({ pathname: "/chat", state: { newChat: true } });
    await waitFor(() => expect(chatStore.getState().sessionId).toBeNull());
    await waitFor(() => expect(screen.queryByText("刚才的问题")).toBeNull());
    expect(await sessionRepository.findAll()).toHaveLength(1);
  });

  it("opening the chat for a second task opens that task's session, and the first task's comes back", async () => {
    open("/chat?taskTitle=A", ["/chat?taskTitle=B", "/chat?taskTitle=A"]);
    await waitFor(() => expect(chatStore.getState().sessionId).not.toBeNull());
    const first = chatStore.getState().sessionId!;
    await act(() => chatStore.getState().loadMessages(first));
    act(() => void chatStore.getState().addMessage({ sessionId: first, role: "user", content: "关于 A 的问题" }));
    expect(await screen.findByText("关于 A 的问题")).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "go /chat?taskTitle=B" }));
    await waitFor(() => expect(chatStore.getState().sessionId).not.toBe(first));
    expect(screen.getByText("正在讨论任务：B")).toBeTruthy();
    await waitFor(() => expect(screen.queryByText("关于 A 的问题")).toBeNull());
    expect((await sessionRepository.findAll()).map((s) => s.title).sort()).toEqual(["A", "B"]);

    fireEvent.click(screen.getByRole("button", { name: "go /chat?taskTitle=A" }));
    await waitFor(() => expect(chatStore.getState().sessionId).toBe(first));
    expect(await sessionRepository.findAll()).toHaveLength(2);
  });
});

describe("conversations that cannot be read", () => {
  it("says so in place of the list instead of saying there are none", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await db.execute("ALTER TABLE sessions RENAME TO sessions_away");
    try {
      open("/chat");
      expect(await within(history()).findByText("对话数据无法读取")).toBeTruthy();
    } finally {
      await db.execute("ALTER TABLE sessions_away RENAME TO sessions");
    }
    expect(within(history()).getByRole("alert").textContent).toContain("no such table: sessions");
    expect(within(history()).queryByText("还没有对话")).toBeNull();
  });
});
