import { afterEach, describe, expect, it } from "vitest";
import type { Task } from "./types";
import { getTaskUrgencyColor, getTaskUrgencyLabel, localDueDay } from "./urgency";

const zone = process.env.TZ;
afterEach(() => {
  if (zone === undefined) delete process.env.TZ;
  else process.env.TZ = zone;
});

type Case = [name: string, status: Task["status"], dueDate: string, color: string, label: string];

describe("urgency on the local calendar", () => {
  // Tuesday 10 March 2026, 22:00 in Shanghai (14:00 UTC).
  const now = () => new Date(2026, 2, 10, 22, 0);

  it.each<Case>([
    ["due yesterday, not done", "pending", "2026-03-09", "#d64545", "已逾期"],
    ["due yesterday, done", "done", "2026-03-09", "#6e6d68", "已完成"],
    ["archived", "archived", "2026-03-01", "#6e6d68", "已完成"],
    ["due today", "paused", "2026-03-10", "#d97706", "紧急"],
    ["due the day after tomorrow", "pending", "2026-03-12", "#d97706", "紧急"],
    ["due in three days while doing", "doing", "2026-03-13", "#8ca06f", "进行中"],
    ["due in three days, pending", "pending", "2026-03-13", "#6e6d68", "待办"],
    ["no due date", "pending", "", "#6e6d68", "待办"],
    ["an unreadable due date while doing", "doing", "2026-02-30", "#8ca06f", "进行中"],
    ["a due date that is not a date", "skipped", "soon", "#6e6d68", "待办"],
  ])("%s", (_, status, dueDate, color, label) => {
    process.env.TZ = "Asia/Shanghai";
    expect([getTaskUrgencyColor({ status, dueDate }, now()), getTaskUrgencyLabel({ status, dueDate }, now())]).toEqual([color, label]);
  });

  it("counts days in wall-clock time across the end of daylight saving", () => {
    process.env.TZ = "America/New_York";
    // 47.5 wall-clock hours before 2 November, 48.5 real ones: the clock goes back an hour on 1 November.
    const now = new Date(2026, 9, 31, 0, 30);
    expect(getTaskUrgencyLabel({ status: "pending", dueDate: "2026-11-02" }, now)).toBe("紧急");
    expect(getTaskUrgencyLabel({ status: "pending", dueDate: "2026-11-03" }, now)).toBe("待办");
    expect(localDueDay("2026-11-02")!.getHours()).toBe(0);
  });
});
