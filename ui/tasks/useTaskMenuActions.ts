// The changes the sidebar's task and category menus make, through the task
// store; each outcome that the list itself does not show is told in a toast.
import { useMemo } from "react";
import { errorText } from "../bridge/errorText";
import { useToast } from "../kit";
import { isDemoTaskId } from "./demoTasks";
import type { ListedTask } from "./listedTasks";
import { isFirstInGroup, orderWithPinned } from "./taskGroups";
import { archivedCount, NAME_REQUIRED, PINNED_ALREADY } from "./taskMenuTexts";
import { taskStore } from "./taskStore";

export interface TaskMenuActions {
  pin: (tasks: readonly ListedTask[], id: string) => void;
  /** False, with a message, for an empty name. */
  renameTask: (id: string, title: string) => boolean;
  deleteTask: (id: string) => Promise<boolean>;
  /** False, with a message, for an empty name. */
  renameCategory: (ids: readonly string[], name: string) => boolean;
  archiveTasks: (ids: readonly string[]) => Promise<boolean>;
  deleteTasks: (ids: readonly string[]) => Promise<boolean>;
  tell: (message: string) => void;
}

export function useTaskMenuActions(): TaskMenuActions {
  const { toast } = useToast();
  return useMemo(() => {
    const store = () => taskStore.getState();
    const run = (failure: string, work: Promise<void>, success?: string): Promise<boolean> =>
      work.then(
        () => {
          if (success) toast("success", success);
          return true;
        },
        (error: unknown) => {
          toast("error", `${failure}：${errorText(error)}`);
          return false;
        },
      );
    const named = (name: string, change: (trimmed: string) => void): boolean => {
      const trimmed = name.trim();
      if (trimmed === "") {
        toast("error", NAME_REQUIRED);
        return false;
      }
      change(trimmed);
      return true;
    };
    return {
      // The example tasks listed beside the student's first own ones have no
      // rows to number; pinning one of them is refused by the store.
      pin: (tasks, id) =>
        void run(
          "置顶失败",
          store().reorderTasks(orderWithPinned(isDemoTaskId(id) ? tasks : tasks.filter((task) => !isDemoTaskId(task.id)), id)),
          isFirstInGroup(tasks, id) ? PINNED_ALREADY : undefined,
        ),
      renameTask: (id, title) => named(title, (trimmed) => void run("重命名失败", store().updateTask(id, { title: trimmed }))),
      deleteTask: (id) => run("删除失败", store().deleteTask(id)),
      renameCategory: (ids, name) =>
        named(name, (trimmed) => void run("重命名失败", store().updateTasks(ids, { category: trimmed }))),
      archiveTasks: (ids) => run("归档失败", store().archiveTasks(ids), archivedCount(ids.length)),
      deleteTasks: (ids) => run("删除失败", store().deleteTasks(ids)),
      tell: (message) => toast("info", message),
    };
  }, [toast]);
}
