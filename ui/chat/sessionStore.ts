// The list of chat sessions. Writes go to the database first; memory changes
// only after a write succeeded, and a failed write reaches the caller.
import { create } from "zustand";
import { errorText } from "../bridge/errorText";
import { sessionRepository, type SessionPatch } from "./sessionRepository";
import type { Session } from "./types";

export interface SessionState {
  sessions: Session[];
  activeId: string | null;
  loaded: boolean;
  /** Why the conversations could not be read, or null; the list read before is kept. */
  loadError: string | null;
  loadFromDB: () => Promise<void>;
  createSession: (title: string, model: string) => Promise<Session | undefined>;
  setActive: (id: string | null) => void;
  updateSession: (id: string, patch: SessionPatch) => Promise<void>;
  deleteSession: (id: string) => Promise<void>;
}

const isFilled = (value: unknown): value is string => typeof value === "string" && value.trim() !== "";

export const sessionStore = create<SessionState>()((set, get) => ({
  sessions: [],
  activeId: null,
  loaded: false,
  loadError: null,

  async loadFromDB() {
    const started = get();
    try {
      const stored = await sessionRepository.findAll();
      // A conversation made while the read ran stays listed, once, and stays
      // the open one.
      const now = get();
      const made = now.sessions.filter((s) => !started.sessions.includes(s) && !stored.some((row) => row.id === s.id));
      const sessions = [...made, ...stored];
      const activeId = now.activeId !== started.activeId ? now.activeId : (sessions[0]?.id ?? null);
      set({ sessions, activeId, loaded: true, loadError: null });
    } catch (error) {
      console.warn("[sessionStore] Load failed:", error);
      set({ loaded: true, loadError: errorText(error) });
    }
  },

  async createSession(title, model) {
    if (!isFilled(title) || !isFilled(model)) return undefined;
    const session = await sessionRepository.create({ title, model });
    // A load that read the new row meanwhile already lists it.
    set({ sessions: [session, ...get().sessions.filter((s) => s.id !== session.id)], activeId: session.id });
    return session;
  },

  setActive(id) {
    set({ activeId: id });
  },

  async updateSession(id, patch) {
    await sessionRepository.update(id, patch);
    const change: SessionPatch = {};
    if (patch.title !== undefined) change.title = patch.title;
    if (patch.model !== undefined) change.model = patch.model;
    set({ sessions: get().sessions.map((s) => (s.id === id ? { ...s, ...change } : s)) });
  },

  async deleteSession(id) {
    await sessionRepository.remove(id);
    const sessions = get().sessions.filter((s) => s.id !== id);
    const activeId = get().activeId === id ? (sessions[0]?.id ?? null) : get().activeId;
    set({ sessions, activeId });
  },
}));
