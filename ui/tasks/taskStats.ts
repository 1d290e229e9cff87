// Counts over a task list. Due dates are read as 00:00 UTC of their day.
import type { Task, TaskStats } from "./types";

const STALE_AFTER_MS = 720 * 60 * 60 * 1000;

function dueBefore(task: Task, now: number): boolean {
  if (task.dueDate === "") return false;
  const due = Date.parse(`${task.dueDate}T00:00:00Z`);
  return due < now;
}

export function taskStats(tasks: readonly Task[], now: number): TaskStats {
  const stats: TaskStats = { total: tasks.length, pending: 0, doing: 0, done: 0, archived: 0, skipped: 0, overdue: 0 };
  for (const task of tasks) {
    switch (task.status) {
      case "pending":
      case "doing":
      case "done":
      case "archived":
      case "skipped":
        stats[task.status] += 1;
        break;
      default:
        break;
    }
    const closed = task.status === "done" || task.status === "archived" || task.status === "skipped";
    if (!closed && dueBefore(task, now)) stats.overdue += 1;
  }
  return stats;
}

/** Unfinished tasks past their due day that nobody has touched for more than 30 days. */
export function pausedOverdueTasks(tasks: readonly Task[], now: number): Task[] {
  return tasks.filter(
    (task) =>
      task.status !== "done" &&
      task.status !== "archived" &&
      now - Date.parse(task.updatedAt) > STALE_AFTER_MS &&
      dueBefore(task, now),
  );
}
