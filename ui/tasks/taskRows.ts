// How rows of the task tables become records. Every read passes its rows
// through a guard first: a row that fails is dropped as if it did not exist.
import { enumOrDefault, flagIsSet, numberOr, textOr, textOrEmpty, type Row, type RowReader } from "../data";
import {
  PHASE_TYPES,
  PLAN_STATUSES,
  PLANNING_STATUSES,
  SUBTASK_SOURCES,
  TASK_PRIORITIES,
  TASK_STATUSES,
  TASK_TYPES,
  type Subtask,
  type Task,
  type TaskDependency,
  type TaskPlan,
  type Todo,
} from "./types";

const isText = (value: unknown): value is string => typeof value === "string";
const isNumber = (value: unknown): value is number => typeof value === "number";

const allText = (row: Row, columns: readonly string[]) => columns.every((column) => isText(row[column]));

export const taskRowPasses = (row: Row) => allText(row, ["id", "title", "status", "priority"]);
export const subtaskRowPasses = (row: Row) => allText(row, ["id", "task_id", "title"]) && isNumber(row.done);
export const dependencyRowPasses = (row: Row) =>
  allText(row, ["id", "task_id", "subtask_id", "depends_on_subtask_id"]);
export const planRowPasses = (row: Row) => allText(row, ["id", "task_id", "phase_type", "title", "status"]);
export const todoRowPasses = (row: Row) => allText(row, ["id", "text"]) && isNumber(row.done);

/** The value m of a maximum-sort-order read; anything but a number counts as 0. */
export function maxSortOrder(rows: readonly Row[]): number {
  return numberOr(rows[0]?.m, 0);
}

export function taskFromRow(row: Row): Task {
  return {
    id: row.id as string,
    title: row.title as string,
    description: textOrEmpty(row.description),
    category: textOrEmpty(row.category),
    priority: enumOrDefault(row.priority, TASK_PRIORITIES, "medium"),
    status: enumOrDefault(row.status, TASK_STATUSES, "pending"),
    dueDate: textOrEmpty(row.due_date),
    progress: numberOr(row.progress, 0),
    sortOrder: numberOr(row.sort_order, 0),
    taskType: enumOrDefault(row.task_type, TASK_TYPES, "quick"),
    planningStatus: enumOrDefault(row.planning_status, PLANNING_STATUSES, "none"),
    archivedAt: textOrEmpty(row.archived_at),
    subtasks: [],
    createdAt: textOrEmpty(row.created_at),
    updatedAt: textOrEmpty(row.updated_at),
  };
}

export function subtaskFromRow(row: Row): Subtask {
  return {
    id: row.id as string,
    taskId: row.task_id as string,
    title: row.title as string,
    done: flagIsSet(row.done),
    sortOrder: numberOr(row.sort_order, 0),
    source: enumOrDefault(row.source, SUBTASK_SOURCES, "manual"),
    estimatedDuration: numberOr(row.estimated_duration, 0),
  };
}

export function dependencyFromRow(row: Row): TaskDependency {
  return {
    id: row.id as string,
    taskId: row.task_id as string,
    subtaskId: row.subtask_id as string,
    dependsOnSubtaskId: row.depends_on_subtask_id as string,
    skipReason: textOrEmpty(row.skip_reason),
    createdAt: textOrEmpty(row.created_at),
  };
}

export function planFromRow(row: Row): TaskPlan {
  return {
    id: row.id as string,
    taskId: row.task_id as string,
    subtaskId: textOr(row.subtask_id, null),
    level: numberOr(row.level, 0),
    phaseType: enumOrDefault(row.phase_type, PHASE_TYPES, "custom"),
    title: row.title as string,
    description: textOrEmpty(row.description),
    sortOrder: numberOr(row.sort_order, 0),
    status: enumOrDefault(row.status, PLAN_STATUSES, "pending"),
    estimatedDuration: numberOr(row.estimated_duration, 0),
    createdAt: textOrEmpty(row.created_at),
    updatedAt: textOrEmpty(row.updated_at),
  };
}

export function todoFromRow(row: Row): Todo {
  return {
    id: row.id as string,
    text: row.text as string,
    done: flagIsSet(row.done),
    createdAt: textOrEmpty(row.created_at),
    updatedAt: textOrEmpty(row.updated_at),
  };
}

// The readers of the five tables: each row through its guard, the rows that
// fail it left out and logged.
const reader = <T>(tag: string, table: string, passes: (row: Row) => boolean, read: (row: Row) => T): RowReader<T> => ({
  tag,
  table,
  passes,
  read,
});

export const TASK_ROWS = reader("[taskRepository]", "tasks", taskRowPasses, taskFromRow);
export const SUBTASK_ROWS = reader("[taskRepository]", "subtasks", subtaskRowPasses, subtaskFromRow);
export const DEPENDENCY_ROWS = reader("[taskRepository]", "task_dependencies", dependencyRowPasses, dependencyFromRow);
export const PLAN_ROWS = reader("[taskRepository]", "task_plans", planRowPasses, planFromRow);
export const TODO_ROWS = reader("[todoRepository]", "todos", todoRowPasses, todoFromRow);
