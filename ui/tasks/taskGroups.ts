// The sidebar's order of the tasks: by category as the tasks screen groups
// them, and within a category by `sortOrder`.
import type { ListedTask } from "./listedTasks";
import { categoryOrder, groupByCategory, type CategoryGroup } from "./taskList";

export type TaskGroup<T extends ListedTask = ListedTask> = CategoryGroup<T>;

/**
 * Groups tasks by category ("未分类" for an empty one), the groups in the
 * order the tasks screen lists them; within a group the tasks are sorted by
 * `sortOrder`, ties keeping list order.
 */
export function groupTasksByCategory<T extends ListedTask>(tasks: readonly T[]): TaskGroup<T>[] {
  return groupByCategory(tasks)
    .sort(categoryOrder)
    .map(({ category, tasks: members }) => ({
      category,
      tasks: members.sort((a, b) => a.sortOrder - b.sortOrder),
    }));
}

/** The chat route about one task, its title percent-encoded into the query. */
export function chatPathForTask(task: Pick<ListedTask, "title">): string {
  return `/chat?taskTitle=${encodeURIComponent(task.title)}`;
}

/**
 * Every task's id in the sidebar's order with the task `id` pinned: first in
 * its group, the other tasks in their order.
 */
export function orderWithPinned(tasks: readonly ListedTask[], id: string): string[] {
  return groupTasksByCategory(tasks).flatMap(({ tasks: members }) => [
    ...members.filter((task) => task.id === id).map((task) => task.id),
    ...members.filter((task) => task.id !== id).map((task) => task.id),
  ]);
}

/** Whether the task `id` already stands first in its group, where pinning it changes nothing on screen. */
export function isFirstInGroup(tasks: readonly ListedTask[], id: string): boolean {
  return groupTasksByCategory(tasks).some(({ tasks: members }) => members[0]?.id === id);
}
