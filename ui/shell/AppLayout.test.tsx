// @vitest-environment jsdom
// The layout against the real settings store on a real database (the
// headless bridge server), which also records the window commands.
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { invoke, setTransport } from "../bridge";
import { currentTransport } from "../bridge/transport";
import { ToastProvider } from "../kit";
import { settingsStore } from "../settings";
import { openPageDatabase, type PageDatabase } from "../data/testing/databases";
import { clearTables, putSettings, storedSettings } from "../settings/testing/database";
import type { ListedTask } from "../tasks";

const tasks = vi.hoisted(() => ({ list: [] as ListedTask[] }));
vi.mock("../tasks/listedTasks", () => ({ useListedTasks: () => tasks.list, useListedTasksStatus: () => null }));
const { AppLayout } = await import("./AppLayout");

let t: PageDatabase;
const initialState = settingsStore.getState();

beforeAll(async () => {
  t = await openPageDatabase();
});
afterAll(() => t.stop());
beforeEach(async () => {
  await clearTables(t.db);
  settingsStore.setState(initialState, true);
  tasks.list = [];
});
afterEach(() => {
  cleanup();
  document.documentElement.className = "";
  document.documentElement.style.fontSize = "";
});

function Where() {
  const location = useLocation();
  return <p data-testid="where">{location.pathname + location.search}</p>;
}

async function renderAt(path: string) {
  await act(async () => {
    render(
      <ToastProvider>
        <MemoryRouter initialEntries={[path]}>
          <AppLayout>
            <Where />
          </AppLayout>
        </MemoryRouter>
      </ToastProvider>,
    );
  });
}

const where = () => screen.getByTestId("where").textContent;
const rootFontSize = () => document.documentElement.style.fontSize;
const windowActions = async () => (await t.server.desktopEvents()).window;
const key = (init: KeyboardEventInit) => fireEvent.keyDown(window, init);
const navButton = (label: string) => within(screen.getByRole("navigation")).getByRole("button", { name: label });

function task(id: string, title: string, category: string, fields: Partial<ListedTask> = {}): ListedTask {
  return { id, title, category, status: "pending", priority: "medium", sortOrder: 0, ...fields };
}

describe("root font size and its keys", () => {
  it("shows a stored 10 as 12 px, and Ctrl+= stores 12; at 24 Ctrl+= stores 24; Ctrl+0 stores 14", async () => {
    await putSettings(t.db, { fontSize: "10" });
    await settingsStore.getState().loadFromDB();
    await renderAt("/home");
    expect(rootFontSize()).toBe("12px");

    expect(key({ key: "=", ctrlKey: true })).toBe(false);
    expect(settingsStore.getState().fontSize).toBe(12);
    expect((await storedSettings(t.db)).fontSize).toBe("12");

    act(() => settingsStore.setState({ fontSize: 24 }));
    key({ key: "+", ctrlKey: true });
    expect((await storedSettings(t.db)).fontSize).toBe("24");
    expect(rootFontSize()).toBe("24px");

    key({ key: "-", ctrlKey: true });
    expect(rootFontSize()).toBe("23px");
    key({ key: "0", ctrlKey: true });
    expect(rootFontSize()).toBe("14px");
    expect((await storedSettings(t.db)).fontSize).toBe("14");
  });

  it("ignores the keys with Alt or Meta held, and leaves their default action alone", async () => {
    await renderAt("/home");
    expect(key({ key: "=", ctrlKey: true, altKey: true })).toBe(true);
    expect(key({ key: "-", ctrlKey: true, metaKey: true })).toBe(true);
    expect(settingsStore.getState().fontSize).toBe(14);
    expect(await storedSettings(t.db)).toEqual({});
  });

  it("takes a stored size that is not a finite number as 14", async () => {
    act(() => settingsStore.setState({ fontSize: Number.NaN }));
    await renderAt("/home");
    expect(rootFontSize()).toBe("14px");
  });
});

describe("onboarding", () => {
  it("shows the screen without title bar, sidebar or palette; the font keys still work", async () => {
    await renderAt("/onboarding");
    expect(screen.queryByRole("banner")).toBeNull();
    expect(screen.queryByText("学习工具")).toBeNull();
    key({ key: "k", ctrlKey: true });
    expect(screen.queryByPlaceholderText("搜索任务名称及内容...")).toBeNull();
    key({ key: "=", ctrlKey: true });
    expect(rootFontSize()).toBe("15px");
  });
});

describe("title bar", () => {
  it("marks the bar and its middle as drag region and both button groups off", async () => {
    await renderAt("/home");
    const bar = screen.getByRole("banner");
    expect(bar.getAttribute("data-drag-region")).toBe("");
    expect(screen.getByTestId("title-bar-drag").getAttribute("data-drag-region")).toBe("");
    const groups = [...bar.children].filter((child) => child.getAttribute("data-drag-region") === "false");
    expect(groups).toHaveLength(2);
    for (const button of within(bar).getAllByRole("button")) {
      expect(button.closest("[data-drag-region='false']")).not.toBeNull();
      expect(button.hasAttribute("data-drag-region")).toBe(false);
    }
  });

  it("minimises, maximises and restores, and hides the window to the tray", async () => {
    await renderAt("/home");
    const before = (await windowActions()).length;
    fireEvent.click(screen.getByRole("button", { name: "最小化" }));
    fireEvent.click(await screen.findByRole("button", { name: "最大化" }));
    expect(await screen.findByRole("button", { name: "还原" })).toBeTruthy();
    expect(await invoke("plugin:window|is_maximized", { label: "main" })).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "还原" }));
    expect(await screen.findByRole("button", { name: "最大化" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "关闭到托盘" }));
    await vi.waitFor(async () =>
      expect((await windowActions()).slice(before)).toEqual(["minimize", "toggle_maximize", "toggle_maximize", "hide"]),
    );
  });

  it("reads the maximised state once when it is first shown", async () => {
    await invoke("plugin:window|toggle_maximize", { label: "main" });
    try {
      await renderAt("/home");
      expect(await screen.findByRole("button", { name: "还原" })).toBeTruthy();
    } finally {
      await invoke("plugin:window|toggle_maximize", { label: "main" });
    }
  });

  it("changes nothing and shows nothing when the window commands fail", async () => {
    const bridge = currentTransport();
    setTransport(() => Promise.reject(new Error("command refused")));
    try {
      await renderAt("/home");
      fireEvent.click(screen.getByRole("button", { name: "最大化" }));
      // A pause the test is about: the failed command changes nothing within it.
      await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
      expect(screen.getByRole("button", { name: "最大化" })).toBeTruthy();
      expect(screen.queryByRole("alert")).toBeNull();
    } finally {
      setTransport(bridge);
    }
  });
});

describe("sidebar", () => {
  it("collapses to no width and back from the title bar's toggle", async () => {
    await renderAt("/home");
    const container = screen.getByTestId("sidebar-container");
    expect(container.style.width).toBe("224px");
    fireEvent.click(screen.getByRole("button", { name: "收起侧边栏" }));
    expect(container.style.width).toBe("0px");
    fireEvent.click(screen.getByRole("button", { name: "展开侧边栏" }));
    expect(container.style.width).toBe("224px");
  });

  it.each([
    ["/home", ["首页"]],
    ["/tools", ["学习工具"]],
    ["/chat", ["临时对话"]],
    ["/tasks", []],
    ["/home/x", []],
  ])("on %s highlights %j", async (path, highlighted) => {
    await renderAt(path);
    const nav = screen.getByRole("navigation");
    const current = within(nav)
      .getAllByRole("button")
      .filter((button) => button.getAttribute("aria-current") === "page")
      .map((button) => button.textContent);
    expect(current).toEqual(highlighted);
  });

  it("navigates from its entries", async () => {
    await renderAt("/home");
    const nav = screen.getByRole("navigation");
    for (const [label, path] of [["新建任务", "/tasks"], ["临时对话", "/chat"], ["学习工具", "/tools"], ["首页", "/home"]]) {
      fireEvent.click(within(nav).getByRole("button", { name: label }));
      expect(where()).toBe(path);
    }
  });

  it("groups the tasks by category and opens the chat about a chosen task", async () => {
    tasks.list = [
      task("1", "函数复习", "数学", { sortOrder: 2 }),
      task("2", "A&B 复习", ""),
      task("3", "数列", "数学", { sortOrder: 1 }),
      task("4", "作文", "英语"),
    ];
    await renderAt("/chat");
    const groups = screen.getAllByRole("group");
    expect(groups.map((g) => g.getAttribute("aria-label"))).toEqual(["数学", "英语", "未分类"]);
    expect(screen.queryByText("数列")).toBeNull();

    fireEvent.click(within(groups[0]).getByRole("button", { name: /数学/, expanded: false }));
    const rows = within(groups[0]).getAllByRole("button").filter((b) => b.textContent === "数列" || b.textContent === "函数复习");
    expect(rows.map((r) => r.textContent)).toEqual(["数列", "函数复习"]);

    expect(navButton("临时对话").getAttribute("aria-current")).toBe("page");
    fireEvent.click(within(groups[2]).getByRole("button", { name: /未分类/ }));
    fireEvent.click(within(groups[2]).getByText("A&B 复习"));
    expect(where()).toBe("/chat?taskTitle=A%26B%20%E5%A4%8D%E4%B9%A0");
    expect(navButton("临时对话").getAttribute("aria-current")).toBeNull();
  });

  it("opens the chat about a group's first task from its row, without selecting it", async () => {
    tasks.list = [task("1", "函数复习", "数学", { sortOrder: 2 }), task("3", "数列", "数学", { sortOrder: 1 })];
    await renderAt("/home");
    const group = screen.getByRole("group", { name: "数学" });
    fireEvent.mouseEnter(within(group).getByRole("button", { name: /数学/ }));
    fireEvent.click(within(group).getByRole("button", { name: "新建对话" }));
    expect(where()).toBe(`/chat?taskTitle=${encodeURIComponent("数列")}`);
    expect(within(group).getByRole("button", { name: /数学/, expanded: false })).toBeTruthy();
    expect(navButton("临时对话").getAttribute("aria-current")).toBe("page");
  });

  it("opens the category menu at the pointer; an item runs and closes it; an outside press closes it", async () => {
    tasks.list = [task("1", "函数复习", "数学")];
    await renderAt("/home");
    const row = within(screen.getByRole("group", { name: "数学" })).getByRole("button", { name: /数学/ });
    fireEvent.mouseEnter(row);
    fireEvent.click(screen.getByRole("button", { name: "分类菜单" }), { clientX: 120, clientY: 200 });
    const menu = screen.getByRole("menu");
    expect(within(menu).getAllByRole("menuitem").map((i) => i.textContent)).toEqual(["创建新任务", "文件管理", "归档", "重命名", "删除"]);
    expect([menu.style.left, menu.style.top]).toEqual(["120px", "200px"]);

    // The watch for outside presses starts on the next turn.
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    fireEvent.mouseDown(within(menu).getByText("删除"));
    expect(screen.getByRole("menu")).toBeTruthy();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("menu")).toBeNull();

    fireEvent.mouseEnter(row);
    fireEvent.click(screen.getByRole("button", { name: "分类菜单" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "创建新任务" }));
    expect(where()).toBe("/tasks");
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("opens the task menu from a task row", async () => {
    tasks.list = [task("1", "函数复习", "数学")];
    await renderAt("/home");
    const group = screen.getByRole("group", { name: "数学" });
    fireEvent.click(within(group).getByRole("button", { name: /数学/ }));
    fireEvent.mouseEnter(within(group).getByText("函数复习"));
    fireEvent.click(screen.getByRole("button", { name: "任务菜单" }));
    expect(within(screen.getByRole("menu")).getAllByRole("menuitem").map((i) => i.textContent)).toEqual(["置顶任务", "重命名", "删除"]);
    expect(where()).toBe("/home");
  });
});

describe("user menu and dark mode", () => {
  it("switches the dark token set and stores it, keeping the menu open; 设置 opens the settings", async () => {
    await renderAt("/home");
    const userButton = screen.getByRole("button", { name: /学习者/ });
    fireEvent.click(userButton);
    const menu = screen.getByRole("menu", { name: "用户菜单" });
    expect(within(menu).getAllByRole("menuitem").map((i) => i.textContent)).toEqual([
      "消息", "语言简体中文 ›", "主题亮色 ›", "设置", "报告问题",
    ]);

    fireEvent.click(within(menu).getByRole("menuitem", { name: /主题/ }));
    expect(document.documentElement.classList.contains("dark")).toBe(true);
    expect(within(menu).getByRole("menuitem", { name: /主题/ }).textContent).toBe("主题深色 ›");
    expect((await storedSettings(t.db)).darkMode).toBe("true");

    fireEvent.click(within(menu).getByRole("menuitem", { name: /主题/ }));
    expect(document.documentElement.classList.contains("dark")).toBe(false);
    expect((await storedSettings(t.db)).darkMode).toBe("false");

    fireEvent.click(within(menu).getByRole("menuitem", { name: "设置" }));
    expect(where()).toBe("/settings");
    expect(screen.queryByRole("menu", { name: "用户菜单" })).toBeNull();
  });

  it("sits above the user button and closes on a second click of the button", async () => {
    await renderAt("/home");
    const userButton = screen.getByRole("button", { name: /学习者/ });
    userButton.getBoundingClientRect = () =>
      ({ left: 8, right: 216, top: 700, bottom: 740, width: 208, height: 40, x: 8, y: 700 }) as DOMRect;
    fireEvent.click(userButton);
    const menu = screen.getByRole("menu", { name: "用户菜单" });
    expect([menu.style.width, menu.style.left, menu.style.bottom]).toEqual(["208px", "8px", `${window.innerHeight - 700 + 2}px`]);
    // The watch for outside presses starts on the next turn.
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    fireEvent.mouseDown(userButton);
    fireEvent.click(userButton);
    expect(screen.queryByRole("menu", { name: "用户菜单" })).toBeNull();
  });

  it("follows a dark mode loaded from the database", async () => {
    await putSettings(t.db, { darkMode: "true" });
    await settingsStore.getState().loadFromDB();
    await renderAt("/home");
    expect(document.documentElement.classList.contains("dark")).toBe(true);
  });
});

describe("shortcut bindings", () => {
  it("answer the stored keys: a binding recorded on the settings screen takes effect at once", async () => {
    await renderAt("/home");
    const container = screen.getByTestId("sidebar-container");
    expect(key({ key: "b", ctrlKey: true })).toBe(false);
    expect(container.style.width).toBe("0px");
    key({ key: "b", ctrlKey: true });
    expect(container.style.width).toBe("224px");

    key({ key: "t", ctrlKey: true });
    expect(settingsStore.getState()).toMatchObject({ darkMode: true, themeMode: "dark" });
    expect(document.documentElement.classList.contains("dark")).toBe(true);

    act(() => settingsStore.getState().setShortcut(1, "Alt+S"));
    expect(key({ key: "b", ctrlKey: true })).toBe(true);
    expect(container.style.width).toBe("224px");
    key({ key: "s", altKey: true });
    expect(container.style.width).toBe("0px");
  });

  it.each([
    ["n", { ctrlKey: true }, "/tasks?new"],
    ["N", { ctrlKey: true, shiftKey: true }, "/notes?new"],
  ])("%s opens its screen's create dialog", async (pressed, mods, path) => {
    await renderAt("/home");
    key({ key: pressed, ...mods });
    expect(where()).toBe(path);
  });
});

describe("search palette", () => {
  const input = () => screen.queryByPlaceholderText("搜索任务名称及内容...");

  it("opens on Ctrl+K and Meta+K with a focused empty query and closes on Escape and on the backdrop", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      await renderAt("/home");
      expect(key({ key: "k", ctrlKey: true })).toBe(false);
      expect(screen.getByText("输入关键词搜索任务")).toBeTruthy();
      expect(document.body.style.overflow).toBe("hidden");
      expect(document.activeElement).not.toBe(input());
      act(() => vi.advanceTimersByTime(50));
      expect(document.activeElement).toBe(input());

      fireEvent.change(input()!, { target: { value: "abc" } });
      fireEvent.keyDown(document, { key: "Escape" });
      expect(input()).toBeNull();
      expect(document.body.style.overflow).toBe("");

      key({ key: "k", metaKey: true });
      expect((input() as HTMLInputElement).value).toBe("");
      fireEvent.click(screen.getByRole("dialog", { name: "搜索任务" }));
      expect(input()).not.toBeNull();
      fireEvent.click(screen.getByTestId("search-backdrop"));
      expect(input()).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it("opened again shows nothing of the query it was closed with, not even for a frame", async () => {
    tasks.list = [task("1", "xyz", "英语")];
    await renderAt("/home");
    key({ key: "k", ctrlKey: true });
    fireEvent.change(input()!, { target: { value: "xy" } });
    expect(screen.getByText("xyz")).toBeTruthy();
    fireEvent.keyDown(document, { key: "Escape" });
    // Every text the palette puts up as it opens again, however briefly.
    const texts: string[] = [];
    const watcher = new MutationObserver(() => undefined);
    watcher.observe(document.body, { childList: true, subtree: true });
    key({ key: "k", ctrlKey: true });
    for (const record of watcher.takeRecords()) {
      for (const node of [...record.addedNodes, ...record.removedNodes]) texts.push(node.textContent ?? "");
    }
    watcher.disconnect();
    expect((input() as HTMLInputElement).value).toBe("");
    expect(texts.some((text) => text.includes("输入关键词搜索任务"))).toBe(true);
    expect(texts.filter((text) => text.includes("xyz"))).toEqual([]);
  });

  it("lists the matching tasks with their dots and categories, and a choice lands on /tasks", async () => {
    tasks.list = [
      task("1", "ABC", "数学", { status: "done" }),
      task("2", "cab", "", { priority: "high" }),
      task("3", "xyz", "英语"),
    ];
    await renderAt("/home");
    fireEvent.click(screen.getByRole("button", { name: "搜索 (Ctrl+K)" }));
    fireEvent.change(input()!, { target: { value: "ab" } });
    const rows = within(screen.getByRole("dialog", { name: "搜索任务" })).getAllByRole("button");
    expect(rows.map((r) => r.textContent)).toEqual(["ABC数学", "cab"]);
    expect(screen.getAllByTestId("task-dot").map((d) => d.style.backgroundColor)).toEqual(["rgb(34, 197, 94)", "rgb(239, 68, 68)"]);

    fireEvent.change(input()!, { target: { value: " ab" } });
    expect(screen.getByText("未找到相关任务")).toBeTruthy();
    fireEvent.change(input()!, { target: { value: "   " } });
    expect(screen.getByText("输入关键词搜索任务")).toBeTruthy();

    fireEvent.change(input()!, { target: { value: "xy" } });
    fireEvent.click(screen.getByText("xyz"));
    expect(input()).toBeNull();
    expect(where()).toBe("/tasks");
  });

  it("lists the first 50 of many matches and says how many more there are", async () => {
    tasks.list = Array.from({ length: 3000 }, (_, i) => task(String(i), `复习第${i}章`, "数学"));
    await renderAt("/home");
    key({ key: "k", ctrlKey: true });
    fireEvent.change(input()!, { target: { value: "复习" } });
    const dialog = within(screen.getByRole("dialog", { name: "搜索任务" }));
    expect(dialog.getAllByRole("button").map((r) => r.textContent)).toEqual(Array.from({ length: 50 }, (_, i) => `复习第${i}章数学`));
    expect(dialog.getByText("另有 2950 个任务，输入更多文字以缩小范围")).toBeTruthy();
    fireEvent.change(input()!, { target: { value: "复习第299" } });
    expect(dialog.getAllByRole("button")).toHaveLength(11);
    expect(dialog.queryByText(/另有/)).toBeNull();
  });
});
