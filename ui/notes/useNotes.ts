import { useEffect } from "react";
import { useStore } from "zustand";
import { noteStore, type NoteState } from "./noteStore";

/** The notes for a screen: reads them again once when the screen opens. */
export function useNotes(): NoteState {
  const state = useStore(noteStore);
  useEffect(() => {
    void noteStore.getState().loadFromDB();
  }, []);
  return state;
}
