// What the tasks screen shows of the list: the search, the category groups,
// the progress of a task and where discussing it leads.
import type { Task, TaskPriority, TaskStatus } from "./types";

export const UNCATEGORISED = "未分类";

/** The statuses in the order of the status picker, with their labels and badge colours. */
export const STATUS_LOOK: readonly { status: TaskStatus; label: string; badge: string }[] = [
  { status: "pending", label: "待办", badge: "bg-bg-tertiary text-text-secondary" },
  { status: "doing", label: "进行中", badge: "bg-green-100 text-green-800" },
  { status: "paused", label: "暂停", badge: "bg-yellow-100 text-yellow-800" },
  { status: "done", label: "完成", badge: "bg-blue-100 text-blue-800" },
  { status: "archived", label: "归档", badge: "bg-bg-tertiary text-text-tertiary" },
  { status: "planning", label: "计划中", badge: "bg-purple-100 text-purple-800" },
  { status: "skipped", label: "已跳过", badge: "bg-bg-tertiary text-text-tertiary" },
];

export const PRIORITY_LOOK: Record<TaskPriority, { label: string; border: string; badge: string }> = {
  high: { label: "高", border: "var(--color-error)", badge: "bg-red-100 text-red-800" },
  medium: { label: "中", border: "var(--color-warning)", badge: "bg-yellow-100 text-yellow-800" },
  low: { label: "低", border: "var(--color-text-tertiary)", badge: "bg-bg-tertiary text-text-secondary" },
};

export function statusLook(status: TaskStatus) {
  return STATUS_LOOK.find((look) => look.status === status) ?? STATUS_LOOK[0];
}

export interface CategoryGroup<T> {
  category: string;
  tasks: T[];
}

/** Tasks grouped by category ("未分类" for an empty one), groups and members in list order. */
export function groupByCategory<T extends { category: string }>(tasks: readonly T[]): CategoryGroup<T>[] {
  const groups = new Map<string, T[]>();
  for (const task of tasks) {
    const category = task.category === "" ? UNCATEGORISED : task.category;
    const group = groups.get(category);
    if (group) group.push(task);
    else groups.set(category, [task]);
  }
  return [...groups].map(([category, members]) => ({ category, tasks: members }));
}

/** The order of category groups wherever tasks are listed: Chinese collation order, "未分类" last. */
export function categoryOrder(a: { category: string }, b: { category: string }): number {
  if (a.category === UNCATEGORISED) return b.category === UNCATEGORISED ? 0 : 1;
  if (b.category === UNCATEGORISED) return -1;
  return a.category.localeCompare(b.category, "zh");
}

/**
 * The tasks whose title holds the search text (trimmed, either case), grouped
 * by category in the store's order, the groups in `categoryOrder`.
 */
export function groupTasksForList(tasks: readonly Task[], search: string): CategoryGroup<Task>[] {
  const query = search.trim().toLowerCase();
  const kept = query === "" ? tasks : tasks.filter((task) => task.title.toLowerCase().includes(query));
  return groupByCategory(kept).sort(categoryOrder);
}

/** The share of done subtasks, rounded half up; without subtasks the task's own progress. */
export function shownProgress(task: Pick<Task, "subtasks" | "progress">): number {
  const all = task.subtasks.length;
  if (all === 0) return task.progress;
  const done = task.subtasks.filter((subtask) => subtask.done).length;
  return Math.round((done * 100) / all);
}

/** The chat route about a task, its id and title in the query. */
export function chatPathForTask(task: Pick<Task, "id" | "title">): string {
  return `/chat?taskId=${encodeURIComponent(task.id)}&taskTitle=${encodeURIComponent(task.title)}`;
}
