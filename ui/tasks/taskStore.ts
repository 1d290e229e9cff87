// The tasks every screen shows. Actions write to the database first and change
// the list only after the write succeeded, applied to the list as it is then,
// so overlapping actions compose; a failed write reaches the caller and leaves
// the list alone. While the table is empty the example tasks are shown; they
// have no rows, so every change to them is refused.
import { create } from "zustand";
import { errorText } from "../bridge/errorText";
import { DEMO_TASKS, isDemoTaskId } from "./demoTasks";
import { taskRepository } from "./taskRepository";
import { pausedOverdueTasks, taskStats } from "./taskStats";
import {
  TASK_PRIORITIES,
  TASK_STATUSES,
  type NewTask,
  type Subtask,
  type Task,
  type TaskPatch,
  type TaskPlanPatch,
  type TaskStats,
} from "./types";

/** Why a change to an example task is refused. */
export const DEMO_TASK_READ_ONLY = "示例任务仅供展示，不能修改。请先新建自己的任务。";

const PATCH_FIELDS: readonly (keyof TaskPatch)[] = [
  "title",
  "description",
  "category",
  "priority",
  "status",
  "dueDate",
  "progress",
  "sortOrder",
  "taskType",
  "planningStatus",
  "archivedAt",
];

export interface TaskState {
  tasks: Task[];
  loaded: boolean;
  /** Why the last read of the tasks failed; null after a read that worked. */
  loadError: string | null;
  loadFromDB: () => Promise<void>;
  /**
   * Reads the tasks again unless memory already holds what the table does:
   * read before, that read worked, and no other program wrote the file
   * since (every change of this page goes through the store). A read in
   * progress is waited for instead.
   */
  refreshFromDB: () => Promise<void>;
  addTask: (input: NewTask) => Promise<Task | undefined>;
  updateTask: (id: string, patch: TaskPatch) => Promise<void>;
  deleteTask: (id: string) => Promise<void>;
  /** Writes the same patch to every listed task, all or none. */
  updateTasks: (ids: readonly string[], patch: TaskPatch) => Promise<void>;
  /** Deletes every listed task, all or none. */
  deleteTasks: (ids: readonly string[]) => Promise<void>;
  archiveTasks: (ids: readonly string[]) => Promise<void>;
  addSubtask: (taskId: string, title: string) => Promise<Subtask>;
  toggleSubtask: (taskId: string, subtaskId: string) => Promise<void>;
  removeSubtask: (taskId: string, subtaskId: string) => Promise<void>;
  reorderSubtasks: (taskId: string, subtaskIds: readonly string[]) => Promise<void>;
  reorderTasks: (taskIds: readonly string[]) => Promise<void>;
  archiveTask: (id: string) => Promise<void>;
  unarchiveTask: (id: string) => Promise<void>;
  skipTask: (id: string) => Promise<void>;
  completeTask: (id: string) => Promise<void>;
  addDependency: (taskId: string, subtaskId: string, dependsOnSubtaskId: string) => Promise<void>;
  removeDependency: (id: string) => Promise<void>;
  skipDependency: (id: string, reason: string) => Promise<void>;
  updatePlan: (planId: string, patch: TaskPlanPatch) => Promise<void>;
  deletePlan: (planId: string) => Promise<void>;
  togglePlanStatus: (planId: string) => Promise<void>;
  getStats: () => TaskStats;
  getPausedOverdueTasks: () => Task[];
}

function refuseDemo(...ids: readonly string[]): void {
  if (ids.some(isDemoTaskId)) throw new Error(DEMO_TASK_READ_ONLY);
}

/** Only the fields an update writes: memory never takes a key the database did not. */
function writtenFields(patch: TaskPatch): TaskPatch {
  const change: Record<string, unknown> = {};
  for (const field of PATCH_FIELDS) {
    if (patch[field] !== undefined) change[field] = patch[field];
  }
  return change as TaskPatch;
}

function isValidNewTask(input: NewTask): boolean {
  return (
    typeof input.title === "string" &&
    input.title.trim() !== "" &&
    TASK_PRIORITIES.includes(input.priority) &&
    TASK_STATUSES.includes(input.status)
  );
}

/** The named items first, in the given order and numbered by it; the others after them, as they were. */
function inGivenOrder<T extends { id: string; sortOrder: number }>(items: readonly T[], ids: readonly string[]): T[] {
  const byId = new Map(items.map((item) => [item.id, item]));
  const named: T[] = [];
  for (const id of ids) {
    const item = byId.get(id);
    if (!item) continue;
    byId.delete(id);
    named.push({ ...item, sortOrder: named.length });
  }
  return [...named, ...items.filter((item) => byId.has(item.id))];
}

const archivePatch = (): TaskPatch => ({ status: "archived", archivedAt: new Date().toISOString() });

export const taskStore = create<TaskState>()((set, get) => {
  const changeTask = (id: string, change: (task: Task) => Task) =>
    set((state) => ({ tasks: state.tasks.map((task) => (task.id === id ? change(task) : task)) }));

  const patchTask = async (id: string, patch: TaskPatch) => {
    refuseDemo(id);
    await taskRepository.update(id, patch);
    const change = writtenFields(patch);
    changeTask(id, (task) => ({ ...task, ...change }));
  };

  // The file's version as other programs' writes leave it, taken before the
  // last whole read that worked (null when there was none), and the read in
  // progress.
  let readAtVersion: number | null = null;
  let reading: Promise<void> | null = null;

  // The example tasks stand in only for a table that was read and is
  // empty: when it cannot be read, they would pass for the student's own.
  // The tasks read before (none at start) stay, with the reason the read
  // failed beside them.
  const readAll = async () => {
    try {
      // Without a version every visit reads the tasks again.
      const version = await taskRepository.outsideVersion().catch(() => null);
      const tasks = await taskRepository.findAll();
      readAtVersion = version;
      set({ tasks: tasks.length > 0 ? tasks : [...DEMO_TASKS], loadError: null });
    } catch (error) {
      readAtVersion = null;
      console.warn("[taskStore] Load failed:", error);
      set((state) => ({ tasks: state.tasks.filter((task) => !isDemoTaskId(task.id)), loadError: errorText(error) }));
    }
    set({ loaded: true });
  };

  const unchangedSinceRead = async () => {
    const { loaded, loadError } = get();
    if (!loaded || loadError !== null || readAtVersion === null) return false;
    try {
      return (await taskRepository.outsideVersion()) === readAtVersion;
    } catch {
      return false;
    }
  };

  return {
    tasks: [],
    loaded: false,
    loadError: null,

    loadFromDB() {
      const current = readAll();
      reading = current;
      void current.finally(() => {
        if (reading === current) reading = null;
      });
      return current;
    },

    async refreshFromDB() {
      if (reading) return reading;
      if (await unchangedSinceRead()) return;
      return get().loadFromDB();
    },

    async addTask(input) {
      if (!isValidNewTask(input)) return undefined;
      const task = await taskRepository.create(input);
      set((state) => ({ tasks: [...state.tasks, task] }));
      return task;
    },

    updateTask: patchTask,

    async deleteTask(id) {
      refuseDemo(id);
      await taskRepository.remove(id);
      set((state) => ({ tasks: state.tasks.filter((task) => task.id !== id) }));
    },

    async updateTasks(ids, patch) {
      refuseDemo(...ids);
      await taskRepository.updateEach(ids, patch);
      const change = writtenFields(patch);
      const named = new Set(ids);
      set((state) => ({ tasks: state.tasks.map((task) => (named.has(task.id) ? { ...task, ...change } : task)) }));
    },

    async deleteTasks(ids) {
      refuseDemo(...ids);
      await taskRepository.removeEach(ids);
      const named = new Set(ids);
      set((state) => ({ tasks: state.tasks.filter((task) => !named.has(task.id)) }));
    },

    archiveTasks: (ids) => get().updateTasks(ids, archivePatch()),

    async addSubtask(taskId, title) {
      refuseDemo(taskId);
      const subtask = await taskRepository.addSubtask(taskId, title, "manual");
      changeTask(taskId, (task) => ({ ...task, subtasks: [...task.subtasks, subtask] }));
      return subtask;
    },

    async toggleSubtask(taskId, subtaskId) {
      refuseDemo(taskId);
      await taskRepository.toggleSubtask(subtaskId);
      changeTask(taskId, (task) => ({
        ...task,
        subtasks: task.subtasks.map((s) => (s.id === subtaskId ? { ...s, done: !s.done } : s)),
      }));
    },

    async removeSubtask(taskId, subtaskId) {
      refuseDemo(taskId);
      await taskRepository.removeSubtask(subtaskId);
      changeTask(taskId, (task) => ({ ...task, subtasks: task.subtasks.filter((s) => s.id !== subtaskId) }));
    },

    async reorderSubtasks(taskId, subtaskIds) {
      refuseDemo(taskId);
      await taskRepository.reorderSubtasks(taskId, subtaskIds);
      changeTask(taskId, (task) => ({ ...task, subtasks: inGivenOrder(task.subtasks, subtaskIds) }));
    },

    async reorderTasks(taskIds) {
      refuseDemo(...taskIds);
      await taskRepository.reorder(taskIds);
      set((state) => ({ tasks: inGivenOrder(state.tasks, taskIds) }));
    },

    archiveTask: (id) => patchTask(id, archivePatch()),
    unarchiveTask: (id) => patchTask(id, { status: "pending", archivedAt: "" }),
    skipTask: (id) => patchTask(id, { status: "skipped" }),
    completeTask: (id) => patchTask(id, { status: "done", progress: 100 }),

    async addDependency(taskId, subtaskId, dependsOnSubtaskId) {
      refuseDemo(taskId);
      await taskRepository.addDependency(taskId, subtaskId, dependsOnSubtaskId);
    },

    async removeDependency(id) {
      await taskRepository.removeDependency(id);
    },

    async skipDependency(id, reason) {
      await taskRepository.skipDependency(id, reason);
    },

    async updatePlan(planId, patch) {
      if (typeof patch !== "object" || patch === null) throw new Error("[taskStore] updatePlan: invalid plan data");
      await taskRepository.updatePlan(planId, patch);
    },

    async deletePlan(planId) {
      await taskRepository.deletePlan(planId);
    },

    async togglePlanStatus(planId) {
      const plan = await taskRepository.getPlanById(planId);
      if (!plan) return;
      await taskRepository.updatePlan(planId, { status: plan.status === "done" ? "pending" : "done" });
    },

    getStats: () => taskStats(get().tasks, Date.now()),
    getPausedOverdueTasks: () => pausedOverdueTasks(get().tasks, Date.now()),
  };
});
