// How the chat opens and changes drawing tabs: `drawApi` forwards to the
// store, and `chatDrawApi` maps the two drawing tools' results onto it.
import type { OmniDiagram } from "./engine/types";
import { drawStore, type DrawState } from "./drawStore";
import type { DrawTab, StyleOp } from "./types";

export const MATH_DRAW_TITLE = "数学图形";
export const OMNIDRAW_TITLE = "OmniDraw图形";

export interface DrawApi {
  addDrawTab: DrawState["addDrawTab"];
  addOmniTab: DrawState["addOmniTab"];
  updateDrawTab: DrawState["updateDrawTab"];
  closeDrawTab: DrawState["closeDrawTab"];
  getTab: DrawState["getTab"];
  updateOmniDiagram: DrawState["updateOmniDiagram"];
  getActiveTabId: () => string | null;
}

export const drawApi: DrawApi = {
  addDrawTab: (...args) => drawStore.getState().addDrawTab(...args),
  addOmniTab: (...args) => drawStore.getState().addOmniTab(...args),
  updateDrawTab: (...args) => drawStore.getState().updateDrawTab(...args),
  closeDrawTab: (id) => drawStore.getState().closeDrawTab(id),
  getTab: (id) => drawStore.getState().getTab(id),
  updateOmniDiagram: (id, diagram) => drawStore.getState().updateOmniDiagram(id, diagram),
  getActiveTabId: () => drawStore.getState().activeTabId,
};

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const titleOr = (value: unknown, fallback: string) => (typeof value === "string" && value !== "" ? value : fallback);

/**
 * The open tab an "update" or "clear" of a session's tool call acts on: the
 * active tab when it belongs to that session, else that session's newest
 * open tab. A call never reaches into another conversation's drawing.
 */
function sessionTab(sessionId: string): DrawTab | undefined {
  const { tabs, activeTabId } = drawStore.getState();
  const active = tabs.find((tab) => tab.id === activeTabId && !tab.closed);
  if (active && active.sessionId === sessionId) return active;
  return tabs.findLast((tab) => !tab.closed && tab.sessionId === sessionId);
}

function applyMathDraw(api: DrawApi, result: Record<string, unknown>, sessionId: string): string | undefined {
  const { action, commands, script } = result;
  const styleOps = Array.isArray(result.styleOps) ? (result.styleOps as StyleOp[]) : [];
  const appType = typeof result.appType === "string" ? result.appType : undefined;
  if (action === "draw" && commands !== undefined && script !== undefined) {
    return api.addDrawTab(titleOr(result.title, MATH_DRAW_TITLE), commands, styleOps, script, appType ?? "graphing", sessionId);
  }
  const target = sessionTab(sessionId);
  if (action === "update" && commands !== undefined && script !== undefined && target) {
    api.updateDrawTab(target.id, Array.isArray(commands) ? commands : [], styleOps, script, appType);
  } else if (action === "clear" && target) {
    api.closeDrawTab(target.id);
  }
  return undefined;
}

function applyOmniDraw(api: DrawApi, result: Record<string, unknown>, sessionId: string): string | undefined {
  const { action, diagram } = result;
  if (action === "draw" && isRecord(diagram)) {
    return api.addOmniTab(titleOr(result.title, OMNIDRAW_TITLE), diagram as unknown as OmniDiagram, sessionId);
  }
  const target = sessionTab(sessionId);
  if (action === "update" && isRecord(diagram) && target?.engine === "omnidraw") {
    api.updateOmniDiagram(target.id, diagram as unknown as OmniDiagram);
  } else if (action === "clear" && target) {
    api.closeDrawTab(target.id);
  }
  return undefined;
}

/** Applies a drawing tool's parsed result and answers the id of a tab it opened. */
export function applyDrawToolResult(
  toolName: "math_draw" | "omnidraw_draw",
  result: unknown,
  sessionId: string,
  api: DrawApi = drawApi,
): string | undefined {
  if (!isRecord(result)) return undefined;
  return toolName === "math_draw" ? applyMathDraw(api, result, sessionId) : applyOmniDraw(api, result, sessionId);
}

/** What the chat screen hands to the chat service for drawing tool results. */
export const chatDrawApi = { applyToolResult: applyDrawToolResult };
