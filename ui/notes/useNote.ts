import { useCallback } from "react";
import { useStore } from "zustand";
import { noteStore } from "./noteStore";
import { restartSnapshotTimer } from "./snapshotTimer";
import type { Note } from "./types";

export interface NoteAccess {
  note: Note | undefined;
  /** Stores the content at once; the snapshot follows 30 s after the last edit. */
  update: (content: string) => Promise<boolean>;
  saveVersion: () => Promise<boolean>;
  restoreVersion: (versionId: string) => Promise<boolean>;
}

export function useNote(id: string): NoteAccess {
  const note = useStore(noteStore, (state) => state.notes.find((n) => n.id === id));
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
  return { note, update, saveVersion, restoreVersion };
}
