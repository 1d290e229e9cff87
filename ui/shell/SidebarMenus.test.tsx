// @vitest-environment jsdom
// The sidebar's task, category and user menus against the real task store on
// a real database (the headless bridge server).
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data";
import { ToastProvider } from "../kit";
import { taskStore } from "../tasks";
import { openPageDatabase } from "../data/testing/databases";
import { emptyTasks, refuse } from "../tasks/testing/taskDatabase";
import { Sidebar } from "./Sidebar";
import { UNAVAILABLE } from "./sidebarTexts";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(() => emptyTasks(db));
afterEach(cleanup);

interface Row {
  id: string;
  title: string;
  category: string;
  status: string;
  sort_order: number;
}
const rows = () => db.select<Row>("SELECT id, title, category, status, sort_order FROM tasks ORDER BY sort_order, title");

/** Stores the tasks [title, category, status?] in this order and loads them. */
async function given(tasks: readonly (readonly [string, string, string?])[]) {
  for (const [title, category, status = "pending"] of tasks) {
    await taskStore.getState().addTask({
      title,
      description: "",
      category,
      priority: "medium",
      status: status as "pending",
      dueDate: "",
      progress: 0,
    });
  }
  await taskStore.getState().loadFromDB();
}

function Where() {
  const location = useLocation();
  return <p data-testid="where">{location.pathname + location.hash}</p>;
}

async function renderSidebar() {
  await act(async () => {
    render(
      <ToastProvider>
        <MemoryRouter initialEntries={["/home"]}>
          <Sidebar />
          <Where />
        </MemoryRouter>
      </ToastProvider>,
    );
  });
}

const group = (category: string) => screen.getByRole("group", { name: category });
const groupRow = (category: string) => within(group(category)).getAllByRole("button")[0];
// The task rows are the group's focusable rows after its own; their tool buttons are not.
const titlesIn = (category: string) =>
  [...group(category).querySelectorAll("[role=button][tabindex='0']")].slice(1).map((row) => row.textContent);
const toasts = () => screen.queryAllByRole("status").map((toast) => toast.textContent);

function expand(category: string) {
  fireEvent.click(groupRow(category));
}

function taskMenu(title: string) {
  const row = screen.getByText(title).closest("[role=button]") as HTMLElement;
  fireEvent.mouseEnter(row);
  fireEvent.click(within(row).getByRole("button", { name: "任务菜单" }));
}

function categoryMenu(category: string) {
  fireEvent.mouseEnter(groupRow(category));
  fireEvent.click(within(groupRow(category)).getByRole("button", { name: "分类菜单" }));
}

function choose(label: string) {
  fireEvent.click(within(screen.getByRole("menu")).getByRole("menuitem", { name: label }));
}

async function confirmWith(label: string) {
  await act(async () => {
    fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: label }));
  });
}

/** One task "旧名字", its rename field open. */
async function renameOldTitle() {
  await given([["旧名字", "数学"]]);
  await renderSidebar();
  expand("数学");
  taskMenu("旧名字");
  choose("重命名");
  return screen.getByRole("textbox", { name: "任务名称" });
}

describe("task menu", () => {
  it("puts a pinned task first in its group, its group first, in the database too", async () => {
    await given([["甲", "数学"], ["乙", "英语"], ["丙", "数学"], ["丁", "数学"]]);
    await renderSidebar();
    expand("数学");
    taskMenu("丁");
    await act(async () => choose("置顶任务"));
    await waitFor(() => expect(titlesIn("数学")).toEqual(["丁", "甲", "丙"]));

    // The row's own pin button does the same.
    const row = screen.getByText("丙").closest("[role=button]") as HTMLElement;
    fireEvent.mouseEnter(row);
    await act(async () => fireEvent.click(within(row).getByRole("button", { name: "置顶" })));
    await waitFor(() => expect(titlesIn("数学")).toEqual(["丙", "丁", "甲"]));

    // What a restart reads: the stored order gives the same groups and order.
    await taskStore.getState().loadFromDB();
    expect(screen.getAllByRole("group").map((element) => element.getAttribute("aria-label"))).toEqual(["数学", "英语"]);
    expect(titlesIn("数学")).toEqual(["丙", "丁", "甲"]);
    expect((await rows()).map((r) => r.title)).toEqual(["丙", "丁", "甲", "乙"]);
  });

  it("lists the first 50 tasks of an open group and leads to the tasks screen for the others", async () => {
    const values = Array.from({ length: 60 }, (_, i) => `('g${i}', '任务${i}', '数学', ${i}, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')`);
    await db.execute(`INSERT INTO tasks (id, title, category, sort_order, created_at, updated_at) VALUES ${values.join(", ")}`);
    await taskStore.getState().loadFromDB();
    await renderSidebar();
    expand("数学");
    expect(titlesIn("数学")).toEqual(Array.from({ length: 50 }, (_, i) => `任务${i}`));
    fireEvent.click(within(group("数学")).getByRole("button", { name: "另有 10 个任务，在任务页查看" }));
    expect(screen.getByTestId("where").textContent).toBe("/tasks");
  });

  it("says so when a task pinned alone in its category already stands first, keeping the groups' order", async () => {
    await given([["甲", "数学"], ["乙", "英语"], ["丙", "数学"]]);
    await renderSidebar();
    expand("英语");
    taskMenu("乙");
    await act(async () => choose("置顶任务"));
    await waitFor(() => expect(toasts()).toEqual(["已置顶：该任务已在所属分类的最前面"]));
    expect(screen.getAllByRole("group").map((element) => element.getAttribute("aria-label"))).toEqual(["数学", "英语"]);
    expect((await rows()).map((r) => r.title)).toEqual(["甲", "丙", "乙"]);
  });

  it("pins the student's own task while the example tasks are still listed beside it", async () => {
    // An empty table lists the examples; the first own task joins them until the table is read again.
    await taskStore.getState().loadFromDB();
    await taskStore.getState().addTask({ title: "自己的任务", description: "", category: "数学", priority: "medium", status: "pending", dueDate: "", progress: 0 });
    expect(taskStore.getState().tasks.filter((t) => t.category === "数学").length).toBeGreaterThan(1);
    await renderSidebar();
    expand("数学");
    taskMenu("自己的任务");
    await act(async () => choose("置顶任务"));
    await waitFor(() => expect(titlesIn("数学")[0]).toBe("自己的任务"));
    expect(toasts()).toEqual([]);
    expect((await rows()).map((r) => [r.title, r.sort_order])).toEqual([["自己的任务", 0]]);
  });

  it.each([
    ["Enter keeps the trimmed title", "  新名字 ", "Enter", "新名字"],
    ["Escape cancels", "新名字", "Escape", "旧名字"],
  ])("renames in place: %s", async (_case, typed, key, stored) => {
    const field = await renameOldTitle();
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: typed } });
    await act(async () => fireEvent.keyDown(field, { key }));
    await waitFor(() => expect(titlesIn("数学")).toEqual([stored]));
    expect(screen.queryByRole("textbox")).toBeNull();
    expect((await rows()).map((r) => r.title)).toEqual([stored]);
  });

  it("refuses an empty title, says so and keeps the field", async () => {
    const field = await renameOldTitle();
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(toasts()).toEqual(["名称不能为空"]);
    expect(screen.getByRole("textbox", { name: "任务名称" })).toBe(field);
    expect((await rows()).map((r) => r.title)).toEqual(["旧名字"]);
  });

  it("deletes only after the confirmation, and a refused delete keeps the dialog and says why", async () => {
    await given([["要删的", "数学"], ["留下的", "数学"]]);
    await renderSidebar();
    expand("数学");
    taskMenu("要删的");
    choose("删除");
    expect(within(screen.getByRole("dialog")).getByText("确定要删除任务「要删的」吗？此操作不可撤销。")).toBeTruthy();
    expect(await rows()).toHaveLength(2);

    await refuse(db, "no_delete", "BEFORE DELETE ON tasks");
    await confirmWith("删除");
    await waitFor(() => expect(toasts()).toEqual(["删除失败：refused by test"]));
    expect(screen.getByRole("dialog")).toBeTruthy();
    await db.execute("DROP TRIGGER no_delete");

    await confirmWith("删除");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(titlesIn("数学")).toEqual(["留下的"]);
    expect((await rows()).map((r) => r.title)).toEqual(["留下的"]);
  });
});

describe("category menu", () => {
  it("renames the category on all its tasks and keeps the group open", async () => {
    await given([["甲", "数学"], ["乙", "英语"], ["丙", "数学"]]);
    await renderSidebar();
    expand("数学");
    categoryMenu("数学");
    choose("重命名");
    const field = screen.getByRole("textbox", { name: "分类名称" });
    fireEvent.change(field, { target: { value: "高数" } });
    await act(async () => fireEvent.keyDown(field, { key: "Enter" }));
    await waitFor(() => expect(titlesIn("高数")).toEqual(["甲", "丙"]));
    expect((await rows()).map((r) => `${r.title}:${r.category}`)).toEqual(["甲:高数", "乙:英语", "丙:高数"]);
  });

  it("archives the group's tasks not yet archived after a confirmation naming their number", async () => {
    await given([["甲", "数学"], ["乙", "数学", "archived"], ["丙", "数学", "doing"], ["丁", "英语"]]);
    await renderSidebar();
    categoryMenu("数学");
    choose("归档");
    expect(within(screen.getByRole("dialog")).getByText("确定要归档「数学」中的 2 个任务吗？")).toBeTruthy();
    await confirmWith("归档");
    await waitFor(() => expect(toasts()).toEqual(["已归档 2 个任务"]));
    expect((await rows()).map((r) => `${r.title}:${r.status}`)).toEqual([
      "甲:archived",
      "乙:archived",
      "丙:archived",
      "丁:pending",
    ]);
  });

  it("deletes the group's tasks after a confirmation naming their number, all or none", async () => {
    await given([["甲", ""], ["乙", "英语"], ["丙", ""]]);
    await renderSidebar();
    categoryMenu("未分类");
    choose("删除");
    expect(within(screen.getByRole("dialog")).getByText("确定要删除「未分类」及其中的 2 个任务吗？此操作不可撤销。")).toBeTruthy();

    const [, , third] = await rows();
    await refuse(db, "no_delete", "BEFORE DELETE ON tasks", `OLD.id = '${third.id}'`);
    await confirmWith("删除");
    await waitFor(() => expect(toasts()).toEqual(["删除失败：refused by test"]));
    expect(await rows()).toHaveLength(3);
    await db.execute("DROP TRIGGER no_delete");

    await confirmWith("删除");
    await waitFor(() => expect(screen.queryByRole("group", { name: "未分类" })).toBeNull());
    expect((await rows()).map((r) => r.title)).toEqual(["乙"]);
  });
});

describe("entries with nothing behind them", () => {
  it("say so when chosen", async () => {
    await given([["甲", "数学"]]);
    await renderSidebar();
    categoryMenu("数学");
    choose("文件管理");
    expand("数学");
    const row = screen.getByText("甲").closest("[role=button]") as HTMLElement;
    fireEvent.mouseEnter(row);
    fireEvent.click(within(row).getByRole("button", { name: "文件管理" }));

    fireEvent.click(screen.getByText("学习者"));
    fireEvent.click(within(screen.getByRole("menu", { name: "用户菜单" })).getByRole("menuitem", { name: /消息/ }));
    fireEvent.click(within(screen.getByRole("menu", { name: "用户菜单" })).getByRole("menuitem", { name: "报告问题" }));
    expect(toasts()).toEqual([UNAVAILABLE.files, UNAVAILABLE.files, UNAVAILABLE.messages, UNAVAILABLE.report]);
  });

  it("the user menu's 语言 leads to the language setting", async () => {
    await renderSidebar();
    fireEvent.click(screen.getByText("学习者"));
    fireEvent.click(within(screen.getByRole("menu", { name: "用户菜单" })).getByRole("menuitem", { name: /语言/ }));
    expect(screen.getByTestId("where").textContent).toBe("/settings#language");
    expect(screen.queryByRole("menu")).toBeNull();
  });
});

describe("the task list before it has tasks to show", () => {
  it("says it is loading, then lists the tasks", async () => {
    await renderSidebar();
    expect(screen.getByText("加载中...")).toBeTruthy();
    await act(() => given([["甲", "数学"]]));
    expect(screen.queryByText("加载中...")).toBeNull();
    expect(screen.getByText("数学")).toBeTruthy();
  });

  it("says the tasks could not be read rather than showing none", async () => {
    await act(() => taskStore.setState({ loaded: true, loadError: "database disk image is malformed", tasks: [] }));
    await renderSidebar();
    expect(screen.getByText("任务数据无法读取")).toBeTruthy();
  });
});
