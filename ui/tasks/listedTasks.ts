// The tasks the sidebar and the search palette list, in the task store's order.
import { useStore } from "zustand";
import { taskStore } from "./taskStore";
import type { TaskPriority, TaskStatus } from "./types";

export interface ListedTask {
  id: string;
  title: string;
  category: string;
  status: TaskStatus;
  priority: TaskPriority;
  sortOrder: number;
}

export function useListedTasks(): readonly ListedTask[] {
  return useStore(taskStore, (state) => state.tasks);
}

/** What stands in for the task list while it has none to show: its loading, or why it could not be read. */
export function useListedTasksStatus(): string | null {
  return useStore(taskStore, (state) => (!state.loaded ? "加载中..." : state.loadError === null ? null : "任务数据无法读取"));
}
