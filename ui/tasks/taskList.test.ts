import { describe, expect, it } from "vitest";
import { buildDemoTasks } from "./demoTasks";
import { chatPathForTask, groupTasksForList, shownProgress } from "./taskList";
import type { Subtask, Task } from "./types";

const [template] = buildDemoTasks(new Date("2026-03-10T00:00:00Z"));
const task = (id: string, title: string, category: string): Task => ({ ...template, id, title, category, subtasks: [] });

const subtasks = (...done: boolean[]): Subtask[] =>
  done.map((d, i) => ({ id: `s${i}`, taskId: "t", title: `${i}`, done: d, sortOrder: i, source: "manual", estimatedDuration: 0 }));

describe("the grouped list", () => {
  const tasks = [task("1", "杂项", ""), task("2", "Newton laws", "物理"), task("3", "函数", "数学"), task("4", "数列", "数学")];
  const shape = (search: string) => groupTasksForList(tasks, search).map((g) => [g.category, g.tasks.map((t) => t.id)]);

  it("puts 数学 and 物理 before 未分类, tasks in the store's order", () => {
    expect(shape("")).toEqual([["数学", ["3", "4"]], ["物理", ["2"]], ["未分类", ["1"]]]);
  });

  it("filters titles by the trimmed search text in either case, and the groups follow", () => {
    expect(shape("  NEWTON ")).toEqual([["物理", ["2"]]]);
    expect(shape("列")).toEqual([["数学", ["4"]]]);
    expect(shape("   ")).toHaveLength(3);
    expect(shape("没有")).toEqual([]);
  });
});

describe("the progress shown", () => {
  it.each<[string, Subtask[], number, number]>([
    ["two of three subtasks done", subtasks(true, true, false), 10, 67],
    ["one of eight rounds half up", subtasks(true, false, false, false, false, false, false, false), 0, 13],
    ["no subtasks shows the stored progress", [], 45, 45],
    ["no subtask done", subtasks(false, false), 80, 0],
  ])("%s", (_, list, progress, shown) => {
    expect(shownProgress({ subtasks: list, progress })).toBe(shown);
  });
});

it("opens the chat with the task's id and percent-encoded title", () => {
  expect(chatPathForTask({ id: "a-1", title: "力 & 运动 (第1章)?" })).toBe(
    "/chat?taskId=a-1&taskTitle=%E5%8A%9B%20%26%20%E8%BF%90%E5%8A%A8%20(%E7%AC%AC1%E7%AB%A0)%3F",
  );
});
