import { useEffect } from "react";
import { useStore } from "zustand";
import { knowledgeStore, type KnowledgeState } from "./knowledgeStore";

/** The knowledge screen's view of the store; reads the graph again each time a view using it is shown. */
export function useKnowledge(): KnowledgeState {
  const state = useStore(knowledgeStore);
  useEffect(() => {
    void knowledgeStore.getState().load();
  }, []);
  return state;
}
