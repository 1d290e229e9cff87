// The layout of the project timeline: a window of whole local days around the
// tasks' due dates, one bar per task ending on its due date, bars packed into
// lanes per category, and the day ticks.
import { localDueDay, type Task } from "../tasks";
import { categoryOf } from "./categoryColor";

const DAYS_BEFORE = 3;
const DAYS_AFTER = 5;
const TICK_DIVISOR = 14;
const MIN_BAR_DAYS = 3;
const MIN_BAR_WIDTH_PERCENT = 5;
/** The most tasks the timeline lays out: those due nearest to today. */
export const TIMELINE_TASKS = 30;

export interface TimelineBar {
  task: Task;
  start: Date;
  end: Date;
}

export interface TimelineRow {
  category: string;
  lanes: TimelineBar[][];
}

export interface TimelineLayout {
  start: Date;
  end: Date;
  totalDays: number;
  ticks: Date[];
  rows: TimelineRow[];
}

function addDays(day: Date, days: number): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate() + days);
}

/** Whole calendar days from `a` to `b`, both local midnights (a day of a clock change counts as one). */
function daysBetween(a: Date, b: Date): number {
  return Math.round((b.getTime() - a.getTime()) / 86_400_000);
}

/** How many days before its due date a task's bar starts: fewer the further it has come. */
export function barLengthDays(progress: number): number {
  return Math.max(MIN_BAR_DAYS, Math.round(10 - progress / 10));
}

/**
 * Puts each bar, earliest start first, into the first lane whose last bar
 * ends on or before the bar's start; opens a new lane when none has room.
 */
export function packTimelineLanes(bars: readonly TimelineBar[]): TimelineBar[][] {
  const sorted = [...bars].sort((a, b) => a.start.getTime() - b.start.getTime());
  const lanes: TimelineBar[][] = [];
  const laneEnds: number[] = [];
  for (const bar of sorted) {
    const lane = laneEnds.findIndex((end) => end <= bar.start.getTime());
    if (lane === -1) {
      lanes.push([bar]);
      laneEnds.push(bar.end.getTime());
    } else {
      lanes[lane].push(bar);
      laneEnds[lane] = bar.end.getTime();
    }
  }
  return lanes;
}

/**
 * The tasks the timeline lays out, in store order: with a valid due date, and
 * when there are more than `limit` of them, the `limit` due nearest to today
 * (the earlier of two as near). `dated` counts all with a valid due date.
 */
export function timelineTasks(tasks: readonly Task[], now: Date, limit = TIMELINE_TASKS): { tasks: Task[]; dated: number } {
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
  const dated = tasks.flatMap((task) => {
    const due = localDueDay(task.dueDate);
    return due ? [{ task, distance: Math.abs(due.getTime() - today), due: due.getTime() }] : [];
  });
  if (dated.length <= limit) return { tasks: dated.map(({ task }) => task), dated: dated.length };
  const nearest = new Set(
    [...dated]
      .sort((a, b) => a.distance - b.distance || a.due - b.due)
      .slice(0, limit)
      .map(({ task }) => task),
  );
  return { tasks: tasks.filter((task) => nearest.has(task)), dated: dated.length };
}

/** The timeline of the tasks with a valid due date, or null when there is none. */
export function layoutTimeline(tasks: readonly Task[]): TimelineLayout | null {
  const dated = tasks
    .map((task) => ({ task, due: localDueDay(task.dueDate) }))
    .filter((entry): entry is { task: Task; due: Date } => entry.due !== null)
    .sort((a, b) => a.due.getTime() - b.due.getTime());
  if (dated.length === 0) return null;

  const start = addDays(dated[0].due, -DAYS_BEFORE);
  const end = addDays(dated[dated.length - 1].due, DAYS_AFTER);
  const totalDays = daysBetween(start, end);

  const byCategory = new Map<string, TimelineBar[]>();
  for (const { task, due } of dated) {
    const barStart = addDays(due, -barLengthDays(task.progress));
    const bar: TimelineBar = {
      task,
      start: barStart < start ? start : barStart,
      end: due > end ? end : due,
    };
    const category = categoryOf(task);
    const bars = byCategory.get(category);
    if (bars) bars.push(bar);
    else byCategory.set(category, [bar]);
  }

  const step = Math.max(1, Math.floor(totalDays / TICK_DIVISOR));
  const ticks: Date[] = [];
  for (let day = 0; day <= totalDays; day += step) ticks.push(addDays(start, day));

  const rows = [...byCategory].map(([category, bars]) => ({ category, lanes: packTimelineLanes(bars) }));
  return { start, end, totalDays, ticks, rows };
}

/** Where an instant lies across the window, in percent; instants are taken in whole seconds. */
export function positionPercent(layout: Pick<TimelineLayout, "start" | "end">, instant: Date): number {
  const seconds = (date: Date) => Math.floor(date.getTime() / 1000);
  return ((seconds(instant) - seconds(layout.start)) / (seconds(layout.end) - seconds(layout.start))) * 100;
}

/** A bar's width in percent of the window, never below 5. */
export function barWidthPercent(layout: Pick<TimelineLayout, "start" | "end">, bar: TimelineBar): number {
  const length = bar.end.getTime() - bar.start.getTime();
  return Math.max(MIN_BAR_WIDTH_PERCENT, (length / (layout.end.getTime() - layout.start.getTime())) * 100);
}

export function tickLabel(day: Date): string {
  return `${day.getMonth() + 1}/${day.getDate()}`;
}

export function isSameDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

/** Today's local date as YYYY-MM-DD. */
export function localDateText(now: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}
