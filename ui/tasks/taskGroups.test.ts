import { describe, expect, it } from "vitest";
import type { ListedTask } from "./listedTasks";
import { chatPathForTask, groupTasksByCategory } from "./taskGroups";

function task(id: string, fields: Partial<ListedTask> = {}): ListedTask {
  return { id, title: id, category: "", status: "pending", priority: "medium", sortOrder: 0, ...fields };
}

describe("groupTasksByCategory", () => {
  it("orders groups as the tasks screen does, 未分类 last, and sorts each group by sortOrder", () => {
    const tasks = [
      task("a", { category: "数学", sortOrder: 5 }),
      task("b", { category: "", sortOrder: 1 }),
      task("c", { category: "数学", sortOrder: 2 }),
      task("d", { category: "英语", sortOrder: 0 }),
    ];
    const groups = groupTasksByCategory(tasks);
    expect(groups.map((g) => [g.category, g.tasks.map((t) => t.id)])).toEqual([
      ["数学", ["c", "a"]],
      ["英语", ["d"]],
      ["未分类", ["b"]],
    ]);
    expect(tasks.map((t) => t.id)).toEqual(["a", "b", "c", "d"]);
  });

  it("keeps list order between tasks of equal sortOrder and gives no groups for no tasks", () => {
    const groups = groupTasksByCategory([task("x", { category: "物理" }), task("y", { category: "物理" })]);
    expect(groups[0].tasks.map((t) => t.id)).toEqual(["x", "y"]);
    expect(groupTasksByCategory([])).toEqual([]);
  });
});

describe("chatPathForTask", () => {
  it("percent-encodes the title as a URI component", () => {
    expect(chatPathForTask({ title: "A&B 复习" })).toBe("/chat?taskTitle=A%26B%20%E5%A4%8D%E4%B9%A0");
  });
});
