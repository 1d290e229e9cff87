// The timeline layout on a pinned clock: Asia/Shanghai unless a case names
// another zone.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Task } from "../tasks";
import { barLengthDays, barWidthPercent, layoutTimeline, packTimelineLanes, localDateText, positionPercent, tickLabel, timelineTasks } from "./timeline";

const savedZone = process.env.TZ;
beforeEach(() => {
  process.env.TZ = "Asia/Shanghai";
  vi.useFakeTimers({ now: new Date(2026, 6, 11, 9, 30) });
});
afterEach(() => {
  vi.useRealTimers();
  process.env.TZ = savedZone;
});

let nextId = 0;
function task(dueDate: string, fields: Partial<Task> = {}): Task {
  nextId += 1;
  return {
    id: `t${nextId}`, title: `任务${nextId}`, description: "", category: "数学", priority: "medium", status: "pending",
    dueDate, progress: 70, sortOrder: nextId, taskType: "quick", createdAt: "", updatedAt: "", ...fields,
  } as Task;
}

const day = (text: string) => {
  const [y, m, d] = text.split("-").map(Number);
  return new Date(y, m - 1, d);
};
const dayText = (date: Date) => `${date.getMonth() + 1}/${date.getDate()}`;
const laneTitles = (lanes: { task: Task }[][]) => lanes.map((lane) => lane.map((bar) => bar.task.title));

describe("bar length", () => {
  it.each([
    [0, 10],
    [45, 6],
    [50, 5],
    [65, 4],
    [66, 3],
    [100, 3],
  ])("progress %i starts the bar %i days before the due date", (progress, days) => {
    expect(barLengthDays(progress)).toBe(days);
  });

  it("moves a start before the window start to the window start", () => {
    const layout = layoutTimeline([task("2026-07-10", { progress: 0 })]);
    const bar = layout!.rows[0].lanes[0][0];
    expect(dayText(layout!.start)).toBe("7/7");
    expect(dayText(bar.start)).toBe("7/7");
    expect(dayText(bar.end)).toBe("7/10");
  });

  it("gives a short bar at least 5% of the window", () => {
    const layout = layoutTimeline([task("2026-07-01"), task("2026-12-31")])!;
    const bar = layout.rows[0].lanes[0][0];
    expect(barWidthPercent(layout, bar)).toBe(5);
  });
});

describe("window and ticks", () => {
  it("makes one due date an 8-day window with 9 daily ticks", () => {
    const layout = layoutTimeline([task("2026-07-11"), task("2026-07-11", { category: "物理" })])!;
    expect(layout.totalDays).toBe(8);
    expect(layout.ticks.map(tickLabel)).toEqual(["7/8", "7/9", "7/10", "7/11", "7/12", "7/13", "7/14", "7/15", "7/16"]);
    expect(layout.start).toEqual(day("2026-07-08"));
    expect(layout.end).toEqual(day("2026-07-16"));
  });

  it("steps ticks by floor(total / 14) days", () => {
    const layout = layoutTimeline([task("2026-07-03"), task("2026-08-01")])!;
    expect(layout.totalDays).toBe(37);
    expect(layout.ticks.map(tickLabel)).toEqual(["6/30", "7/2", "7/4", "7/6", "7/8", "7/10", "7/12", "7/14", "7/16", "7/18", "7/20", "7/22", "7/24", "7/26", "7/28", "7/30", "8/1", "8/3", "8/5"]);
  });

  it("counts calendar days across a clock change", () => {
    process.env.TZ = "Europe/Berlin";
    const layout = layoutTimeline([task("2026-03-27"), task("2026-03-31")])!;
    expect(layout.totalDays).toBe(12);
    expect(layout.ticks.map(tickLabel).at(-1)).toBe("4/5");
    expect(layout.ticks.every((tick) => tick.getHours() === 0)).toBe(true);
  });

  it("places instants in whole seconds across the window", () => {
    const layout = layoutTimeline([task("2026-07-11")])!;
    expect(positionPercent(layout, layout.start)).toBe(0);
    expect(positionPercent(layout, layout.end)).toBe(100);
    expect(positionPercent(layout, new Date(2026, 6, 12, 0, 0, 0, 999))).toBe(50);
  });
});

describe("tasks taken", () => {
  it("is null without a due date", () => {
    expect(layoutTimeline([task(""), task("")])).toBeNull();
  });

  it("leaves out due dates that are no real day, keeping the others", () => {
    const layout = layoutTimeline([task("2026-02-30"), task("soon"), task("2026-07-11", { title: "留下" }), task("2026-7-1")])!;
    expect(layout.totalDays).toBe(8);
    expect(layout.rows.flatMap((row) => laneTitles(row.lanes).flat())).toEqual(["留下"]);
  });

  it("groups by category in order of first due date, the empty one as 未分类", () => {
    const layout = layoutTimeline([
      task("2026-07-20", { category: "物理" }),
      task("2026-07-12", { category: "" }),
      task("2026-07-15", { category: "数学" }),
      task("2026-07-18", { category: "" }),
    ])!;
    expect(layout.rows.map((row) => row.category)).toEqual(["未分类", "数学", "物理"]);
  });
});

describe("lane packing", () => {
  // Window days counted from the window start as day 1; 3-day bars.
  it("shares a lane when a bar starts on the day the previous one ends, and opens one when it overlaps", () => {
    const layout = layoutTimeline([
      task("2026-07-04", { title: "A" }), // days 1-4
      task("2026-07-07", { title: "B" }), // days 4-7
      task("2026-07-06", { title: "C" }), // days 3-6
    ])!;
    expect(dayText(layout.start)).toBe("7/1");
    expect(laneTitles(layout.rows[0].lanes)).toEqual([["A", "B"], ["C"]]);
  });

  it.each<[string, [string, string][], string[][]]>([
    ["keeps equal starts in their given order", [["7/1", "7/3"], ["7/1", "7/2"]], [["0"], ["1"]]],
    ["puts a bar into the first lane with room", [["7/1", "7/5"], ["7/2", "7/3"], ["7/3", "7/4"], ["7/5", "7/6"]], [["0", "3"], ["1", "2"]]],
    ["lets bars that merely touch share a lane", [["7/1", "7/2"], ["7/2", "7/3"], ["7/3", "7/4"]], [["0", "1", "2"]]],
  ])("%s", (_, spans, expected) => {
    const at = (md: string) => {
      const [m, d] = md.split("/").map(Number);
      return new Date(2026, m - 1, d);
    };
    const bars = spans.map(([start, end], i) => ({ task: task("2026-07-10", { title: String(i) }), start: at(start), end: at(end) }));
    expect(laneTitles(packTimelineLanes(bars))).toEqual(expected);
  });
});

describe("the tasks the timeline lays out", () => {
  const today = () => new Date(2026, 6, 11, 9, 30);

  it("takes every dated task while there are no more than the limit, in store order", () => {
    const tasks = [task("2026-07-20"), task(""), task("2026-07-01"), task("2026-02-30")];
    expect(timelineTasks(tasks, today(), 3)).toEqual({ tasks: [tasks[0], tasks[2]], dated: 2 });
  });

  it("takes the tasks due nearest to today, the earlier of two as near, and counts all dated ones", () => {
    const tasks = [
      task("2021-01-01"),
      task("2026-07-14"),
      task("2026-07-08"),
      task("2031-12-31"),
      task("2026-07-11"),
      task("2026-07-20"),
      task(""),
    ];
    const { tasks: chosen, dated } = timelineTasks(tasks, today(), 3);
    expect(chosen.map((t) => t.dueDate)).toEqual(["2026-07-14", "2026-07-08", "2026-07-11"]);
    expect(dated).toBe(6);
  });

  it("keeps the layout of thousands of tasks over five years to the limit", () => {
    const tasks = Array.from({ length: 5000 }, (_, i) => task(localDateText(new Date(2022, 0, 1 + Math.floor(i / 3)))));
    const { tasks: chosen } = timelineTasks(tasks, today());
    const layout = layoutTimeline(chosen)!;
    expect(layout.rows.flatMap((row) => row.lanes.flat())).toHaveLength(30);
    expect(layout.totalDays).toBeLessThan(60);
  });
});
