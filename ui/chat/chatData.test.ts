import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data/database";
import { chatStore } from "./chatStore";
import { messageRepository } from "./messageRepository";
import { sessionRepository } from "./sessionRepository";
import { sessionStore } from "./sessionStore";
import { openPageDatabase } from "../data/testing/databases";
import { emptyChat } from "./testing/chatDatabase";
import type { Message } from "./types";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());

beforeEach(async () => {
  await emptyChat(db, { loaded: false });
});
afterEach(() => vi.restoreAllMocks());

async function insertRaw(row: Record<string, string | number | null>): Promise<void> {
  const columns = Object.keys(row);
  await db.execute(
    `INSERT INTO messages (${columns.join(", ")}) VALUES (${columns.map((_, i) => `$${i + 1}`).join(", ")})`,
    Object.values(row),
  );
}

describe("SessionRepository", () => {
  it("creates, finds, updates and lists sessions most recently updated first", async () => {
    const a = await sessionRepository.create({ title: "函数", model: "gpt-4o" });
    const b = await sessionRepository.create({ title: "几何", model: "deepseek-chat" });
    expect(await sessionRepository.findById(a.id)).toEqual(a);
    expect(a.createdAt).toBe(a.updatedAt);

    // Time passes, so that the update's time stamp is a later one.
    await new Promise((r) => setTimeout(r, 5));
    await sessionRepository.update(a.id, { title: "函数与导数" });
    const updated = await sessionRepository.findById(a.id);
    expect(updated).toMatchObject({ title: "函数与导数", model: "gpt-4o", createdAt: a.createdAt });
    expect(updated!.updatedAt).toBeGreaterThan(a.updatedAt);
    expect((await sessionRepository.findAll()).map((s) => s.id)).toEqual([a.id, b.id]);
    expect(await sessionRepository.findById("missing")).toBeUndefined();
  });

  it("sends one UPDATE with the fields present and updated_at, and none for an empty patch", async () => {
    const s = await sessionRepository.create({ title: "t", model: "m" });
    const spy = vi.spyOn(sessionRepository, "execute");
    await sessionRepository.update(s.id, {});
    expect(spy).not.toHaveBeenCalled();
    await sessionRepository.update(s.id, { title: "x" });
    expect(spy.mock.calls[0][0]).toBe("UPDATE sessions SET title = $1, updated_at = $2 WHERE id = $3");
    expect(spy.mock.calls[0][1]).toEqual(["x", expect.any(Number), s.id]);
    await sessionRepository.update(s.id, { title: "y", model: "n" });
    expect(spy.mock.calls[1][0]).toBe("UPDATE sessions SET title = $1, model = $2, updated_at = $3 WHERE id = $4");
  });
});

describe("MessageRepository", () => {
  it("round-trips every field and orders by timestamp", async () => {
    const s = await sessionRepository.create({ title: "t", model: "m" });
    const later = await messageRepository.create({
      sessionId: s.id,
      role: "assistant",
      content: "**答**",
      timestamp: 2000,
      toolCalls: [{ id: "c1", name: "search_knowledge", args: { query: "导数" }, status: "done", result: "[]" }],
      drawTabIds: ["tab-1"],
    });
    const earlier = await messageRepository.create({ sessionId: s.id, role: "user", content: "问", timestamp: 1000 });
    expect(await messageRepository.findBySession(s.id)).toEqual([earlier, later]);
    const [row] = await db.select("SELECT model, feedback, tool_calls, draw_tab_ids FROM messages WHERE id = $1", [earlier.id]);
    expect(row).toEqual({ model: null, feedback: null, tool_calls: null, draw_tab_ids: null });
  });

  it.each<[string, Record<string, string>, keyof Message, unknown]>([
    ["a role outside the four reads as user", { role: "moderator" }, "role", "user"],
    ["a known role is kept", { role: "tool" }, "role", "tool"],
    ["feedback other than up or down reads as none", { role: "assistant", feedback: "meh" }, "feedback", undefined],
    ["feedback down is kept", { role: "assistant", feedback: "down" }, "feedback", "down"],
    ["an empty JSON column reads as none", { role: "assistant", tool_calls: "" }, "toolCalls", undefined],
  ])("%s", async (_name, columns, field, value) => {
    const s = await sessionRepository.create({ title: "t", model: "m" });
    await insertRaw({ id: "m1", session_id: s.id, content: "x", timestamp: 1, ...columns });
    expect((await messageRepository.findById("m1"))![field]).toEqual(value);
  });

  it("keeps the other rows and the row's text when one JSON column is corrupt", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const s = await sessionRepository.create({ title: "t", model: "m" });
    await insertRaw({ id: "good", session_id: s.id, role: "user", content: "问题", timestamp: 1 });
    await insertRaw({ id: "bad", session_id: s.id, role: "assistant", content: "回答", timestamp: 2, tool_calls: "{not json", draw_tab_ids: '{"a":1}' });
    await chatStore.getState().loadMessages(s.id);
    const messages = chatStore.getState().messages;
    expect(messages.map((m) => [m.id, m.content])).toEqual([["good", "问题"], ["bad", "回答"]]);
    expect(messages[1].toolCalls).toBeUndefined();
    expect(messages[1].drawTabIds).toBeUndefined();
    expect(warn).toHaveBeenCalledWith(expect.stringContaining("[MessageRepository] Unreadable tool_calls in message bad"));
  });

  it("upserts by id: one row, brought up to date, rating kept", async () => {
    const s = await sessionRepository.create({ title: "t", model: "m" });
    const first = await messageRepository.upsert({ id: "a1", sessionId: s.id, role: "assistant", content: "部分", timestamp: 5 });
    await messageRepository.upsert({ ...first, content: "完整回答", feedback: "up", drawTabIds: ["t1"] });
    const rows = await db.select("SELECT id FROM messages WHERE session_id = $1", [s.id]);
    expect(rows).toHaveLength(1);
    expect(await messageRepository.findById("a1")).toMatchObject({ content: "完整回答", feedback: "up", drawTabIds: ["t1"], timestamp: 5 });
  });

  it("deletes a session's messages with the session", async () => {
    const s = await sessionRepository.create({ title: "t", model: "m" });
    const other = await sessionRepository.create({ title: "u", model: "m" });
    await messageRepository.create({ sessionId: s.id, role: "user", content: "1" });
    await messageRepository.create({ sessionId: other.id, role: "user", content: "2" });
    await sessionRepository.remove(s.id);
    expect(await messageRepository.findBySession(s.id)).toEqual([]);
    expect(await messageRepository.findBySession(other.id)).toHaveLength(1);
  });
});

describe("sessionStore", () => {
  it("creates nothing for a blank title or model", async () => {
    expect(await sessionStore.getState().createSession("   ", "gpt")).toBeUndefined();
    expect(await sessionStore.getState().createSession("题目", "")).toBeUndefined();
    expect(await sessionRepository.findAll()).toEqual([]);
    expect(sessionStore.getState().sessions).toEqual([]);
  });

  it("loads, creates first and active, updates in place, and picks the next active on delete", async () => {
    await sessionRepository.create({ title: "old", model: "m" });
    await sessionStore.getState().loadFromDB();
    const oldId = sessionStore.getState().activeId;
    expect(sessionStore.getState()).toMatchObject({ loaded: true, sessions: [{ title: "old" }] });

    const fresh = (await sessionStore.getState().createSession("新任务", "gpt-4o"))!;
    expect(sessionStore.getState().sessions.map((s) => s.id)).toEqual([fresh.id, oldId]);
    expect(sessionStore.getState().activeId).toBe(fresh.id);

    await sessionStore.getState().updateSession(oldId!, { title: "renamed" });
    expect(sessionStore.getState().sessions.map((s) => s.title)).toEqual(["新任务", "renamed"]);

    await messageRepository.create({ sessionId: fresh.id, role: "user", content: "q" });
    await sessionStore.getState().deleteSession(fresh.id);
    expect(sessionStore.getState().activeId).toBe(oldId);
    expect(await messageRepository.findBySession(fresh.id)).toEqual([]);
    await sessionStore.getState().deleteSession(oldId!);
    expect(sessionStore.getState()).toMatchObject({ sessions: [], activeId: null });
  });

  // One repository call is held once it has done its work (`done`), until
  // `release`, while the other operation runs whole.
  function holdAfter(method: "create" | "findAll"): { done: Promise<void>; release: () => void } {
    const real = sessionRepository[method].bind(sessionRepository) as (...args: unknown[]) => Promise<unknown>;
    let release = () => {};
    let finished = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    const done = new Promise<void>((resolve) => (finished = resolve));
    vi.spyOn(sessionRepository, method).mockImplementationOnce((async (...args: unknown[]) => {
      const result = await real(...args);
      finished();
      await held;
      return result;
    }) as never);
    return { done, release };
  }

  it("lists a conversation made while the list loads once, first and open, whichever finishes first", async () => {
    const old = await sessionRepository.create({ title: "old", model: "m" });
    // The load reads the new row, and the creation lists it afterwards.
    let hold = holdAfter("create");
    const creating = sessionStore.getState().createSession("新任务", "gpt-4o");
    await hold.done;
    await sessionStore.getState().loadFromDB();
    hold.release();
    const first = (await creating)!;
    expect(sessionStore.getState().sessions.map((s) => s.id)).toEqual([first.id, old.id]);
    expect(sessionStore.getState().activeId).toBe(first.id);
    // The load read before the row was written, and lists what it read afterwards.
    hold = holdAfter("findAll");
    const loading = sessionStore.getState().loadFromDB();
    await hold.done;
    const second = (await sessionStore.getState().createSession("再一个", "gpt-4o"))!;
    hold.release();
    await loading;
    expect(sessionStore.getState().sessions.map((s) => s.id)).toEqual([second.id, first.id, old.id]);
    expect(sessionStore.getState().activeId).toBe(second.id);
  });

  it("raises a failed write to the caller and leaves memory alone", async () => {
    await sessionStore.getState().createSession("t", "m");
    const before = sessionStore.getState().sessions;
    vi.spyOn(sessionRepository, "update").mockRejectedValueOnce(new Error("disk full"));
    await expect(sessionStore.getState().updateSession(before[0].id, { title: "x" })).rejects.toThrow("disk full");
    expect(sessionStore.getState().sessions).toBe(before);
  });

  it("keeps the list and sets loaded when the load fails", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(sessionRepository, "findAll").mockRejectedValueOnce(new Error("locked"));
    await sessionStore.getState().loadFromDB();
    expect(sessionStore.getState().loaded).toBe(true);
    expect(warn).toHaveBeenCalledWith("[sessionStore] Load failed:", expect.any(Error));
  });
});

describe("chatStore", () => {
  async function openSession(): Promise<string> {
    const s = await sessionRepository.create({ title: "t", model: "m" });
    await chatStore.getState().loadMessages(s.id);
    return s.id;
  }

  it("refuses a message without a session", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(chatStore.getState().addMessage({ sessionId: "", role: "user", content: "q" })).toBeUndefined();
    expect(chatStore.getState().messages).toEqual([]);
    expect(warn).toHaveBeenCalledWith("[chatStore] addMessage rejected: invalid sessionId");
  });

  it("stores a message under its memory id and reloads it with its rating", async () => {
    const sessionId = await openSession();
    const message = chatStore.getState().addMessage({ sessionId, role: "assistant", content: "回答" })!;
    await chatStore.getState().saveMessage(message);
    await chatStore.getState().updateMessageFeedback(message.id, "up");
    await chatStore.getState().loadMessages(sessionId);
    expect(chatStore.getState().messages).toEqual([{ ...message, feedback: "up" }]);
  });

  it("keeps a question and an error line that came while the session's messages were read", async () => {
    const s = await sessionRepository.create({ title: "t", model: "m" });
    const stored = chatStore.getState().addMessage({ sessionId: s.id, role: "user", content: "早先的问题" })!;
    await chatStore.getState().saveMessage(stored);
    await chatStore.getState().loadMessages("another");
    const load = chatStore.getState().loadMessages(s.id);
    const asked = chatStore.getState().addMessage({ sessionId: s.id, role: "user", content: "新问题" })!;
    chatStore.getState().setError("Load failed");
    await load;
    expect(chatStore.getState().messages.map((m) => m.id)).toEqual([stored.id, asked.id]);
    expect(chatStore.getState().error).toBe("Load failed");

    // Read again with nothing new meanwhile, the stored messages and no error line.
    await chatStore.getState().loadMessages(s.id);
    expect(chatStore.getState().messages.map((m) => m.id)).toEqual([stored.id]);
    expect(chatStore.getState().error).toBeNull();
  });

  it("keeps a rating given before the message was stored", async () => {
    const sessionId = await openSession();
    const message = chatStore.getState().addMessage({ sessionId, role: "assistant", content: "", isStreaming: true })!;
    // Rated while the save of the finished reply is being issued.
    const rating = chatStore.getState().updateMessageFeedback(message.id, "down");
    const save = chatStore.getState().saveMessage({ ...message, content: "完" });
    await Promise.all([rating, save]);
    expect(chatStore.getState().messages[0].feedback).toBe("down");
    expect(await messageRepository.findById(message.id)).toMatchObject({ content: "完", feedback: "down" });

    const unsaved = chatStore.getState().addMessage({ sessionId, role: "assistant", content: "later" })!;
    await chatStore.getState().updateMessageFeedback(unsaved.id, "up");
    await chatStore.getState().saveMessage(chatStore.getState().messages[1]);
    expect(await messageRepository.findById(unsaved.id)).toMatchObject({ feedback: "up" });
  });

  it("logs a failed save or rating and keeps memory", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const sessionId = await openSession();
    const message = chatStore.getState().addMessage({ sessionId, role: "assistant", content: "a" })!;
    await chatStore.getState().saveMessage({ ...message, sessionId: "no-such-session" });
    expect(warn).toHaveBeenCalledWith("[chatStore] Save message failed:", expect.any(Error));
    vi.spyOn(messageRepository, "updateFeedback").mockRejectedValueOnce(new Error("locked"));
    await chatStore.getState().updateMessageFeedback(message.id, "up");
    expect(warn).toHaveBeenCalledWith("[chatStore] Update feedback failed:", expect.any(Error));
    expect(chatStore.getState().messages[0].feedback).toBeUndefined();
  });
});
