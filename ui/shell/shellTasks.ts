// The tasks the sidebar and the search palette list, in the task store's
// order. No task store exists yet, so the list is empty; the tasks feature
// makes this hook return its store's `tasks`.
export type TaskStatus = "planning" | "pending" | "doing" | "paused" | "done" | "archived" | "skipped";
export type TaskPriority = "low" | "medium" | "high";

export interface ShellTask {
  id: string;
  title: string;
  category: string;
  status: TaskStatus;
  priority: TaskPriority;
  sortOrder: number;
}

const NO_TASKS: readonly ShellTask[] = [];

export function useShellTasks(): readonly ShellTask[] {
  return NO_TASKS;
}
