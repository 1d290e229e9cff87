// The records of the tasks feature: tasks with their subtasks, the
// dependencies between subtasks, the phases of a study plan and to-do items.

export type TaskPriority = "low" | "medium" | "high";
export const TASK_PRIORITIES: readonly TaskPriority[] = ["low", "medium", "high"];

export type TaskStatus = "planning" | "pending" | "doing" | "paused" | "done" | "archived" | "skipped";
export const TASK_STATUSES: readonly TaskStatus[] = [
  "planning",
  "pending",
  "doing",
  "paused",
  "done",
  "archived",
  "skipped",
];

export type TaskType = "quick" | "preset" | "custom";
export const TASK_TYPES: readonly TaskType[] = ["quick", "preset", "custom"];

export type PlanningStatus = "none" | "generating" | "ready" | "user_modified" | "error";
export const PLANNING_STATUSES: readonly PlanningStatus[] = ["none", "generating", "ready", "user_modified", "error"];

export type SubtaskSource = "manual" | "ai";
export const SUBTASK_SOURCES: readonly SubtaskSource[] = ["manual", "ai"];

export type PhaseType = "preview" | "study" | "exercise" | "review" | "custom";
export const PHASE_TYPES: readonly PhaseType[] = ["preview", "study", "exercise", "review", "custom"];

export type PlanStatus = "pending" | "done";
export const PLAN_STATUSES: readonly PlanStatus[] = ["pending", "done"];

export interface Subtask {
  id: string;
  taskId: string;
  title: string;
  done: boolean;
  /** Position within the task. */
  sortOrder: number;
  source: SubtaskSource;
  /** Whole minutes. */
  estimatedDuration: number;
  /** Held in memory only: the knowledge node a tick of this subtask credits. */
  knowledgeNodeId?: string;
}

export interface Task {
  id: string;
  title: string;
  description: string;
  /** Empty for the uncategorised group. */
  category: string;
  priority: TaskPriority;
  status: TaskStatus;
  /** YYYY-MM-DD, or empty for none. */
  dueDate: string;
  /** Percent, 0-100. */
  progress: number;
  sortOrder: number;
  taskType: TaskType;
  planningStatus: PlanningStatus;
  /** Held in memory only: why the last study-plan generation ended in "error". */
  planningError?: string;
  /** ISO time stamp, or empty. */
  archivedAt: string;
  subtasks: Subtask[];
  createdAt: string;
  updatedAt: string;
}

/** What a new task is made from: the repository adds the rest. */
export type NewTask = Omit<Task, "id" | "sortOrder" | "createdAt" | "updatedAt" | "subtasks" | "taskType" | "planningStatus" | "archivedAt"> &
  Partial<Pick<Task, "taskType" | "planningStatus" | "archivedAt">>;

/** The fields of a task that an update may write. */
export type TaskPatch = Partial<
  Pick<
    Task,
    | "title"
    | "description"
    | "category"
    | "priority"
    | "status"
    | "dueDate"
    | "progress"
    | "sortOrder"
    | "taskType"
    | "planningStatus"
    | "archivedAt"
  >
>;

export interface TaskDependency {
  id: string;
  taskId: string;
  /** The dependent subtask. */
  subtaskId: string;
  /** The prerequisite subtask. */
  dependsOnSubtaskId: string;
  /** Why the dependency was skipped; empty until it is. */
  skipReason: string;
  createdAt: string;
}

/** One phase of a study plan. */
export interface TaskPlan {
  id: string;
  taskId: string;
  /** Null for phases made by study-plan generation. */
  subtaskId: string | null;
  level: number;
  phaseType: PhaseType;
  title: string;
  description: string;
  /** Position within the level. */
  sortOrder: number;
  status: PlanStatus;
  /** Whole minutes. */
  estimatedDuration: number;
  createdAt: string;
  updatedAt: string;
}

export type NewTaskPlan = Omit<TaskPlan, "id" | "createdAt" | "updatedAt">;

export type TaskPlanPatch = Partial<Omit<TaskPlan, "id" | "createdAt" | "updatedAt">>;

export interface Todo {
  id: string;
  text: string;
  done: boolean;
  createdAt: string;
  updatedAt: string;
}

export type TodoPatch = Partial<Pick<Todo, "text" | "done">>;

export interface TaskStats {
  total: number;
  pending: number;
  doing: number;
  done: number;
  archived: number;
  skipped: number;
  overdue: number;
}
