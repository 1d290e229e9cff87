import { useEffect } from "react";
import { useStore } from "zustand";
import { mindmapStore, type MindmapState } from "./mindmapStore";

/** The mind-map tab's view of the store; reads the maps again each time a view using it is shown. */
export function useMindmaps(): MindmapState {
  const state = useStore(mindmapStore);
  useEffect(() => {
    void mindmapStore.getState().loadFromDB();
  }, []);
  return state;
}
