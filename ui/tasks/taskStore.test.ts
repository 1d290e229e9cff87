import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data";
import { buildDemoTasks, DEMO_TASKS } from "./demoTasks";
import { taskRepository } from "./taskRepository";
import { taskService } from "./taskService";
import { DEMO_TASK_READ_ONLY, taskStore } from "./taskStore";
import { openPageDatabase, recording, settle, writeBeside } from "../data/testing/databases";
import { emptyTasks, refuse } from "./testing/taskDatabase";
import type { NewTask, Task, TaskPlanPatch } from "./types";
import { weakPointStore } from "../exercise";
import { weakPointCredit } from "./weakPointCredit";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(() => emptyTasks(db));
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const store = () => taskStore.getState();

function input(title: string, fields: Partial<NewTask> = {}): NewTask {
  return { title, description: "", category: "", priority: "medium", status: "pending", dueDate: "", progress: 0, ...fields };
}

async function storedTasks(): Promise<Task[]> {
  return taskRepository.findAll();
}

describe("loading", () => {
  it("shows the ten example tasks and their subtasks while the table is empty", async () => {
    await store().loadFromDB();
    expect(store().loaded).toBe(true);
    expect(store().tasks.map((t) => t.id)).toEqual(DEMO_TASKS.map((t) => t.id));
    expect(store().tasks.flatMap((t) => t.subtasks.map((s) => `${t.id}/${s.id}`))).toEqual([
      "demo-1/st-1",
      "demo-1/st-2",
      "demo-1/st-3",
      "demo-3/st-4",
      "demo-3/st-5",
    ]);
  });

  it("never passes the example tasks off as the student's when the table cannot be read", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await store().loadFromDB();
    expect(store().tasks).toHaveLength(10);
    await db.execute("ALTER TABLE tasks RENAME TO tasks_away");
    try {
      await store().loadFromDB();
    } finally {
      await db.execute("ALTER TABLE tasks_away RENAME TO tasks");
    }
    expect(store().tasks).toEqual([]);
    expect(store()).toMatchObject({ loaded: true, loadError: expect.stringContaining("no such table: tasks") });
    expect(warn.mock.calls.filter(([first]) => first === "[taskStore] Load failed:")).toHaveLength(1);
    await store().loadFromDB();
    expect(store()).toMatchObject({ loadError: null, tasks: expect.arrayContaining([expect.objectContaining({ id: "demo-1" })]) });
  });

  it("keeps the student's tasks read before when a later read fails", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await store().addTask(input("我的"));
    await store().loadFromDB();
    await db.execute("ALTER TABLE tasks RENAME TO tasks_away");
    try {
      await store().loadFromDB();
    } finally {
      await db.execute("ALTER TABLE tasks_away RENAME TO tasks");
    }
    expect(store().tasks.map((t) => t.title)).toEqual(["我的"]);
    expect(store().loadError).not.toBeNull();
  });

  it("reads the table again on every load", async () => {
    await store().addTask(input("先"));
    await store().loadFromDB();
    expect(store().tasks.map((t) => t.title)).toEqual(["先"]);
    await taskRepository.create(input("后"));
    await store().loadFromDB();
    expect(store().tasks.map((t) => t.title)).toEqual(["先", "后"]);
  });

  it("refreshes by reading again only after another program wrote the file, and joins a read in progress", async () => {
    const { calls, stop } = recording(db);
    const reads = () => calls.filter((call) => call.kind === "select" && /^SELECT \* FROM tasks\b/.test(call.sql)).length;
    try {
      await Promise.all([store().loadFromDB(), store().refreshFromDB()]);
      expect(reads()).toBe(1);
      await taskRepository.create(input("同一连接写入"));
      await store().refreshFromDB();
      expect(reads()).toBe(1);
      expect(writeBeside(db, "INSERT INTO tasks (id, title, sort_order, created_at, updated_at) VALUES ('x', '别处写入', 5, '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')").written).toBe(true);
      await store().refreshFromDB();
      expect(reads()).toBe(2);
      expect(store().tasks.map((t) => t.title)).toEqual(["同一连接写入", "别处写入"]);
    } finally {
      stop();
    }
  });
});

describe("statistics", () => {
  it("counts the example tasks at page start, due dates read as 00:00 UTC", () => {
    // 20:30 UTC is already the next morning in Shanghai; the counts follow UTC.
    vi.useFakeTimers({ toFake: ["Date"], now: new Date("2026-03-10T20:30:00Z") });
    process.env.TZ = "Asia/Shanghai";
    try {
      taskStore.setState({ tasks: buildDemoTasks(new Date()) });
      expect(store().tasks.find((t) => t.id === "demo-10")!.dueDate).toBe("2026-03-10");
      expect(store().getStats()).toEqual({ total: 10, pending: 4, doing: 4, done: 2, archived: 0, skipped: 0, overdue: 3 });
    } finally {
      delete process.env.TZ;
    }
  });

  it("lists unfinished overdue tasks untouched for more than 30 days", () => {
    const now = new Date("2026-03-10T12:00:00Z");
    vi.useFakeTimers({ toFake: ["Date"], now });
    const daysAgo = (days: number) => new Date(now.getTime() - days * 24 * 3600 * 1000).toISOString();
    const [template] = buildDemoTasks(now);
    const task = (id: string, updated: number, fields: Partial<Task> = {}): Task => ({
      ...template,
      id,
      status: "paused",
      dueDate: "2026-03-09",
      updatedAt: daysAgo(updated),
      ...fields,
    });
    taskStore.setState({
      tasks: [
        task("stale", 31),
        task("recent", 29),
        task("skipped", 40, { status: "skipped" }),
        task("done", 40, { status: "done" }),
        task("not-due", 40, { dueDate: "2026-03-11" }),
        task("no-date", 40, { dueDate: "" }),
      ],
    });
    expect(store().getPausedOverdueTasks().map((t) => t.id)).toEqual(["stale", "skipped"]);
  });
});

describe("adding tasks", () => {
  it("stores a valid task and appends it, also behind the example tasks", async () => {
    await store().loadFromDB();
    const task = await store().addTask(input("微积分", { priority: "high", dueDate: "2026-04-01" }));
    expect(task).toMatchObject({ title: "微积分", sortOrder: 1, subtasks: [] });
    expect(store().tasks.at(-1)).toEqual(task);
    expect(store().tasks).toHaveLength(11);
    await store().loadFromDB();
    expect(store().tasks).toEqual([task]);
  });

  it.each<[string, Partial<NewTask>]>([
    ["a blank title", { title: "   " }],
    ["a title that is not text", { title: 5 as unknown as string }],
    ["an unknown priority", { priority: "urgent" as "high" }],
    ["an unknown status", { status: "later" as "pending" }],
  ])("writes nothing for %s", async (_, fields) => {
    const execute = vi.spyOn(taskRepository, "execute");
    expect(await store().addTask(input("ok", fields))).toBeUndefined();
    expect(execute).not.toHaveBeenCalled();
    expect(store().tasks).toEqual([]);
  });
});

describe("changing tasks", () => {
  async function twoTasks(): Promise<[Task, Task]> {
    const a = (await store().addTask(input("a")))!;
    const b = (await store().addTask(input("b")))!;
    return [a, b];
  }

  it("applies the simple actions to the row and to the list", async () => {
    const [a] = await twoTasks();
    await store().completeTask(a.id);
    expect(store().tasks[0]).toMatchObject({ status: "done", progress: 100 });
    await store().archiveTask(a.id);
    const archivedAt = store().tasks[0].archivedAt;
    expect(Date.parse(archivedAt)).not.toBeNaN();
    await store().unarchiveTask(a.id);
    expect(store().tasks[0]).toMatchObject({ status: "pending", archivedAt: "" });
    await store().skipTask(a.id);
    const [stored] = await storedTasks();
    expect(stored).toMatchObject({ status: "skipped", progress: 100, archivedAt: "" });
    expect(store().tasks[0]).toMatchObject({ status: "skipped", progress: 100, archivedAt: "" });
    expect(store().tasks[0].updatedAt).toBe(a.updatedAt);
  });

  it("takes into memory only the fields that were written", async () => {
    const [a] = await twoTasks();
    await store().addSubtask(a.id, "子");
    await store().updateTask(a.id, { title: "新", subtasks: [], id: "other", bogus: 1 } as Partial<Task>);
    expect(store().tasks[0]).toMatchObject({ id: a.id, title: "新" });
    expect(store().tasks[0].subtasks).toHaveLength(1);
    expect(store().tasks[0]).not.toHaveProperty("bogus");
  });

  it("composes overlapping actions on the current list", async () => {
    const [a, b] = await twoTasks();
    await Promise.all([store().updateTask(a.id, { title: "A" }), store().completeTask(b.id), store().addSubtask(a.id, "子")]);
    expect(store().tasks.map((t) => [t.title, t.status, t.subtasks.length])).toEqual([
      ["A", "pending", 1],
      ["b", "done", 0],
    ]);
  });

  it("leaves the list alone when the write fails", async () => {
    const [a] = await twoTasks();
    await refuse(db, "keep_tasks", "BEFORE DELETE ON tasks");
    await refuse(db, "keep_titles", "BEFORE UPDATE OF title ON tasks");
    await expect(store().deleteTask(a.id)).rejects.toThrow(/refused by test/);
    await expect(store().updateTask(a.id, { title: "x" })).rejects.toThrow(/refused by test/);
    expect(store().tasks.map((t) => t.title)).toEqual(["a", "b"]);
  });

  it("deletes a task from the table and the list", async () => {
    const [a, b] = await twoTasks();
    await store().deleteTask(a.id);
    expect(store().tasks.map((t) => t.id)).toEqual([b.id]);
    expect((await storedTasks()).map((t) => t.id)).toEqual([b.id]);
  });

  it("reorders the named tasks and keeps the ones the order leaves out", async () => {
    const [a, b] = await twoTasks();
    const c = (await store().addTask(input("c")))!;
    await store().reorderTasks([c.id, a.id, "unknown"]);
    expect(store().tasks.map((t) => [t.title, t.sortOrder])).toEqual([["c", 0], ["a", 1], ["b", 2]]);
    expect((await storedTasks()).map((t) => [t.title, t.sortOrder])).toEqual([["c", 0], ["a", 1], ["b", 2]]);
    expect(b.sortOrder).toBe(2);
  });

  it("adds, ticks, reorders and removes subtasks", async () => {
    const [a] = await twoTasks();
    const one = await store().addSubtask(a.id, "一");
    const two = await store().addSubtask(a.id, "二");
    const three = await store().addSubtask(a.id, "三");
    await store().toggleSubtask(a.id, one.id);
    await store().reorderSubtasks(a.id, [three.id, one.id]);
    expect(store().tasks[0].subtasks.map((s) => [s.title, s.sortOrder, s.done])).toEqual([
      ["三", 0, false],
      ["一", 1, true],
      ["二", 2, false],
    ]);
    await store().removeSubtask(a.id, two.id);
    const [stored] = await storedTasks();
    expect(stored.subtasks.map((s) => [s.title, s.done])).toEqual([["三", false], ["一", true]]);
    expect(store().tasks[0].subtasks.map((s) => s.title)).toEqual(["三", "一"]);
  });
});

describe("example tasks", () => {
  it.each<[string, () => Promise<unknown>]>([
    ["an edit", () => store().updateTask("demo-2", { title: "改" })],
    ["a completion", () => store().completeTask("demo-2")],
    ["an archive", () => store().archiveTask("demo-2")],
    ["a delete", () => store().deleteTask("demo-2")],
    ["a new subtask", () => store().addSubtask("demo-2", "子")],
    ["a subtask tick", () => store().toggleSubtask("demo-1", "st-3")],
    ["a reorder", () => store().reorderTasks(["demo-3", "demo-2"])],
  ])("refuse %s with a clear message and stay as they are", async (_, change) => {
    await store().loadFromDB();
    const before = store().tasks;
    await expect(change()).rejects.toThrow(DEMO_TASK_READ_ONLY);
    expect(store().tasks).toBe(before);
  });
});

describe("plan phases through the store", () => {
  it("toggles a phase between pending and done and ignores a missing one", async () => {
    const task = (await store().addTask(input("a")))!;
    const plan = await taskRepository.createPlan({
      taskId: task.id, subtaskId: null, level: 1, phaseType: "study", title: "学", description: "", sortOrder: 0, status: "pending", estimatedDuration: 30,
    });
    await store().togglePlanStatus(plan.id);
    expect((await taskRepository.getPlanById(plan.id))!.status).toBe("done");
    await store().togglePlanStatus(plan.id);
    expect((await taskRepository.getPlanById(plan.id))!.status).toBe("pending");
    const execute = vi.spyOn(taskRepository, "execute");
    await store().togglePlanStatus("missing");
    expect(execute).not.toHaveBeenCalled();
  });

  it("refuses a plan patch that is not an object before writing", async () => {
    const execute = vi.spyOn(taskRepository, "execute");
    await expect(store().updatePlan("p", null as unknown as TaskPlanPatch)).rejects.toThrow("[taskStore] updatePlan: invalid plan data");
    expect(execute).not.toHaveBeenCalled();
  });
});

describe("ticking a subtask through the task service", () => {
  it("credits the linked weak point on a fresh tick only", async () => {
    const task = (await store().addTask(input("a")))!;
    const linked = await store().addSubtask(task.id, "linked");
    const blank = await store().addSubtask(task.id, "blank");
    taskStore.setState((state) => ({
      tasks: state.tasks.map((t) => ({
        ...t,
        subtasks: t.subtasks.map((s) => ({ ...s, knowledgeNodeId: s.id === linked.id ? "node-7" : "  " })),
      })),
    }));
    const credit = vi.spyOn(weakPointCredit, "recordCorrect");
    await taskService.toggleSubtask(task.id, linked.id);
    await taskService.toggleSubtask(task.id, linked.id);
    await taskService.toggleSubtask(task.id, blank.id);
    await taskService.toggleSubtask(task.id, "missing");
    expect(credit.mock.calls).toEqual([["node-7"]]);
    expect((await storedTasks())[0].subtasks.map((s) => s.done)).toEqual([false, true]);
  });

  it("counts the tick as a right answer for the node's weak point, in memory and in the table", async () => {
    await db.execute("DELETE FROM weak_points");
    weakPointStore.setState({ weakPoints: [], loaded: true });
    weakPointStore.getState().recordWrong("node-8");
    const task = (await store().addTask(input("a")))!;
    const linked = await store().addSubtask(task.id, "linked");
    taskStore.setState((state) => ({
      tasks: state.tasks.map((t) => ({ ...t, subtasks: t.subtasks.map((s) => ({ ...s, knowledgeNodeId: "node-8" })) })),
    }));
    await taskService.toggleSubtask(task.id, linked.id);
    expect(weakPointStore.getState().weakPoints[0]).toMatchObject({ knowledgeNodeId: "node-8", wrongCount: 1, correctStreak: 1 });
    await settle();
    expect(await db.select("SELECT wrong_count, correct_streak FROM weak_points WHERE knowledge_node_id = 'node-8'")).toEqual([
      { wrong_count: 1, correct_streak: 1 },
    ]);
  });
});
