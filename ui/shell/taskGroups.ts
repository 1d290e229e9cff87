import { groupByCategory, type CategoryGroup } from "../tasks";
import type { ShellTask } from "./shellTasks";

export type TaskGroup<T extends ShellTask = ShellTask> = CategoryGroup<T>;

/**
 * Groups tasks by category ("未分类" for an empty one). Groups keep the order
 * in which their first task appears in the list; within a group the tasks are
 * sorted by `sortOrder`, ties keeping list order.
 */
export function groupTasksByCategory<T extends ShellTask>(tasks: readonly T[]): TaskGroup<T>[] {
  return groupByCategory(tasks).map(({ category, tasks: members }) => ({
    category,
    tasks: members.sort((a, b) => a.sortOrder - b.sortOrder),
  }));
}

/** The chat route about one task, its title percent-encoded into the query. */
export function chatPathForTask(task: Pick<ShellTask, "title">): string {
  return `/chat?taskTitle=${encodeURIComponent(task.title)}`;
}

/**
 * Every task's id in the sidebar's order with the task `id` pinned: its group
 * first, the task first in it, the other groups and tasks in their order.
 * Numbered in this order, the list shows the pinned task at its top, also
 * when it is alone in its category.
 */
export function orderWithPinned(tasks: readonly ShellTask[], id: string): string[] {
  const groups = groupTasksByCategory(tasks);
  const pinned = groups.findIndex(({ tasks: members }) => members.some((task) => task.id === id));
  const ordered = pinned === -1 ? groups : [groups[pinned], ...groups.filter((_, index) => index !== pinned)];
  return ordered.flatMap(({ tasks: members }) => [
    ...members.filter((task) => task.id === id).map((task) => task.id),
    ...members.filter((task) => task.id !== id).map((task) => task.id),
  ]);
}
