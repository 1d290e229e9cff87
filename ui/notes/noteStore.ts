// The notes in memory. Every write goes to the database first and memory
// changes only after it succeeded; a failure is logged with "[noteStore]" and
// memory stays as it was. Loads and writes run one after another, so a load
// never answers with rows older than an edit that finished meanwhile, and a
// version always holds the edits asked for before it.
//
// With 自动保存 off, the editor's edits not yet saved are kept here as drafts,
// by note id, so that they outlive the editor screen: opening the note again
// shows them, the list marks the note, and quitting writes them.
import { create } from "zustand";
import { errorText } from "../bridge/errorText";
import { nowIso, presentFields } from "../data/conventions";
import { createSerialQueue } from "../data/serialQueue";
import { NOTE_UPDATE_FIELDS, noteRepository } from "./noteRepository";
import { SNAPSHOT_VERSION_LABEL, type NewNote, type Note, type NoteDraft, type NotePatch } from "./types";

export interface NoteState {
  notes: Note[];
  loaded: boolean;
  /** Why the last read of the notes failed; null after a read that worked. */
  loadError: string | null;
  loadFromDB: () => Promise<void>;
  /** The new note, or nothing when the title is blank or the write failed. */
  create: (input: NewNote) => Promise<Note | undefined>;
  // The other writes answer whether they were stored, so that a screen can
  // say so.
  update: (id: string, patch: NotePatch) => Promise<boolean>;
  remove: (id: string) => Promise<boolean>;
  saveVersion: (id: string, label?: string) => Promise<boolean>;
  restoreVersion: (id: string, versionId: string) => Promise<boolean>;
  togglePin: (id: string) => Promise<boolean>;
  /** Unsaved edits by note id; a note without edits has none. */
  drafts: Record<string, NoteDraft>;
  keepDraft: (id: string, draft: NoteDraft) => void;
  dropDraft: (id: string) => void;
  /**
   * Writes every draft's title and content to its note and drops the drafts
   * that were stored. A failed write is logged and keeps its draft.
   */
  saveDrafts: () => Promise<void>;
}

const serial = createSerialQueue();

export const noteStore = create<NoteState>()((set, get) => {
  function write(name: string, work: () => Promise<boolean>): Promise<boolean> {
    return serial(async () => {
      try {
        return await work();
      } catch (error) {
        console.warn(`[noteStore] ${name} failed:`, error);
        return false;
      }
    });
  }

  function change(id: string, edit: (note: Note) => Note): void {
    set({ notes: get().notes.map((note) => (note.id === id ? edit(note) : note)) });
  }

  function withoutDraft(drafts: Record<string, NoteDraft>, id: string): Record<string, NoteDraft> {
    if (!(id in drafts)) return drafts;
    const rest = { ...drafts };
    delete rest[id];
    return rest;
  }

  return {
    notes: [],
    loaded: false,
    loadError: null,
    drafts: {},

    // A draft whose note is gone (deleted by an import or a sync) goes with it.
    loadFromDB: () =>
      serial(async () => {
        try {
          const notes = await noteRepository.findAll();
          const ids = new Set(notes.map((note) => note.id));
          const drafts = Object.fromEntries(Object.entries(get().drafts).filter(([id]) => ids.has(id)));
          set({ notes, loaded: true, loadError: null, drafts });
        } catch (error) {
          console.warn("[noteStore] Load failed:", error);
          set({ loaded: true, loadError: errorText(error) });
        }
      }),

    async create(input) {
      if (typeof input.title !== "string" || input.title.trim() === "") return undefined;
      return serial(async () => {
        try {
          const note = await noteRepository.create(input.title, input.content, input.tags, input.subject);
          set({ notes: [...get().notes, note] });
          return note;
        } catch (error) {
          console.warn("[noteStore] Create failed:", error);
          return undefined;
        }
      });
    },

    update: (id, patch) =>
      write("Update", async () => {
        // Memory takes what the table stores, and nothing else of the patch.
        const stored = presentFields<Note>(patch, NOTE_UPDATE_FIELDS);
        const now = nowIso();
        await noteRepository.update(id, stored, now);
        if (Object.keys(stored).length > 0) change(id, (note) => ({ ...note, ...stored, updatedAt: now }));
        return true;
      }),

    remove: (id) =>
      write("Remove", async () => {
        await noteRepository.remove(id);
        set({ notes: get().notes.filter((note) => note.id !== id), drafts: withoutDraft(get().drafts, id) });
        return true;
      }),

    // Nothing for a note that is no longer in memory (deleted meanwhile).
    saveVersion: (id, label = SNAPSHOT_VERSION_LABEL) =>
      write("SaveVersion", async () => {
        const note = get().notes.find((n) => n.id === id);
        if (!note) return false;
        const version = await noteRepository.addVersion(id, note.content, label);
        change(id, (n) => ({ ...n, versions: [version, ...n.versions] }));
        return true;
      }),

    // When the version was put back but the note cannot be read again, memory
    // still takes the restored content: the editor continues from it, so the
    // next keystroke must not write the old text over it.
    restoreVersion: (id, versionId) =>
      write("RestoreVersion", async () => {
        const now = nowIso();
        const content = await noteRepository.restoreVersion(id, versionId, now);
        if (content === null) return false;
        try {
          const note = await noteRepository.findById(id);
          if (note) change(id, () => note);
        } catch (error) {
          console.warn("[noteStore] RestoreVersion failed:", error);
          change(id, (note) => ({ ...note, content, updatedAt: now }));
        }
        return true;
      }),

    togglePin: (id) =>
      write("TogglePin", async () => {
        const now = nowIso();
        await noteRepository.togglePin(id, now);
        change(id, (note) => ({ ...note, pinned: !note.pinned, updatedAt: now }));
        return true;
      }),

    keepDraft: (id, draft) => set({ drafts: { ...get().drafts, [id]: draft } }),
    dropDraft: (id) => {
      if (id in get().drafts) set({ drafts: withoutDraft(get().drafts, id) });
    },

    // A draft changed while its write was on the way stays: it holds newer edits.
    async saveDrafts() {
      await Promise.all(
        Object.entries(get().drafts).map(async ([id, draft]) => {
          const stored = await get().update(id, { title: draft.title, content: draft.content });
          if (stored && get().drafts[id] === draft) get().dropDraft(id);
        }),
      );
    },
  };
});
