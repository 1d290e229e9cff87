import { describe, expect, it } from "vitest";
import type { Task } from "../tasks";
import { boardTasks, DEFAULT_VIEW, dueTodayTrend, openTasks, type BoardView } from "./board";

// Tuesday 10 March 2026, 10:00 local time.
const now = new Date(2026, 2, 10, 10, 0);
const task = (title: string, status: Task["status"], dueDate: string, category = "数学", priority: Task["priority"] = "medium"): Task => ({
  id: title, title, description: "", category, priority, status, dueDate, progress: 0, sortOrder: 0,
  taskType: "quick", planningStatus: "none", archivedAt: "", subtasks: [], createdAt: "", updatedAt: "",
});

describe("the home board's tasks", () => {
  const stored = [
    task("later, waiting", "pending", "2026-03-20"),
    task("finished", "done", "2026-03-01"),
    task("no due date, waiting", "pending", "", "数学", "low"),
    task("doing, due later", "doing", "2026-03-25", "数学", "high"),
    task("archived", "archived", "2026-03-02"),
    task("urgent, due tomorrow", "paused", "2026-03-11", "物理", "high"),
    task("overdue by a day", "planning", "2026-03-09"),
    task("skipped", "skipped", "2026-03-09"),
    task("overdue by a week", "pending", "2026-03-03", ""),
    task("urgent, due today", "doing", "2026-03-10"),
    task("waiting, due sooner", "pending", "2026-03-15"),
    task("no due date, doing", "doing", ""),
  ];

  it("holds the tasks not finished or skipped, in store order", () => {
    expect(openTasks(stored).map((t) => t.title)).toEqual([
      "later, waiting",
      "no due date, waiting",
      "doing, due later",
      "urgent, due tomorrow",
      "overdue by a day",
      "overdue by a week",
      "urgent, due today",
      "waiting, due sooner",
      "no due date, doing",
    ]);
  });

  it.each<[string, Partial<BoardView>, string[]]>([
    [
      "all categories: overdue, urgent, in progress, waiting; earlier due first, none last",
      {},
      [
        "overdue by a week",
        "overdue by a day",
        "urgent, due today",
        "urgent, due tomorrow",
        "doing, due later",
        "no due date, doing",
        "waiting, due sooner",
        "later, waiting",
        "no due date, waiting",
      ],
    ],
    ["one category", { category: "物理" }, ["urgent, due tomorrow"]],
    ["the uncategorised group", { category: "未分类" }, ["overdue by a week"]],
    ["a category without open tasks", { category: "化学" }, []],
    ["one status", { status: "doing" }, ["urgent, due today", "doing, due later", "no due date, doing"]],
    ["a status in a category", { status: "pending", category: "数学" }, ["waiting, due sooner", "later, waiting", "no due date, waiting"]],
    [
      "by due date, none last, ties by urgency",
      { order: "due" },
      [
        "overdue by a week",
        "overdue by a day",
        "urgent, due today",
        "urgent, due tomorrow",
        "waiting, due sooner",
        "later, waiting",
        "doing, due later",
        "no due date, doing",
        "no due date, waiting",
      ],
    ],
    [
      "by priority, ties by urgency",
      { order: "priority" },
      [
        "urgent, due tomorrow",
        "doing, due later",
        "overdue by a week",
        "overdue by a day",
        "urgent, due today",
        "no due date, doing",
        "waiting, due sooner",
        "later, waiting",
        "no due date, waiting",
      ],
    ],
  ])("%s", (_, view, titles) => {
    expect(boardTasks(openTasks(stored), { ...DEFAULT_VIEW, ...view }, now).map((t) => t.title)).toEqual(titles);
  });

  it("keeps the store's order between tasks equally pressing and due the same day", () => {
    const same = ["a", "b", "c"].map((title) => task(title, "pending", "2026-03-20"));
    expect(boardTasks(same, DEFAULT_VIEW, now).map((t) => t.title)).toEqual(["a", "b", "c"]);
  });
});

describe("the trend of the tasks due today", () => {
  const due = (today: number, yesterday: number, other = 3) => [
    ...Array.from({ length: today }, (_, i) => task(`today${i}`, i % 2 ? "done" : "pending", "2026-03-10")),
    ...Array.from({ length: yesterday }, (_, i) => task(`yesterday${i}`, "pending", "2026-03-09")),
    ...Array.from({ length: other }, (_, i) => task(`other${i}`, "pending", "2026-03-08")),
  ];

  it.each<[string, number, number, ReturnType<typeof dueTodayTrend>]>([
    ["none due yesterday: no basis", 4, 0, null],
    ["6 against 5", 6, 5, { text: "较昨日 ↑20%", direction: "up" }],
    ["3 against 5", 3, 5, { text: "较昨日 ↓40%", direction: "down" }],
    ["as many", 2, 2, { text: "较昨日 持平", direction: "flat" }],
    ["none today, 2 yesterday", 0, 2, { text: "较昨日 ↓100%", direction: "down" }],
    ["1 against 3, a third rounded", 1, 3, { text: "较昨日 ↓67%", direction: "down" }],
  ])("%s", (_, today, yesterday, trend) => {
    expect(dueTodayTrend(due(today, yesterday), now)).toEqual(trend);
  });
});
