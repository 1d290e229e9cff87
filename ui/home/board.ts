// Which tasks the home board holds: the ones the student still acts on, the
// most pressing first. Finished tasks (done, archived) and skipped ones stay
// in the tasks screen's list.
import { byUrgency, localDueDay, type Task } from "../tasks";
import { categoryOf } from "./categoryColor";
import type { Trend } from "./StatCard";
import { localDateText } from "./timeline";

const SET_ASIDE: ReadonlySet<Task["status"]> = new Set(["done", "archived", "skipped"]);

/** The tasks not finished or skipped, in store order. */
export function openTasks(tasks: readonly Task[]): Task[] {
  return tasks.filter((task) => !SET_ASIDE.has(task.status));
}

export type BoardStatus = "all" | "pending" | "doing" | "paused" | "planning";
export const BOARD_STATUSES: readonly { value: BoardStatus; label: string }[] = [
  { value: "all", label: "全部状态" },
  { value: "pending", label: "待办" },
  { value: "doing", label: "进行中" },
  { value: "paused", label: "暂停" },
  { value: "planning", label: "计划中" },
];

export type BoardOrder = "urgency" | "due" | "priority";
export const BOARD_ORDERS: readonly { value: BoardOrder; label: string }[] = [
  { value: "urgency", label: "按紧急程度" },
  { value: "due", label: "按截止日期" },
  { value: "priority", label: "按优先级" },
];

export interface BoardView {
  /** null for all categories. */
  category: string | null;
  status: BoardStatus;
  order: BoardOrder;
}

export const DEFAULT_VIEW: BoardView = { category: null, status: "all", order: "urgency" };

const PRIORITY_RANK: Record<Task["priority"], number> = { high: 0, medium: 1, low: 2 };
const dueTime = (task: Task) => localDueDay(task.dueDate)?.getTime() ?? Number.POSITIVE_INFINITY;

/**
 * The board's tasks of the view's category and status, the first the most
 * pressing (by urgency), the earliest due (tasks without a due date last) or
 * the highest priority; ties in the order of urgency.
 */
export function boardTasks(open: readonly Task[], { category, status, order }: BoardView, now: Date = new Date()): Task[] {
  const kept = open.filter((task) => (category === null || categoryOf(task) === category) && (status === "all" || task.status === status));
  const pressing = byUrgency(kept, now);
  if (order === "due") return pressing.sort((a, b) => (dueTime(a) === dueTime(b) ? 0 : dueTime(a) < dueTime(b) ? -1 : 1));
  if (order === "priority") return pressing.sort((a, b) => PRIORITY_RANK[a.priority] - PRIORITY_RANK[b.priority]);
  return pressing;
}

/**
 * How the tasks due today compare with those due yesterday (local dates):
 * "较昨日 ↑N%" or "↓N%", "较昨日 持平" for as many; null when none was due
 * yesterday, which gives no basis.
 */
export function dueTodayTrend(tasks: readonly Task[], now: Date = new Date()): Trend | null {
  const day = (offset: number) => localDateText(new Date(now.getFullYear(), now.getMonth(), now.getDate() + offset));
  const [today, yesterday] = [day(0), day(-1)];
  const dueToday = tasks.filter((task) => task.dueDate === today).length;
  const dueYesterday = tasks.filter((task) => task.dueDate === yesterday).length;
  if (dueYesterday === 0) return null;
  const change = Math.round(((dueToday - dueYesterday) * 100) / dueYesterday);
  if (change === 0) return { text: "较昨日 持平", direction: "flat" };
  return change > 0 ? { text: `较昨日 ↑${change}%`, direction: "up" } : { text: `较昨日 ↓${-change}%`, direction: "down" };
}
