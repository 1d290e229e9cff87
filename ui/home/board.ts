// Which tasks the home board holds: the ones the student still acts on, the
// most pressing first. Finished tasks (done, archived) and skipped ones stay
// in the tasks screen's list.
import { byUrgency, type Task } from "../tasks";
import { categoryOf } from "./categoryColor";

const SET_ASIDE: ReadonlySet<Task["status"]> = new Set(["done", "archived", "skipped"]);

/** The tasks not finished or skipped, in store order. */
export function openTasks(tasks: readonly Task[]): Task[] {
  return tasks.filter((task) => !SET_ASIDE.has(task.status));
}

/** The board's tasks of `category` (all with null), the most pressing first. */
export function boardTasks(open: readonly Task[], category: string | null, now: Date = new Date()): Task[] {
  return byUrgency(category === null ? open : open.filter((task) => categoryOf(task) === category), now);
}
