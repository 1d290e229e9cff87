// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { conversationGroups } from "./conversationGroups";
import { DrawFullscreenPanel } from "./DrawFullscreenPanel";
import { drawStore } from "./drawStore";
import { emptyScript, type DrawTab } from "./types";

const tab = (id: string, sessionId: string, extra: Partial<DrawTab> = {}): DrawTab => ({
  id,
  title: `图${id}`,
  engine: "omnidraw",
  appType: "graphing",
  sessionId,
  commands: [],
  styleOps: [],
  script: emptyScript(),
  omniDiagram: { kind: "diagram:venn" },
  closed: false,
  createdAt: Number(id.replace(/\D/g, "")) || 0,
  ...extra,
});

beforeEach(() => {
  // No bridge here: the store's writes fail and are only logged.
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("conversationGroups", () => {
  it("groups open tabs by session in order of first appearance, without closed tabs", () => {
    const groups = conversationGroups([tab("t1", "S1"), tab("t2", "S2"), tab("t3", "S1"), tab("t4", ""), tab("t5", "S3", { closed: true })]);
    expect(groups.map((g) => [g.key, g.number, g.tabs.map((t) => t.id)])).toEqual([
      ["S1", 1, ["t1", "t3"]],
      ["S2", 2, ["t2"]],
      ["_default", 3, ["t4"]],
    ]);
  });
});

describe("DrawFullscreenPanel", () => {
  it("follows the active tab, moves on when it is closed, and says when nothing is left", () => {
    drawStore.setState({ tabs: [tab("t1", "S1"), tab("t2", "S2")], activeTabId: "t2" });
    render(<DrawFullscreenPanel tabId="t1" onClose={() => {}} />);
    expect(screen.getByTitle("图t2").hasAttribute("data-shown")).toBe(true);
    expect(screen.getByText("第1轮")).toBeTruthy();
    expect(screen.getByText("第2轮")).toBeTruthy();
    fireEvent.click(screen.getByTitle("图t1"));
    expect(drawStore.getState().activeTabId).toBe("t1");
    act(() => drawStore.getState().closeDrawTab("t1"));
    expect(screen.getByTitle("图t2").hasAttribute("data-shown")).toBe(true);
    act(() => drawStore.getState().closeDrawTab("t2"));
    expect(screen.getByText("暂无绘图内容")).toBeTruthy();
  });

  it("shows the tab it was given when no tab is active, and an empty-state text for an omnidraw tab without a diagram", () => {
    drawStore.setState({ tabs: [tab("t1", "S1", { omniDiagram: undefined })], activeTabId: null });
    render(<DrawFullscreenPanel tabId="t1" onClose={() => {}} />);
    expect(screen.getByText("这个图形还没有内容")).toBeTruthy();
    expect(document.querySelector("[data-geogebra]")).toBeNull();
  });

  it("switches groups from the dropdown, closes it on a click elsewhere, and closes the panel on Escape", () => {
    const onClose = vi.fn();
    drawStore.setState({ tabs: [tab("t1", "S1"), tab("t2", "S2"), tab("t3", "S2")], activeTabId: "t1" });
    render(<DrawFullscreenPanel tabId="t1" onClose={onClose} />);
    fireEvent.click(screen.getAllByTitle("切换对话轮次")[0]);
    const list = screen.getByRole("listbox");
    expect(within(list).getByText("2个图形")).toBeTruthy();
    expect(within(list).getAllByRole("option").map((o) => o.getAttribute("aria-selected"))).toEqual(["true", "false"]);
    fireEvent.click(within(list).getByText("第2轮对话"));
    expect(drawStore.getState().activeTabId).toBe("t2");
    expect(screen.queryByRole("listbox")).toBeNull();
    fireEvent.click(screen.getAllByTitle("切换对话轮次")[1]);
    fireEvent.click(document.body);
    expect(screen.queryByRole("listbox")).toBeNull();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
