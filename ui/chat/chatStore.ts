// The open conversation: its messages, the streaming flag and the error line.
// Messages live in memory first; the send flow decides when they are stored.
import { create } from "zustand";
import type { PendingAsk } from "../ai/PermissionAsk";
import { newId } from "../data/conventions";
import { messageRepository } from "./messageRepository";
import type { Feedback, Message } from "./types";

export type NewMessage = Omit<Message, "id" | "timestamp">;

export interface ChatState {
  sessionId: string | null;
  messages: Message[];
  isStreaming: boolean;
  error: string | null;
  /** The tool call of the running turn that waits for the user's yes or no, in memory only. */
  permissionAsk: PendingAsk | null;
  loadMessages: (sessionId: string) => Promise<void>;
  /** Opens a session that has no messages yet (one just created), without a read. */
  openEmptySession: (sessionId: string) => void;
  /** Leaves the open session: the next question starts a new one. */
  closeSession: () => void;
  addMessage: (input: NewMessage) => Message | undefined;
  /** Changes one message in memory, found by id; nothing when it is not open. */
  patchMessage: (id: string, patch: Partial<Message>) => void;
  setStreaming: (flag: boolean) => void;
  setError: (text: string | null) => void;
  setPermissionAsk: (ask: PendingAsk | null) => void;
  clearMessages: () => void;
  saveMessage: (message: Message) => Promise<void>;
  /** Settles when every save issued so far has ended. */
  savesInFlight: () => Promise<void>;
  updateMessageFeedback: (id: string, feedback: Feedback | null) => Promise<void>;
}

// Saves still on their way to the database, by message id. A rating waits
// for the save of its message, so that the two cannot overtake each other.
const pendingSaves = new Map<string, Promise<void>>();

function withFeedback(message: Message, feedback: Feedback | null): Message {
  const next = { ...message };
  if (feedback) next.feedback = feedback;
  else delete next.feedback;
  return next;
}

export const chatStore = create<ChatState>()((set, get) => ({
  sessionId: null,
  messages: [],
  isStreaming: false,
  error: null,
  permissionAsk: null,

  async loadMessages(sessionId) {
    set({ sessionId });
    const started = get();
    try {
      const stored = await messageRepository.findBySession(sessionId);
      // A later switch wins over this read. A message added or an error shown
      // while it ran (a question sent at once, a failed reply) is newer than
      // what it read and stays.
      const now = get();
      if (now.sessionId !== sessionId) return;
      const added =
        now.messages === started.messages
          ? []
          : now.messages.filter((m) => m.sessionId === sessionId && !stored.some((s) => s.id === m.id));
      set({ messages: [...stored, ...added], error: now.error === started.error ? null : now.error });
    } catch (error) {
      console.warn("[chatStore] Load messages failed:", error);
      if (get().sessionId === sessionId) set({ messages: [] });
    }
  },

  openEmptySession(sessionId) {
    set({ sessionId, messages: [], error: null });
  },

  closeSession() {
    set({ sessionId: null, messages: [], error: null });
  },

  addMessage(input) {
    if (typeof input.sessionId !== "string" || input.sessionId === "") {
      console.warn("[chatStore] addMessage rejected: invalid sessionId");
      return undefined;
    }
    const message: Message = { ...input, id: newId(), timestamp: Date.now() };
    set({ messages: [...get().messages, message] });
    return message;
  },

  patchMessage(id, patch) {
    set({ messages: get().messages.map((m) => (m.id === id ? { ...m, ...patch } : m)) });
  },

  setStreaming(flag) {
    set({ isStreaming: flag });
  },

  setError(text) {
    set({ error: text });
  },

  setPermissionAsk(ask) {
    set({ permissionAsk: ask });
  },

  clearMessages() {
    set({ messages: [], error: null });
  },

  async saveMessage(message) {
    if (!message.sessionId) return;
    const { id, sessionId, role, content, model, timestamp, feedback, toolCalls, drawTabIds } = message;
    const saving = messageRepository
      .upsert({ id, sessionId, role, content, model, timestamp, feedback, toolCalls, drawTabIds })
      .then(
        () => undefined,
        (error: unknown) => console.warn("[chatStore] Save message failed:", error),
      )
      .finally(() => {
        if (pendingSaves.get(id) === saving) pendingSaves.delete(id);
      });
    pendingSaves.set(id, saving);
    await saving;
  },

  async savesInFlight() {
    await Promise.all(pendingSaves.values());
  },

  async updateMessageFeedback(id, feedback) {
    try {
      await pendingSaves.get(id);
      const stored = await messageRepository.updateFeedback(id, feedback);
      // A save issued while the rating was on its way carries the old rating.
      const racing = pendingSaves.get(id);
      if (!stored && racing) {
        await racing;
        await messageRepository.updateFeedback(id, feedback);
      }
      // Not stored yet: the rating stays in memory and goes in with the save.
      set({ messages: get().messages.map((m) => (m.id === id ? withFeedback(m, feedback) : m)) });
    } catch (error) {
      console.warn("[chatStore] Update feedback failed:", error);
    }
  },
}));
