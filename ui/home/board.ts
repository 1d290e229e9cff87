// Which tasks the home board holds: the ones the student still acts on, the
// most pressing first. Finished tasks (done, archived) and skipped ones stay
// in the tasks screen's list.
import { byUrgency, type Task } from "../tasks";
import { categoryOf } from "./categoryColor";
import type { Trend } from "./StatCard";
import { localDateText } from "./timeline";

const SET_ASIDE: ReadonlySet<Task["status"]> = new Set(["done", "archived", "skipped"]);

/** The tasks not finished or skipped, in store order. */
export function openTasks(tasks: readonly Task[]): Task[] {
  return tasks.filter((task) => !SET_ASIDE.has(task.status));
}

/** The board's tasks of `category` (all with null), the most pressing first. */
export function boardTasks(open: readonly Task[], category: string | null, now: Date = new Date()): Task[] {
  return byUrgency(category === null ? open : open.filter((task) => categoryOf(task) === category), now);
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
