// The stored phases of a task's study plan, read again whenever a generation
// has just stored new ones or the caller changed one (a new `version`).
import { useEffect, useState } from "react";
import { errorText } from "../bridge/errorText";
import { taskRepository } from "./taskRepository";
import type { PlanningStatus, TaskPlan } from "./types";

export interface TaskPlansRead {
  plans: TaskPlan[];
  /** Why the phases could not be read. */
  failure?: string;
}

export function useTaskPlans(taskId: string, planningStatus: PlanningStatus, version = 0): TaskPlansRead | undefined {
  const [read, setRead] = useState<{ taskId: string; result: TaskPlansRead }>();

  useEffect(() => {
    if (planningStatus === "generating") return;
    let current = true;
    taskRepository.getPlans(taskId).then(
      (plans) => current && setRead({ taskId, result: { plans } }),
      (error: unknown) => {
        console.warn("[TaskDetail] Failed to read the study plan:", error);
        if (current) setRead({ taskId, result: { plans: [], failure: errorText(error) } });
      },
    );
    return () => {
      current = false;
    };
  }, [taskId, planningStatus, version]);

  // A read of the task shown before is never passed off as this one's.
  return read?.taskId === taskId ? read.result : undefined;
}
