// The drawing cards under one assistant answer: one per tab it opened that
// is still in the store, in the answer's order.
import { useShallow } from "zustand/react/shallow";
import { DrawCard } from "./DrawCard";
import { drawStore } from "./drawStore";

export interface MessageDrawCardsProps {
  tabIds: readonly string[];
  /** Opens the full-screen panel on the tab. */
  onOpen: (tabId: string) => void;
}

export function MessageDrawCards({ tabIds, onOpen }: MessageDrawCardsProps) {
  const tabs = drawStore(useShallow((s) => tabIds.flatMap((id) => s.tabs.filter((tab) => tab.id === id))));
  const open = (id: string, closed: boolean) => {
    const store = drawStore.getState();
    if (closed) store.reopenDrawTab(id);
    store.setActiveTabId(id);
    onOpen(id);
  };
  return (
    <>
      {tabs.map((tab) => (
        <DrawCard
          key={tab.id}
          title={tab.title}
          engine={tab.engine}
          closed={tab.closed}
          elementCount={tab.engine === "geogebra" && Array.isArray(tab.script.elements) ? tab.script.elements.length : undefined}
          onExpand={() => open(tab.id, tab.closed)}
          onFullscreen={() => open(tab.id, tab.closed)}
        />
      ))}
    </>
  );
}
