import { describe, expect, it } from "vitest";
import type { ListedTask } from "./listedTasks";
import { searchTasks, taskDotColor } from "./taskSearch";

function task(id: string, fields: Partial<ListedTask> = {}): ListedTask {
  return { id, title: id, category: "", status: "pending", priority: "medium", sortOrder: 0, ...fields };
}

describe("searchTasks", () => {
  const tasks = [task("1", { title: "ABC" }), task("2", { title: "cab" }), task("3", { title: "abc" }), task("4", { title: "xyz" })];
  const titles = (query: string) => searchTasks(tasks, query).map((t) => t.title);

  it.each([
    ["ab", ["ABC", "cab", "abc"]],
    ["AB", ["ABC", "cab", "abc"]],
    [" ab", []],
    ["   ", []],
    ["", []],
    ["nothing", []],
  ])("%j finds %j", (query, expected) => {
    expect(titles(query)).toEqual(expected);
  });

  it("matches a query with inner spaces as typed", () => {
    expect(searchTasks([task("1", { title: "Unit 1 Review" })], "t 1 r").map((t) => t.id)).toEqual(["1"]);
  });
});

describe("taskDotColor", () => {
  it.each([
    ["done", "high", "#22c55e"],
    ["doing", "high", "#3b82f6"],
    ["pending", "high", "#ef4444"],
    ["paused", "medium", "#6b7280"],
    ["archived", "low", "#6b7280"],
  ] as const)("a %s task of %s priority has the dot %s", (status, priority, colour) => {
    expect(taskDotColor({ status, priority })).toBe(colour);
  });
});
