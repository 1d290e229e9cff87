import type { DrawTab } from "./types";

export interface ConversationGroup {
  /** The session id, or "_default" for tabs without a session. */
  key: string;
  tabs: DrawTab[];
  /** 1, 2, 3 ... in order of first appearance. */
  number: number;
}

/** The open tabs grouped by session, in the order each session first appears. */
export function conversationGroups(tabs: readonly DrawTab[]): ConversationGroup[] {
  const groups = new Map<string, ConversationGroup>();
  for (const tab of tabs) {
    if (tab.closed) continue;
    const key = tab.sessionId === "" ? "_default" : tab.sessionId;
    let group = groups.get(key);
    if (!group) {
      group = { key, tabs: [], number: groups.size + 1 };
      groups.set(key, group);
    }
    group.tabs.push(tab);
  }
  return [...groups.values()];
}
