// @vitest-environment jsdom
// Drawing cards and the full-screen panel on the chat screen: a tool of the
// test's own returns a drawing result through the real agent loop, against
// the scripted model server and the real bridge with its database.
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { finishChunk, startAiServer, textChunk, toolCallChunk, type AiServer } from "../../tests/fixtures/ai-server/server.mjs";
import type { ToolDefinition } from "../ai";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data/database";
import { drawStore } from "../draw";
import { settingsStore, type ModelConfig } from "../settings";
import { ChatPage } from "./ChatPage";
import { chatService } from "./chatService";
import { chatStore } from "./chatStore";
import { sessionStore } from "./sessionStore";
import { switchSession } from "./sendFlow";
import { openPageDatabase } from "../data/testing/databases";
import { emptyChat } from "./testing/chatDatabase";

let server: BridgeServer;
let db: Database;
let ai: AiServer;
let toolResult = "";

const drawingTool = (name: string): ToolDefinition => ({
  name,
  description: "draws",
  schema: { type: "object" },
  meta: { requiresApproval: false },
  readOnly: true,
  execute: async () => toolResult,
});

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
  ai = await startAiServer();
  chatService.tools = [drawingTool("omnidraw_draw"), drawingTool("math_draw")];
});
afterAll(async () => {
  chatService.tools = [];
  await ai.close();
  await server.stop();
});
beforeEach(async () => {
  ai.reset();
  await emptyChat(db, { loaded: true });
  await db.execute("DELETE FROM draw_tabs");
  drawStore.setState({ tabs: [], activeTabId: null, hasNewDraw: false, loaded: true });
  const model: ModelConfig = {
    id: "m1",
    name: "测试模型",
    modelName: "test-model",
    baseUrl: ai.baseUrl,
    apiKeyEncoded: btoa("sk-test"),
    enabled: true,
    connectionStatus: "connected",
    contextWindow: 8000,
    providerKind: "ollama",
  };
  settingsStore.setState({ models: [model], activeModelId: model.id });
  // jsdom has no 2-D context; the canvas view then draws nothing.
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

async function askForDrawing(tool: string, result: unknown) {
  toolResult = JSON.stringify(result);
  ai.chat(
    { events: [toolCallChunk({ index: 0, id: "call-1", name: tool, arguments: "{}" }), finishChunk("tool_calls")] },
    { events: [textChunk("画好了。"), finishChunk("stop")] },
  );
  const session = (await sessionStore.getState().createSession("作图", "test-model"))!;
  await switchSession(session.id);
  render(
    <MemoryRouter initialEntries={["/chat"]}>
      <ChatPage />
    </MemoryRouter>,
  );
  fireEvent.change(screen.getByRole("textbox"), { target: { value: "画一个韦恩图" } });
  fireEvent.keyDown(screen.getByRole("textbox"), { key: "Enter" });
  // The turn runs through the real agent loop, model server and bridge: allow for a loaded machine.
  await screen.findByText("画好了。", {}, { timeout: 10000 });
  return session.id;
}

describe("drawings on the chat screen", () => {
  it("puts a card under the answer for an omnidraw result and opens the panel from 全屏", async () => {
    const sessionId = await askForDrawing("omnidraw_draw", { action: "draw", title: "集合", diagram: { kind: "diagram:venn", config: {} } });
    const card = await waitFor(() => {
      const found = document.querySelector("[data-draw-card]") as HTMLElement;
      expect(found).toBeTruthy();
      return found;
    }, { timeout: 10000 });
    expect(within(card).getByText("OmniDraw")).toBeTruthy();
    expect(within(card).getByText("集合")).toBeTruthy();
    expect(within(card).getByText("点击全屏查看")).toBeTruthy();
    expect(within(card).queryByText(/个元素/)).toBeNull();
    const [tab] = drawStore.getState().tabs;
    expect(tab).toMatchObject({ engine: "omnidraw", sessionId, title: "集合" });
    // The answer keeps the tab id, so the card comes back with the conversation.
    await waitFor(async () => {
      const rows = await db.select<{ draw_tab_ids: string }>("SELECT draw_tab_ids FROM messages WHERE role = 'assistant'");
      expect(rows.map((r) => r.draw_tab_ids)).toEqual([JSON.stringify([tab.id])]);
    }, { timeout: 10000 });

    fireEvent.click(within(card).getByText("全屏"));
    const panel = document.querySelector("[data-draw-fullscreen]") as HTMLElement;
    expect(panel).toBeTruthy();
    expect(within(panel).getByText("第1轮")).toBeTruthy();
    expect(within(panel).getByTitle("集合").hasAttribute("data-shown")).toBe(true);
    expect(panel.querySelector("canvas")).toBeTruthy();
  });

  it("closes the dropdown with the first Escape and the panel with the second", async () => {
    await askForDrawing("omnidraw_draw", { action: "draw", diagram: { kind: "diagram:venn" } });
    fireEvent.click(await screen.findByText("展开右侧面板", {}, { timeout: 10000 }));
    fireEvent.click(screen.getByTitle("切换对话轮次"));
    expect(screen.getByText("第1轮对话")).toBeTruthy();
    expect(screen.getByText("1个图形")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByText("第1轮对话")).toBeNull();
    expect(document.querySelector("[data-draw-fullscreen]")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(document.querySelector("[data-draw-fullscreen]")).toBeNull();
  });

  it("shows a closed GeoGebra tab's card with the overlay, and reopens it from either button", async () => {
    // math_draw asks the user for permission first, so its tab is opened here directly.
    const sessionId = await askForDrawing("omnidraw_draw", { action: "draw", diagram: { kind: "diagram:venn" } });
    const id = drawStore.getState().addDrawTab("抛物线", ["f(x)=x^2"], [], { settings: {}, elements: [1, 2] }, "graphing", sessionId)!;
    const answer = chatStore.getState().messages.find((m) => m.role === "assistant")!;
    chatStore.getState().patchMessage(answer.id, { drawTabIds: [...(answer.drawTabIds ?? []), id, "draw-0-gone"] });
    drawStore.getState().closeDrawTab(id);
    expect(await screen.findByText("标签已关闭，点击按钮重新打开", {}, { timeout: 10000 })).toBeTruthy();
    expect(document.querySelectorAll("[data-draw-card]")).toHaveLength(2);
    expect(screen.getByText("2 个元素")).toBeTruthy();
    expect(screen.getByText("GeoGebra")).toBeTruthy();
    const tab = { id };
    fireEvent.click(screen.getByText("重新打开"));
    expect(drawStore.getState().getTab(tab.id)!.closed).toBe(false);
    expect(drawStore.getState().activeTabId).toBe(tab.id);
    const panel = document.querySelector("[data-draw-fullscreen]") as HTMLElement;
    expect(panel.querySelector("[data-geogebra]")).toBeTruthy();
    expect(within(panel).getByText("正在加载 GeoGebra...")).toBeTruthy();
    expect(screen.queryByText("标签已关闭，点击按钮重新打开")).toBeNull();
  });
});
