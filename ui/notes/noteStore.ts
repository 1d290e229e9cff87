// The notes in memory: the list's summaries of every note, and the content
// and versions of the notes open on a screen, read when they are opened and
// let go when they are closed. Every write goes to the database first and memory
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
import { excerptOf, NOTE_UPDATE_FIELDS, noteRepository, summaryOf } from "./noteRepository";
import {
  SNAPSHOT_VERSION_LABEL,
  type NewNote,
  type Note,
  type NoteDraft,
  type NotePatch,
  type NoteSummary,
  type OpenedNote,
} from "./types";

export interface NoteState {
  notes: NoteSummary[];
  loaded: boolean;
  /** Why the last read of the notes failed; null after a read that worked. */
  loadError: string | null;
  loadFromDB: () => Promise<void>;
  /** The open notes' stored content and versions by id, once read. */
  opened: Record<string, OpenedNote>;
  /**
   * Reads the note's content and versions and holds them until as many
   * `closeNote` calls as `openNote` calls were made for it. A note that is
   * no longer stored leaves the list.
   */
  openNote: (id: string) => Promise<void>;
  closeNote: (id: string) => void;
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

// How many screens hold each open note.
const openCounts = new Map<string, number>();

// The summary's fields of a stored patch: the content only as its excerpt.
function summaryPatch({ content, ...fields }: NotePatch): Partial<NoteSummary> {
  return content === undefined ? fields : { ...fields, excerpt: excerptOf(content) };
}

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

  function change(id: string, edit: (note: NoteSummary) => NoteSummary): void {
    set({ notes: get().notes.map((note) => (note.id === id ? edit(note) : note)) });
  }

  function changeOpened(id: string, edit: (note: { content: string; versions: Note["versions"] }) => OpenedNote): void {
    const current = get().opened[id];
    if (current && "content" in current) set({ opened: { ...get().opened, [id]: edit(current) } });
  }

  function withoutOpened(id: string): Record<string, OpenedNote> {
    const rest = { ...get().opened };
    delete rest[id];
    return rest;
  }

  // The stored note as it is now, in the list and, when it is open, with its
  // content; a note no longer stored leaves both.
  async function readOpened(id: string): Promise<void> {
    try {
      const note = await noteRepository.findById(id);
      if (!openCounts.has(id)) return;
      if (!note) {
        set({ notes: get().notes.filter((n) => n.id !== id), opened: withoutOpened(id) });
        return;
      }
      change(id, () => summaryOf(note));
      set({ opened: { ...get().opened, [id]: { content: note.content, versions: note.versions } } });
    } catch (error) {
      console.warn("[noteStore] Open failed:", error);
      if (openCounts.has(id)) set({ opened: { ...get().opened, [id]: { error: errorText(error) } } });
    }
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
    opened: {},
    drafts: {},

    // A draft whose note is gone (deleted by an import or a sync) goes with
    // it; the open notes are read again, as a sync may have changed them.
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
          return;
        }
        for (const id of Object.keys(get().opened)) await readOpened(id);
      }),

    openNote(id) {
      const count = openCounts.get(id) ?? 0;
      openCounts.set(id, count + 1);
      if (count > 0) return Promise.resolve();
      return serial(() => readOpened(id));
    },

    closeNote(id) {
      const count = openCounts.get(id) ?? 0;
      if (count > 1) {
        openCounts.set(id, count - 1);
        return;
      }
      openCounts.delete(id);
      if (id in get().opened) set({ opened: withoutOpened(id) });
    },

    async create(input) {
      if (typeof input.title !== "string" || input.title.trim() === "") return undefined;
      return serial(async () => {
        try {
          const note = await noteRepository.create(input.title, input.content, input.tags, input.subject);
          set({ notes: [...get().notes, summaryOf(note)] });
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
        if (Object.keys(stored).length === 0) return true;
        change(id, (note) => ({ ...note, ...summaryPatch(stored), updatedAt: now }));
        const { content } = stored;
        if (content !== undefined) changeOpened(id, (opened) => ({ ...opened, content }));
        return true;
      }),

    remove: (id) =>
      write("Remove", async () => {
        await noteRepository.remove(id);
        set({
          notes: get().notes.filter((note) => note.id !== id),
          drafts: withoutDraft(get().drafts, id),
          opened: withoutOpened(id),
        });
        return true;
      }),

    // Nothing for a note that is no longer in memory (deleted meanwhile).
    // Memory takes a write only after it was stored, so the stored content is
    // the content held in memory: the version copies it in the table.
    saveVersion: (id, label = SNAPSHOT_VERSION_LABEL) =>
      write("SaveVersion", async () => {
        if (!get().notes.some((n) => n.id === id)) return false;
        const version = await noteRepository.addVersionOfStored(id, label);
        if (!version) return false;
        changeOpened(id, (opened) => ({ ...opened, versions: [version, ...opened.versions] }));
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
          if (note) {
            change(id, () => summaryOf(note));
            changeOpened(id, () => ({ content: note.content, versions: note.versions }));
          }
        } catch (error) {
          console.warn("[noteStore] RestoreVersion failed:", error);
          change(id, (note) => ({ ...note, excerpt: excerptOf(content), updatedAt: now }));
          changeOpened(id, (opened) => ({ ...opened, content }));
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
