// The tasks the sidebar and the search palette list, in the task store's order.
import { useStore } from "zustand";
import { taskStore, type TaskPriority, type TaskStatus } from "../tasks";

export type { TaskPriority, TaskStatus };

export interface ShellTask {
  id: string;
  title: string;
  category: string;
  status: TaskStatus;
  priority: TaskPriority;
  sortOrder: number;
}

export function useShellTasks(): readonly ShellTask[] {
  return useStore(taskStore, (state) => state.tasks);
}
