// The drawing tabs in memory. Every action changes memory at once and hands
// its write to the repository without waiting; a failed write is logged and
// memory is not rolled back.
import { create } from "zustand";
import type { OmniDiagram } from "./engine/types";
import { drawTabRepository } from "./drawTabRepository";
import { emptyScript, normaliseScript, type DrawEngine, type DrawScript, type DrawTab, type StyleOp } from "./types";

export interface DrawState {
  tabs: DrawTab[];
  activeTabId: string | null;
  hasNewDraw: boolean;
  loaded: boolean;
  loadFromDB: () => Promise<void>;
  addDrawTab: (
    title: unknown,
    commands: unknown,
    styleOps: StyleOp[],
    script: unknown,
    appType?: string,
    sessionId?: string,
    engine?: DrawEngine,
    omniDiagram?: OmniDiagram,
  ) => string | undefined;
  addOmniTab: (title: string, diagram: OmniDiagram, sessionId?: string) => string;
  updateDrawTab: (id: string, commands: string[], styleOps: StyleOp[], script: unknown, appType?: string) => void;
  updateOmniDiagram: (id: string, diagram: OmniDiagram) => void;
  closeDrawTab: (id: string) => void;
  reopenDrawTab: (id: string) => void;
  reopenDrawTabs: (ids: string[]) => void;
  setActiveTabId: (id: string | null) => void;
  clearNewDraw: () => void;
  getTab: (id: string) => DrawTab | undefined;
  getVisibleTabs: () => DrawTab[];
}

/** Four random base-36 characters, always four. */
export function randomSuffix(): string {
  let suffix = "";
  while (suffix.length < 4) suffix += Math.random().toString(36).slice(2);
  return suffix.slice(0, 4);
}

/** "draw-" + epoch milliseconds + "-" + four base-36 characters. */
export function newDrawTabId(now = Date.now()): string {
  return `draw-${now}-${randomSuffix()}`;
}

const lastOpenId = (tabs: readonly DrawTab[]): string | null => tabs.findLast((tab) => !tab.closed)?.id ?? null;

function logFailure(what: string, id: string | readonly string[]) {
  return (error: unknown) => console.warn(`[drawStore] ${what} failed`, id, error);
}

export const drawStore = create<DrawState>()((set, get) => {
  const appendTab = (tab: DrawTab) => {
    set({ tabs: [...get().tabs, tab], activeTabId: tab.id, hasNewDraw: true });
    drawTabRepository.createTab(tab).catch(logFailure("createTab", tab.id));
    return tab.id;
  };
  const replaceTab = (id: string, change: Partial<DrawTab>) => {
    set({ tabs: get().tabs.map((tab) => (tab.id === id ? { ...tab, ...change } : tab)) });
  };

  return {
    tabs: [],
    activeTabId: null,
    hasNewDraw: false,
    loaded: false,

    async loadFromDB() {
      if (get().loaded) return;
      const tabs = await drawTabRepository.getAllTabs();
      set({ tabs, activeTabId: lastOpenId(tabs), loaded: true });
    },

    addDrawTab(title, commands, styleOps, script, appType = "graphing", sessionId = "", engine = "geogebra", omniDiagram) {
      if (typeof title !== "string" || title.trim() === "" || !Array.isArray(commands)) return undefined;
      const tab: DrawTab = {
        id: newDrawTabId(),
        title,
        engine,
        appType,
        sessionId,
        commands: [...commands],
        styleOps: Array.isArray(styleOps) ? [...styleOps] : [],
        script: normaliseScript(script),
        closed: false,
        createdAt: Date.now(),
      };
      if (omniDiagram !== undefined) tab.omniDiagram = omniDiagram;
      return appendTab(tab);
    },

    addOmniTab(title, diagram, sessionId = "") {
      return appendTab({
        id: newDrawTabId(),
        title,
        engine: "omnidraw",
        appType: "graphing",
        sessionId,
        commands: [],
        styleOps: [],
        script: emptyScript(),
        omniDiagram: diagram,
        closed: false,
        createdAt: Date.now(),
      });
    },

    updateDrawTab(id, commands, styleOps, script, appType) {
      set({ hasNewDraw: true });
      const tab = get().tabs.find((t) => t.id === id);
      if (!tab) return;
      const added: DrawScript = normaliseScript(script);
      const merged: DrawTab = {
        ...tab,
        commands: [...tab.commands, ...(Array.isArray(commands) ? commands : [])],
        styleOps: [...tab.styleOps, ...(Array.isArray(styleOps) ? styleOps : [])],
        script: {
          ...tab.script,
          settings: { ...tab.script.settings, ...added.settings },
          elements: [...tab.script.elements, ...added.elements],
        },
        appType: appType !== undefined && appType !== tab.appType ? appType : tab.appType,
      };
      replaceTab(id, merged);
      const { id: _id, createdAt: _createdAt, ...columns } = merged;
      drawTabRepository.updateTab(id, columns).catch(logFailure("updateTab", id));
    },

    updateOmniDiagram(id, diagram) {
      replaceTab(id, { omniDiagram: diagram });
      set({ hasNewDraw: true });
      drawTabRepository.updateTab(id, { omniDiagram: diagram }).catch(logFailure("updateOmniDiagram", id));
    },

    closeDrawTab(id) {
      const tabs = get().tabs.map((tab) => (tab.id === id ? { ...tab, closed: true } : tab));
      const activeTabId = get().activeTabId === id ? lastOpenId(tabs) : get().activeTabId;
      set({ tabs, activeTabId });
      drawTabRepository.closeTab(id).catch(logFailure("closeTab", id));
    },

    reopenDrawTab(id) {
      replaceTab(id, { closed: false });
      set({ activeTabId: id });
      drawTabRepository.reopenTab(id).catch(logFailure("reopenTab", id));
    },

    reopenDrawTabs(ids) {
      if (ids.length === 0) return;
      const reopened = new Set(ids);
      set({
        tabs: get().tabs.map((tab) => (reopened.has(tab.id) ? { ...tab, closed: false } : tab)),
        activeTabId: ids[ids.length - 1],
      });
      drawTabRepository.reopenTabs(ids).catch(logFailure("reopenTabs", ids));
    },

    setActiveTabId(id) {
      set({ activeTabId: id });
    },

    clearNewDraw() {
      set({ hasNewDraw: false });
    },

    getTab(id) {
      return get().tabs.find((tab) => tab.id === id);
    },

    getVisibleTabs() {
      return get().tabs.filter((tab) => !tab.closed);
    },
  };
});
