// What other features use of the tasks feature.
export { taskStore, DEMO_TASK_READ_ONLY, type TaskState } from "./taskStore";
export { taskService } from "./taskService";
export { DEMO_TASKS } from "./demoTasks";
export type {
  PlanningStatus,
  Subtask,
  Task,
  TaskDependency,
  TaskPlan,
  TaskPriority,
  TaskStats,
  TaskStatus,
  TaskType,
  Todo,
} from "./types";
