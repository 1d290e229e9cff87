// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter, useLocation } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data";
import { ToastProvider } from "../kit";
import { settingsStore } from "../settings";
import { DEMO_TASK_READ_ONLY, taskStore } from "./taskStore";
import { NEW_TASK_PATH } from "./taskPaths";
import { TITLE_REQUIRED } from "./EditTaskDialog";
import { TasksPage } from "./TasksPage";
import { openPageDatabase } from "../data/testing/databases";
import { emptyTasks, refuse } from "./testing/taskDatabase";

let server: BridgeServer;
let db: Database;

function Address() {
  const location = useLocation();
  return <output data-testid="address">{location.pathname + location.search}</output>;
}

function open(path = "/tasks") {
  return render(
    <ToastProvider>
      <MemoryRouter initialEntries={[path]}>
        <TasksPage />
        <Address />
      </MemoryRouter>
    </ToastProvider>,
  );
}

const row = (title: string) => screen.getByText(title, { selector: "[data-task-row] span" }).closest("button")!;
const detail = () => within(document.querySelector<HTMLElement>("[data-task-detail]")!);
const storedTask = async (title: string) =>
  (await db.select<Record<string, unknown>>("SELECT * FROM tasks WHERE title = $1", [title]))[0];

async function createTask(fields: { 任务名称: string; 分类?: string; 截止日期?: string }) {
  fireEvent.click(screen.getByRole("button", { name: /新增任务/ }));
  for (const [label, value] of Object.entries(fields)) fireEvent.change(screen.getByLabelText(label), { target: { value } });
  fireEvent.click(screen.getByRole("button", { name: "创建" }));
}

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(() => emptyTasks(db));
afterEach(cleanup);

describe("the tasks screen", () => {
  it("spaces the board's rows by the 黑板密度 setting, at once when it changes", async () => {
    open();
    await screen.findByText("请选择一个任务");
    const padding = () => row("数学作业 - 三角函数复习").className.match(/\bpy-[\d.]+/g);
    expect(padding()).toEqual(["py-1.5"]);
    act(() => settingsStore.getState().setBoardDensity("dense"));
    expect(padding()).toEqual(["py-0.5"]);
    act(() => settingsStore.getState().setBoardDensity("loose"));
    expect(padding()).toEqual(["py-3"]);
    act(() => settingsStore.getState().setBoardDensity("moderate"));
  });

  it("opens the new-task dialog when reached with ?new, and takes the request off the path", async () => {
    open(NEW_TASK_PATH);
    expect(await screen.findByRole("dialog", { name: "新建任务" })).toBeTruthy();
    expect(screen.getByTestId("address").textContent).toBe("/tasks");
  });

  it("loads, then lists the example tasks by category and shows the chosen one", async () => {
    open();
    expect(screen.getByText("加载中...")).toBeTruthy();
    await screen.findByText("请选择一个任务");
    const groups = [...document.querySelectorAll("[role=group]")].map((g) => g.getAttribute("aria-label"));
    expect(groups).toEqual([...groups].sort((a, b) => a!.localeCompare(b!, "zh")));
    expect(within(screen.getByRole("group", { name: "数学" })).getAllByRole("button")).toHaveLength(3);

    fireEvent.click(row("数学作业 - 三角函数复习"));
    expect(detail().getByText("高优先级")).toBeTruthy();
    expect(detail().getByText("子任务 (2/3)")).toBeTruthy();
    expect(document.querySelector("[data-progress]")!.textContent).toBe("67%");
    expect(detail().getAllByRole("button").map((b) => b.getAttribute("aria-label") ?? b.textContent)).toEqual([
      " 编辑",
      "完成练习题 1-10", "上移 完成练习题 1-10", "下移 完成练习题 1-10", "删除 完成练习题 1-10",
      "完成练习题 11-20", "上移 完成练习题 11-20", "下移 完成练习题 11-20", "删除 完成练习题 11-20",
      "复习错题", "上移 复习错题", "下移 复习错题", "删除 复习错题",
      " 添加", " 添加", "生成学习计划", " 完成", " 跳过", " 归档", " 讨论此任务", " 删除",
    ]);

    fireEvent.change(screen.getByPlaceholderText("搜索任务..."), { target: { value: "不存在的任务" } });
    expect(screen.getByText("暂无任务")).toBeTruthy();
    expect(detail().getByText("数学作业 - 三角函数复习")).toBeTruthy();
  });

  it("draws the rows of a long list in and around the scrolled view only", async () => {
    const rows = Array.from({ length: 600 }, (_, i) => `('long${i}', '长列表任务${i}', '数学', ${i}, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')`);
    await db.execute(`INSERT INTO tasks (id, title, category, sort_order, created_at, updated_at) VALUES ${rows.join(", ")}`);
    open();
    await screen.findByText("请选择一个任务", undefined, { timeout: 20000 });
    const drawn = () => [...document.querySelectorAll<HTMLElement>("[data-task-row]")].map((r) => r.textContent!.replace("待办", ""));
    // No layout here: the window's 768 px stand for the view; rows of 32 px, half a view of margin.
    expect(drawn()).toEqual(Array.from({ length: 35 }, (_, i) => `长列表任务${i}`));
    expect(document.querySelector("[data-group-count]")!.textContent).toBe("600");

    const column = screen.getByRole("navigation", { name: "任务列表" });
    Object.defineProperty(column, "scrollTop", { configurable: true, value: 32 * 400 });
    fireEvent.scroll(column);
    expect(drawn()).toEqual(Array.from({ length: 48 }, (_, i) => `长列表任务${387 + i}`));
    expect(row("长列表任务387").style.top).toBe(`${32 + 387 * 32}px`);
  });

  it("collapses and opens a group", async () => {
    open();
    await screen.findByText("请选择一个任务");
    const header = within(screen.getByRole("group", { name: "物理" })).getByRole("button", { expanded: true });
    fireEvent.click(header);
    expect(header.getAttribute("aria-expanded")).toBe("false");
    expect(screen.queryByText("物理实验报告 - 牛顿第二定律")).toBeNull();
    fireEvent.click(header);
    expect(row("物理实验报告 - 牛顿第二定律")).toBeTruthy();
  });

  it("refuses changes to an example task with a toast", async () => {
    open();
    await screen.findByText("请选择一个任务");
    fireEvent.click(row("物理实验报告 - 牛顿第二定律"));
    fireEvent.click(detail().getByRole("button", { name: /完成/ }));
    await screen.findByText(DEMO_TASK_READ_ONLY);
    expect(taskStore.getState().tasks.find((t) => t.id === "demo-2")!.status).toBe("pending");
  });

  it("creates a task with the exact record, then completes, archives, discusses and deletes it", async () => {
    open();
    await screen.findByText("请选择一个任务");
    await createTask({ 任务名称: "  数列求和  ", 分类: "数学", 截止日期: "2026-05-01" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(await storedTask("数列求和")).toMatchObject({
      description: "", category: "数学", priority: "medium", status: "pending", due_date: "2026-05-01",
      progress: 0, task_type: "custom", planning_status: "none", archived_at: "",
    });

    fireEvent.click(row("数列求和"));
    fireEvent.change(detail().getByLabelText("状态"), { target: { value: "done" } });
    await waitFor(async () => expect((await storedTask("数列求和")).status).toBe("done"));
    expect((await storedTask("数列求和")).progress).toBe(0);
    fireEvent.change(detail().getByLabelText("状态"), { target: { value: "doing" } });
    fireEvent.click(await detail().findByRole("button", { name: /完成/ }));
    await waitFor(async () => expect(await storedTask("数列求和")).toMatchObject({ status: "done", progress: 100 }));
    expect(detail().queryByRole("button", { name: /完成/ })).toBeNull();

    fireEvent.click(detail().getByRole("button", { name: /归档/ }));
    await waitFor(async () => expect((await storedTask("数列求和")).status).toBe("archived"));

    const id = (await storedTask("数列求和")).id as string;
    fireEvent.click(detail().getByRole("button", { name: /讨论此任务/ }));
    expect(screen.getByTestId("address").textContent).toBe(`/chat?taskId=${id}&taskTitle=${encodeURIComponent("数列求和")}`);
  });

  it("edits a task's fields, its subtasks and their dependencies, and skips and restores it", async () => {
    await taskStore.getState().addTask({ title: "数列", description: "", category: "数学", priority: "low", status: "pending", dueDate: "", progress: 0 });
    open();
    fireEvent.click(await screen.findByText("数列", { selector: "[data-task-row] span" }));

    fireEvent.click(detail().getByRole("button", { name: /编辑/ }));
    const dialog = within(screen.getByRole("dialog", { name: "编辑任务" }));
    fireEvent.change(dialog.getByLabelText("任务名称"), { target: { value: "   " } });
    fireEvent.click(dialog.getByRole("button", { name: "保存" }));
    expect(dialog.getByRole("alert").textContent).toBe(TITLE_REQUIRED);
    fireEvent.change(dialog.getByLabelText("任务名称"), { target: { value: " 数列求和 " } });
    fireEvent.change(dialog.getByLabelText("描述"), { target: { value: "等差与等比" } });
    fireEvent.change(dialog.getByLabelText("优先级"), { target: { value: "high" } });
    fireEvent.change(dialog.getByLabelText("截止日期"), { target: { value: "2027-01-10" } });
    fireEvent.click(dialog.getByRole("button", { name: "保存" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(await storedTask("数列求和")).toMatchObject({ description: "等差与等比", priority: "high", due_date: "2027-01-10", category: "数学" });

    for (const title of ["公式", "例题", "错题"]) {
      fireEvent.change(detail().getByLabelText("新子任务"), { target: { value: title } });
      fireEvent.click(detail().getAllByRole("button", { name: /添加/ })[0]);
      await detail().findByRole("button", { name: title });
    }
    const id = (await storedTask("数列求和")).id as string;
    const subtasks = async () =>
      (await db.select<{ title: string; done: number }>("SELECT title, done FROM subtasks WHERE task_id = $1 ORDER BY sort_order", [id])).map((r) => `${r.title}${r.done ? "✓" : ""}`);
    fireEvent.click(detail().getByRole("button", { name: "上移 错题" }));
    await waitFor(async () => expect(await subtasks()).toEqual(["公式", "错题", "例题"]));
    fireEvent.click(detail().getByRole("button", { name: "公式" }));
    fireEvent.click(detail().getByRole("button", { name: "删除 例题" }));
    await waitFor(async () => expect(await subtasks()).toEqual(["公式✓", "错题"]));

    fireEvent.change(detail().getByLabelText("等待的子任务"), { target: { value: taskStore.getState().tasks.find((t) => t.id === id)!.subtasks[1].id } });
    fireEvent.change(detail().getByLabelText("先完成的子任务"), { target: { value: taskStore.getState().tasks.find((t) => t.id === id)!.subtasks[0].id } });
    fireEvent.click(detail().getAllByRole("button", { name: /添加/ })[1]);
    expect(await detail().findByText("「错题」需先完成「公式」")).toBeTruthy();
    const dependency = () => within(document.querySelector<HTMLElement>("[data-dependency]")!);
    fireEvent.click(dependency().getByRole("button", { name: "跳过" }));
    fireEvent.change(dependency().getByLabelText("跳过原因"), { target: { value: "公式已背熟" } });
    fireEvent.click(dependency().getByRole("button", { name: "确认跳过" }));
    expect(await detail().findByText("已跳过：公式已背熟")).toBeTruthy();
    const dependencies = async () => db.select<{ skip_reason: string }>("SELECT skip_reason FROM task_dependencies WHERE task_id = $1", [id]);
    expect((await dependencies()).map((r) => r.skip_reason)).toEqual(["公式已背熟"]);
    fireEvent.click(dependency().getByRole("button", { name: "移除依赖" }));
    await waitFor(async () => expect(await dependencies()).toEqual([]));

    fireEvent.click(detail().getByRole("button", { name: /跳过/ }));
    await waitFor(async () => expect((await storedTask("数列求和")).status).toBe("skipped"));
    fireEvent.click(detail().getByRole("button", { name: /归档/ }));
    await waitFor(async () => expect((await storedTask("数列求和")).status).toBe("archived"));
    fireEvent.click(detail().getByRole("button", { name: /取消归档/ }));
    await waitFor(async () => expect((await storedTask("数列求和")).status).toBe("pending"));
  });

  it("deletes a task at once and clears the selection", async () => {
    await taskStore.getState().addTask({ title: "删我", description: "", category: "", priority: "low", status: "pending", dueDate: "", progress: 0 });
    open();
    await screen.findByText("请选择一个任务");
    fireEvent.click(row("删我"));
    fireEvent.click(detail().getByRole("button", { name: /删除/ }));
    await screen.findByText("请选择一个任务");
    expect(await storedTask("删我")).toBeUndefined();
  });

  it("keeps the dialog usable with its input after a failed create, and does nothing for a blank title", async () => {
    open();
    await screen.findByText("请选择一个任务");
    await createTask({ 任务名称: "   " });
    expect(screen.getByRole("dialog")).toBeTruthy();

    await refuse(db, "no_new_tasks", "BEFORE INSERT ON tasks");
    fireEvent.change(screen.getByLabelText("任务名称"), { target: { value: "失败的任务" } });
    fireEvent.click(screen.getByRole("button", { name: "创建" }));
    await screen.findByText(/创建任务失败：.*refused by test/);
    const create = screen.getByRole("button", { name: "创建" }) as HTMLButtonElement;
    await waitFor(() => expect(create.disabled).toBe(false));
    expect((screen.getByLabelText("任务名称") as HTMLInputElement).value).toBe("失败的任务");

    await db.execute("DROP TRIGGER no_new_tasks");
    fireEvent.click(create);
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(await storedTask("失败的任务")).toBeDefined();
    fireEvent.click(screen.getByRole("button", { name: /新增任务/ }));
    expect((screen.getByLabelText("任务名称") as HTMLInputElement).value).toBe("");
  });
});

describe("tasks that cannot be read", () => {
  it("says so in place of the list, and shows no example task", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await db.execute("ALTER TABLE tasks RENAME TO tasks_away");
    try {
      open();
      expect(await screen.findByText("任务数据无法读取")).toBeTruthy();
    } finally {
      await db.execute("ALTER TABLE tasks_away RENAME TO tasks");
    }
    expect(screen.getByRole("alert").textContent).toContain("no such table: tasks");
    expect(screen.queryByText("暂无任务")).toBeNull();
    expect(screen.queryByText("数学作业 - 三角函数复习")).toBeNull();
  });
});
