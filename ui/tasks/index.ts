// What other features use of the tasks feature.
export { taskStore, DEMO_TASK_READ_ONLY, type TaskState } from "./taskStore";
export { taskService } from "./taskService";
export { DEMO_TASKS, isDemoTaskId } from "./demoTasks";
export { TaskCardStack, type TaskCardStackProps } from "./TaskCardStack";
export { byUrgency, getTaskUrgencyColor, getTaskUrgencyLabel, localDueDay } from "./urgency";
export { todoStore, type TodoState } from "./todoStore";
export { categoryOrder, groupByCategory, type CategoryGroup } from "./taskList";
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
export { NEW_TASK_PATH } from "./taskPaths";
export { useListedTasks, useListedTasksStatus, type ListedTask } from "./listedTasks";
export { chatPathForTask, groupTasksByCategory } from "./taskGroups";
export { searchTasks, taskDotColor } from "./taskSearch";
export { useTaskMenuActions } from "./useTaskMenuActions";
