// The search palette's match over the listed tasks, and the dot beside each result.
import type { ListedTask } from "./listedTasks";

/**
 * The tasks whose lower-cased title contains the query as typed, lower-cased;
 * white space around the query takes part in the match. A query that is only
 * white space matches nothing (the palette shows its hint instead).
 */
export function searchTasks<T extends Pick<ListedTask, "title">>(tasks: readonly T[], query: string): T[] {
  if (query.trim() === "") return [];
  const needle = query.toLowerCase();
  return tasks.filter((task) => task.title.toLowerCase().includes(needle));
}

/** The colour of a result's dot: done, doing, then high priority, then the rest. */
export function taskDotColor(task: Pick<ListedTask, "status" | "priority">): string {
  if (task.status === "done") return "#22c55e";
  if (task.status === "doing") return "#3b82f6";
  return task.priority === "high" ? "#ef4444" : "#6b7280";
}
