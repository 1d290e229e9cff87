import type { ShellTask } from "./shellTasks";

export const UNCATEGORISED = "未分类";

export interface TaskGroup<T extends ShellTask = ShellTask> {
  category: string;
  tasks: T[];
}

/**
 * Groups tasks by category ("未分类" for an empty one). Groups keep the order
 * in which their first task appears in the list; within a group the tasks are
 * sorted by `sortOrder`, ties keeping list order.
 */
export function groupTasksByCategory<T extends ShellTask>(tasks: readonly T[]): TaskGroup<T>[] {
  const groups = new Map<string, T[]>();
  for (const task of tasks) {
    const category = task.category === "" ? UNCATEGORISED : task.category;
    const group = groups.get(category);
    if (group) group.push(task);
    else groups.set(category, [task]);
  }
  return [...groups].map(([category, members]) => ({
    category,
    tasks: members.sort((a, b) => a.sortOrder - b.sortOrder),
  }));
}

/** The chat route about one task, its title percent-encoded into the query. */
export function chatPathForTask(task: Pick<ShellTask, "title">): string {
  return `/chat?taskTitle=${encodeURIComponent(task.title)}`;
}
