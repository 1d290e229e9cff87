import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database, SqlValue } from "../data";
import { taskRepository } from "./taskRepository";
import { insertRow, openPageDatabase, recording } from "../data/testing/databases";
import { emptyTasks, refuse } from "./testing/taskDatabase";
import { todoRepository } from "./todoRepository";
import type { NewTask, NewTaskPlan, Task } from "./types";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(() => emptyTasks(db));
afterEach(() => vi.restoreAllMocks());

function newTask(title: string, fields: Partial<NewTask> = {}): NewTask {
  return {
    title,
    description: "",
    category: "数学",
    priority: "medium",
    status: "pending",
    dueDate: "",
    progress: 0,
    ...fields,
  };
}

function phase(taskId: string, title: string, fields: Partial<NewTaskPlan> = {}): NewTaskPlan {
  return {
    taskId,
    subtaskId: null,
    level: 1,
    phaseType: "custom",
    title,
    description: "",
    sortOrder: 0,
    status: "pending",
    estimatedDuration: 30,
    ...fields,
  };
}

// Lets time pass, so that a later write carries a later time stamp.
const pause = () => new Promise((resolve) => setTimeout(resolve, 5));

async function sortOrders(): Promise<Record<string, number>> {
  const rows = await db.select<{ title: string; sort_order: number }>("SELECT title, sort_order FROM tasks");
  return Object.fromEntries(rows.map((row) => [row.title, row.sort_order]));
}

describe("creating and ordering tasks", () => {
  it("numbers new tasks from 1, reorders from 0 and continues after the highest", async () => {
    const a = await taskRepository.create(newTask("a"));
    const b = await taskRepository.create(newTask("b"));
    const c = await taskRepository.create(newTask("c"));
    expect([a.sortOrder, b.sortOrder, c.sortOrder]).toEqual([1, 2, 3]);
    expect(a).toMatchObject({ taskType: "quick", planningStatus: "none", archivedAt: "", subtasks: [] });
    expect(a.createdAt).toBe(a.updatedAt);
    expect(await taskRepository.findById(a.id)).toEqual(a);

    await pause();
    await taskRepository.reorder([c.id, a.id, b.id]);
    expect(await sortOrders()).toEqual({ c: 0, a: 1, b: 2 });
    const reordered = await taskRepository.findAll();
    expect(reordered.map((t) => t.title)).toEqual(["c", "a", "b"]);
    expect(reordered.every((t) => t.updatedAt > a.updatedAt)).toBe(true);

    const d = await taskRepository.create(newTask("d"));
    expect(d.sortOrder).toBe(3);
  });

  it("lists equal sort orders newest first", async () => {
    await insertRow(db, "tasks", { id: "old", title: "old", status: "pending", priority: "low", sort_order: 1, created_at: "2026-01-01T00:00:00.000Z", updated_at: "" });
    await insertRow(db, "tasks", { id: "new", title: "new", status: "pending", priority: "low", sort_order: 1, created_at: "2026-02-01T00:00:00.000Z", updated_at: "" });
    expect((await taskRepository.findAll()).map((t) => t.id)).toEqual(["new", "old"]);
  });

  it("keeps the old order when one statement of a reorder fails", async () => {
    const a = await taskRepository.create(newTask("a"));
    const b = await taskRepository.create(newTask("b"));
    const c = await taskRepository.create(newTask("c"));
    await refuse(db, "no_third_place", "BEFORE UPDATE OF sort_order ON tasks", "NEW.sort_order = 2");
    await expect(taskRepository.reorder([c.id, b.id, a.id])).rejects.toThrow(/refused by test/);
    expect(await sortOrders()).toEqual({ a: 1, b: 2, c: 3 });
  });
});

describe("reading rows", () => {
  const base = { id: "t1", title: "函数", status: "pending", priority: "high", created_at: "2026-01-01T00:00:00.000Z", updated_at: "2026-01-01T00:00:00.000Z" };

  it.each<[string, Record<string, SqlValue>, Partial<Task>]>([
    ["an unknown status reads as pending", { status: "someday" }, { status: "pending" }],
    ["an unknown priority reads as medium", { priority: "urgent" }, { priority: "medium" }],
    ["a NULL task type reads as quick", { task_type: null }, { taskType: "quick" }],
    ["a NULL planning status reads as none", { planning_status: null }, { planningStatus: "none" }],
    ["NULL texts and numbers read as empty and 0", { description: null, category: null, due_date: null, archived_at: null, progress: null, sort_order: null }, { description: "", category: "", dueDate: "", archivedAt: "", progress: 0, sortOrder: 0 }],
  ])("%s", async (_, columns, expected) => {
    await insertRow(db, "tasks", { ...base, ...columns });
    expect(await taskRepository.findById("t1")).toMatchObject(expected);
  });

  it.each<[string, Record<string, SqlValue>]>([
    ["a title that is bytes", { title: new Uint8Array([0xe5, 0x87]) }],
    ["a NULL priority", { priority: null }],
  ])("drops a row with %s from lists and lookups, and logs it", async (_, columns) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await insertRow(db, "tasks", { ...base, ...columns });
    await insertRow(db, "tasks", { ...base, id: "t2" });
    expect((await taskRepository.findAll()).map((t) => t.id)).toEqual(["t2"]);
    expect(await taskRepository.findById("t1")).toBeUndefined();
    expect(warn.mock.calls.map(([line]) => line)).toEqual([
      '[taskRepository] skipped an unreadable row of tasks (id "t1"):',
      '[taskRepository] skipped an unreadable row of tasks (id "t1"):',
    ]);
  });

  it("hands every subtask to its own task, in order, in two reads whatever the number of tasks", async () => {
    for (const [order, id] of ["t1", "t2", "t3"].entries()) await insertRow(db, "tasks", { ...base, id, sort_order: order });
    const subtasks: [string, string, number][] = [["b2", "t2", 2], ["a1", "t1", 1], ["b1", "t2", 1], ["a2", "t1", 2]];
    for (const [id, taskId, order] of subtasks) {
      await insertRow(db, "subtasks", { id, task_id: taskId, title: id, done: 0, sort_order: order });
    }
    const spy = recording(db);
    const tasks = await taskRepository.findAll().finally(spy.stop);
    expect(tasks.map((task) => [task.id, task.subtasks.map((subtask) => subtask.id)])).toEqual([
      ["t1", ["a1", "a2"]],
      ["t2", ["b1", "b2"]],
      ["t3", []],
    ]);
    expect(spy.calls.map((call) => call.sql)).toEqual([
      "SELECT * FROM tasks ORDER BY sort_order ASC, created_at DESC",
      "SELECT * FROM subtasks ORDER BY task_id, sort_order",
    ]);
  });

  it("loads a task's subtasks in order and drops subtasks whose done is not a number", async () => {
    await insertRow(db, "tasks", base);
    await insertRow(db, "subtasks", { id: "s2", task_id: "t1", title: "二", done: 1, sort_order: 2, source: "ai", estimated_duration: 15 });
    await insertRow(db, "subtasks", { id: "s1", task_id: "t1", title: "一", done: 0, sort_order: 1, source: "robot", estimated_duration: null });
    await insertRow(db, "subtasks", { id: "s3", task_id: "t1", title: "三", done: "yes", sort_order: 3 });
    const [task] = await taskRepository.findAll();
    expect(task.subtasks).toEqual([
      { id: "s1", taskId: "t1", title: "一", done: false, sortOrder: 1, source: "manual", estimatedDuration: 0 },
      { id: "s2", taskId: "t1", title: "二", done: true, sortOrder: 2, source: "ai", estimatedDuration: 15 },
    ]);
  });
});

describe("updating a task", () => {
  it("assigns the patch's fields in the fixed order, then updated_at, the id last", async () => {
    const task = await taskRepository.create(newTask("a"));
    const execute = vi.spyOn(taskRepository, "execute");
    await taskRepository.update(task.id, { progress: 40, status: "doing" });
    expect(execute).toHaveBeenCalledTimes(1);
    expect(execute.mock.calls[0]).toEqual([
      "UPDATE tasks SET status = $1, progress = $2, updated_at = $3 WHERE id = $4",
      ["doing", 40, expect.any(String), task.id],
    ]);
    expect(await taskRepository.findById(task.id)).toMatchObject({ status: "doing", progress: 40 });
  });

  it("sends nothing for an empty patch or one with only unknown keys, and leaves updated_at alone", async () => {
    const task = await taskRepository.create(newTask("a"));
    const execute = vi.spyOn(taskRepository, "execute");
    await taskRepository.update(task.id, {});
    const hostile = { "title = 'x' --": "y", subtasks: [] } as Record<string, unknown>;
    await taskRepository.update(task.id, hostile);
    expect(execute).not.toHaveBeenCalled();
    expect((await taskRepository.findById(task.id))!.updatedAt).toBe(task.updatedAt);
  });
});

describe("subtasks", () => {
  it("numbers a task's subtasks from 1 and flips done on each toggle", async () => {
    const task = await taskRepository.create(newTask("a"));
    const other = await taskRepository.create(newTask("b"));
    await taskRepository.addSubtask(other.id, "elsewhere");
    const first = await taskRepository.addSubtask(task.id, "一");
    const second = await taskRepository.addSubtask(task.id, "二", "ai");
    expect(first).toMatchObject({ sortOrder: 1, done: false, source: "manual", estimatedDuration: 0 });
    expect(second).toMatchObject({ sortOrder: 2, source: "ai" });

    const doneOf = async () => (await db.select<{ done: number }>("SELECT done FROM subtasks WHERE id = $1", [first.id]))[0].done;
    await taskRepository.toggleSubtask(first.id);
    expect(await doneOf()).toBe(1);
    await taskRepository.toggleSubtask(first.id);
    expect(await doneOf()).toBe(0);
  });

  it("sends no UPDATE when the subtask has no row", async () => {
    const execute = vi.spyOn(taskRepository, "execute");
    await taskRepository.toggleSubtask("missing");
    expect(execute).not.toHaveBeenCalled();
  });

  it("reorders only the task's own subtasks, all or none", async () => {
    const task = await taskRepository.create(newTask("a"));
    const other = await taskRepository.create(newTask("b"));
    const [x, y, z] = [await taskRepository.addSubtask(task.id, "x"), await taskRepository.addSubtask(task.id, "y"), await taskRepository.addSubtask(task.id, "z")];
    const foreign = await taskRepository.addSubtask(other.id, "foreign");
    await taskRepository.reorderSubtasks(task.id, [z.id, foreign.id, x.id, y.id]);
    expect((await taskRepository.getSubtasks(task.id)).map((s) => [s.title, s.sortOrder])).toEqual([["z", 0], ["x", 2], ["y", 3]]);
    expect((await taskRepository.getSubtasks(other.id))[0].sortOrder).toBe(1);

    await refuse(db, "no_first_place", "BEFORE UPDATE OF sort_order ON subtasks", "NEW.sort_order = 1");
    await expect(taskRepository.reorderSubtasks(task.id, [x.id, y.id, z.id])).rejects.toThrow(/refused by test/);
    expect((await taskRepository.getSubtasks(task.id)).map((s) => s.title)).toEqual(["z", "x", "y"]);
  });
});

describe("dependencies and plans", () => {
  it("removing a task removes its subtasks, dependencies and plan phases", async () => {
    const task = await taskRepository.create(newTask("a"));
    const keep = await taskRepository.create(newTask("b"));
    const s1 = await taskRepository.addSubtask(task.id, "1");
    const s2 = await taskRepository.addSubtask(task.id, "2");
    await taskRepository.addDependency(task.id, s2.id, s1.id);
    await taskRepository.createPlan(phase(task.id, "预习"));
    await taskRepository.createPlan(phase(keep.id, "保留"));
    await taskRepository.remove(task.id);
    const count = async (table: string) => (await db.select<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`))[0].n;
    expect([await count("tasks"), await count("subtasks"), await count("task_dependencies"), await count("task_plans")]).toEqual([1, 0, 0, 1]);
  });

  it("stores dependencies with an empty skip reason, skips them and refuses unknown subtasks", async () => {
    const task = await taskRepository.create(newTask("a"));
    const s1 = await taskRepository.addSubtask(task.id, "1");
    const s2 = await taskRepository.addSubtask(task.id, "2");
    const dependency = await taskRepository.addDependency(task.id, s2.id, s1.id);
    expect(await taskRepository.getDependencies(task.id)).toEqual([dependency]);
    await taskRepository.skipDependency(dependency.id, "已掌握");
    expect((await taskRepository.getDependencies(task.id))[0].skipReason).toBe("已掌握");
    await expect(taskRepository.addDependency(task.id, s2.id, "missing")).rejects.toThrow(/FOREIGN KEY/);
    await taskRepository.removeDependency(dependency.id);
    expect(await taskRepository.getDependencies(task.id)).toEqual([]);
  });

  it("lists level 1 phases before level 2, each by sort order, and reads unknown enumerations as defaults", async () => {
    const task = await taskRepository.create(newTask("a"));
    await taskRepository.createPlan(phase(task.id, "2-0", { level: 2, sortOrder: 0 }));
    await taskRepository.createPlan(phase(task.id, "1-1", { sortOrder: 1 }));
    const odd = await taskRepository.createPlan(phase(task.id, "1-0", { phaseType: "drill" as "custom", status: "maybe" as "pending" }));
    expect(odd).toMatchObject({ phaseType: "custom", status: "pending" });
    expect((await db.select("SELECT phase_type, status FROM task_plans WHERE id = $1", [odd.id]))[0]).toEqual({ phase_type: "drill", status: "maybe" });
    expect((await taskRepository.getPlans(task.id)).map((p) => p.title)).toEqual(["1-0", "1-1", "2-0"]);
    expect(await taskRepository.getPlanById(odd.id)).toEqual(odd);
  });

  it("replaces a task's phases whole, and keeps the old ones when an insert fails", async () => {
    const task = await taskRepository.create(newTask("a"));
    await taskRepository.createPlan(phase(task.id, "旧"));
    const created = await taskRepository.replacePlans(task.id, [phase(task.id, "新一"), phase(task.id, "新二", { sortOrder: 1 })]);
    expect((await taskRepository.getPlans(task.id)).map((p) => p.id)).toEqual(created.map((p) => p.id));

    await refuse(db, "no_boom", "BEFORE INSERT ON task_plans", "NEW.title = 'boom'");
    await expect(taskRepository.replacePlans(task.id, [phase(task.id, "ok"), phase(task.id, "boom")])).rejects.toThrow(/refused by test/);
    expect((await taskRepository.getPlans(task.id)).map((p) => p.title)).toEqual(["新一", "新二"]);
  });

  it("updates a plan from its fixed fields and deletes by id, task and subtask", async () => {
    const task = await taskRepository.create(newTask("a"));
    const sub = await taskRepository.addSubtask(task.id, "s");
    const p1 = await taskRepository.createPlan(phase(task.id, "p1"));
    const p2 = await taskRepository.createPlan(phase(task.id, "p2", { subtaskId: sub.id }));
    const execute = vi.spyOn(taskRepository, "execute");
    await taskRepository.updatePlan(p1.id, { estimatedDuration: 45, title: "改" });
    expect(execute.mock.calls[0][0]).toBe("UPDATE task_plans SET title = $1, estimated_duration = $2, updated_at = $3 WHERE id = $4");
    expect(await taskRepository.getPlanById(p1.id)).toMatchObject({ title: "改", estimatedDuration: 45 });
    await taskRepository.deletePlansBySubtask(sub.id);
    expect(await taskRepository.getPlanById(p2.id)).toBeUndefined();
    await taskRepository.deletePlan(p1.id);
    expect(await taskRepository.getPlans(task.id)).toEqual([]);
  });
});

describe("TodoRepository", () => {
  it("creates, lists oldest first, updates and deletes to-dos", async () => {
    const first = await todoRepository.createTodo({ text: "背单词", done: false });
    await pause();
    const second = await todoRepository.createTodo({ text: "交作业", done: true });
    expect(await todoRepository.getAllTodos()).toEqual([first, second]);
    await todoRepository.updateTodo(first.id, { done: true });
    expect((await db.select("SELECT done FROM todos WHERE id = $1", [first.id]))[0]).toEqual({ done: 1 });
    await todoRepository.deleteTodo(second.id);
    expect((await todoRepository.getAllTodos()).map((t) => [t.text, t.done])).toEqual([["背单词", true]]);
  });

  it("drops rows whose done is not a number", async () => {
    await insertRow(db, "todos", { id: "x", text: "坏", done: "no", created_at: "", updated_at: "" });
    expect(await todoRepository.getAllTodos()).toEqual([]);
  });
});
