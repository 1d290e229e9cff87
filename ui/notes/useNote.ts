import { useCallback, useEffect } from "react";
import { useStore } from "zustand";
import { noteStore } from "./noteStore";
import { restartSnapshotTimer } from "./snapshotTimer";
import type { NoteSummary, OpenedNote } from "./types";

export interface NoteAccess {
  note: NoteSummary | undefined;
  /** The stored content and versions, read when the note is opened; undefined while they are read. */
  opened: OpenedNote | undefined;
  /** Stores the content at once; the snapshot follows 30 s after the last edit. */
  update: (content: string) => Promise<boolean>;
  saveVersion: () => Promise<boolean>;
  restoreVersion: (versionId: string) => Promise<boolean>;
}

/** The note for the screen that shows it: its content is held while the screen is open. */
export function useNote(id: string): NoteAccess {
  const note = useStore(noteStore, (state) => state.notes.find((n) => n.id === id));
  const opened = useStore(noteStore, (state) => state.opened[id]);
  useEffect(() => {
    void noteStore.getState().openNote(id);
    return () => noteStore.getState().closeNote(id);
  }, [id]);
  const update = useCallback(
    (content: string) => {
      const written = noteStore.getState().update(id, { content });
      restartSnapshotTimer(id);
      return written;
    },
    [id],
  );
  const saveVersion = useCallback(() => noteStore.getState().saveVersion(id), [id]);
  const restoreVersion = useCallback((versionId: string) => noteStore.getState().restoreVersion(id, versionId), [id]);
  return { note, opened, update, saveVersion, restoreVersion };
}
