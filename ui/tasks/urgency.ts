// How pressing a task is, as a colour and a short label. Due dates are read as
// 00:00 local time of their day, and days are counted on the local calendar.
import type { Task } from "./types";

type Urgency = "finished" | "overdue" | "urgent" | "inProgress" | "waiting";

const URGENCY_LOOK: Record<Urgency, { color: string; label: string }> = {
  finished: { color: "#6e6d68", label: "已完成" },
  overdue: { color: "#d64545", label: "已逾期" },
  urgent: { color: "#d97706", label: "紧急" },
  inProgress: { color: "#8ca06f", label: "进行中" },
  waiting: { color: "#6e6d68", label: "待办" },
};

const DUE_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const DAY_MS = 24 * 60 * 60 * 1000;

/** 00:00 local time of a YYYY-MM-DD day; null when the text is no such day. */
export function localDueDay(dueDate: string): Date | null {
  const parts = DUE_DATE.exec(dueDate);
  if (!parts) return null;
  const [year, month, day] = [Number(parts[1]), Number(parts[2]) - 1, Number(parts[3])];
  const date = new Date(year, month, day);
  return date.getFullYear() === year && date.getMonth() === month && date.getDate() === day ? date : null;
}

/** Milliseconds from the local wall-clock time `a` to `b`, as a clock on the wall shows them. */
function wallClockDifference(a: Date, b: Date): number {
  const wall = (d: Date) =>
    Date.UTC(d.getFullYear(), d.getMonth(), d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds(), d.getMilliseconds());
  return wall(b) - wall(a);
}

function urgencyOf(task: Pick<Task, "status" | "dueDate">, now: Date): Urgency {
  if (task.status === "done" || task.status === "archived") return "finished";
  const due = localDueDay(task.dueDate);
  if (due) {
    const today = new Date(now.getFullYear(), now.getMonth(), now.getDate());
    if (due < today) return "overdue";
    if (Math.trunc(wallClockDifference(now, due) / DAY_MS) <= 1) return "urgent";
  }
  return task.status === "doing" ? "inProgress" : "waiting";
}

// The cases from the most pressing to the least.
const URGENCY_ORDER: readonly Urgency[] = ["overdue", "urgent", "inProgress", "waiting", "finished"];

/**
 * Orders tasks by how pressing they are: overdue, urgent, in progress,
 * waiting, finished; within a case the earlier due day first, tasks without
 * one after those with one, and otherwise the given order.
 */
export function byUrgency<T extends Pick<Task, "status" | "dueDate">>(tasks: readonly T[], now: Date = new Date()): T[] {
  const keyed = tasks.map((task) => ({
    task,
    rank: URGENCY_ORDER.indexOf(urgencyOf(task, now)),
    due: localDueDay(task.dueDate)?.getTime() ?? Number.POSITIVE_INFINITY,
  }));
  keyed.sort((a, b) => a.rank - b.rank || (a.due === b.due ? 0 : a.due < b.due ? -1 : 1));
  return keyed.map(({ task }) => task);
}

export function getTaskUrgencyColor(task: Pick<Task, "status" | "dueDate">, now: Date = new Date()): string {
  return URGENCY_LOOK[urgencyOf(task, now)].color;
}

export function getTaskUrgencyLabel(task: Pick<Task, "status" | "dueDate">, now: Date = new Date()): string {
  return URGENCY_LOOK[urgencyOf(task, now)].label;
}
