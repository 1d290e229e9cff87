import { describe, expect, it } from "vitest";
import type { PointSubject } from "../exercise";
import { buildReport, subjectCounts, summarySelection, type RecordFigures, type ReportInput, type ReportWeakPoint } from "./studentReport";

// 17 December 2026, noon local time.
const NOW = new Date(2026, 11, 17, 12, 0, 0);
const daysAgo = (days: number, minutes = 0) => new Date(NOW.getTime() - days * 86_400_000 - minutes * 60_000).toISOString();

// The figures the database works out of the sets (see recordFigures.test.ts for those reads).
function sets(change: Partial<RecordFigures> = {}): RecordFigures {
  return { answersBySubject: [], monthlyMs: [], recordCount: 0, pointSubjects: [], ...change };
}

const practised = (subject: string, ...points: string[]): PointSubject[] => points.map((point) => ({ point, questionSubject: subject, recordSubject: subject }));

const weak = (key: string, status: string, wrongCount: number, correctStreak = 0): ReportWeakPoint => ({
  knowledgeNodeId: key,
  status,
  wrongCount,
  correctStreak,
  lastPracticed: daysAgo(2),
});

function input(change: Partial<ReportInput> = {}): ReportInput {
  return { tasks: [], records: sets(), weakPoints: [], knowledgeLabels: new Map(), activity: [], masteredAtStreak: 5, ...change };
}

describe("the student's report", () => {
  it("says nothing it has no basis for", () => {
    const report = buildReport(input(), NOW);
    expect(report.isEmpty).toBe(true);
    expect(report.completionRate).toBeNull();
    expect(report.taskTotal).toBe(0);
    expect(report.mastery).toEqual([]);
    expect(report.weakPoints).toEqual([]);
    expect(report.suggestions).toEqual([]);
    expect(report.monthlyHours.every((month) => month.hours === 0)).toBe(true);
  });

  it.each<[string, string[], [number, number, number], number | null]>([
    ["three tasks, one done", ["done", "doing", "pending"], [1, 1, 1], 33],
    ["paused counts as in progress, planning as not started", ["paused", "planning", "done", "done"], [2, 1, 1], 50],
    ["archived and skipped tasks are out of the count", ["archived", "skipped", "done"], [1, 0, 0], 100],
    ["only archived tasks give no rate", ["archived"], [0, 0, 0], null],
  ])("counts task statuses: %s", (_name, statuses, [done, doing, notStarted], rate) => {
    const report = buildReport(input({ tasks: statuses.map((status) => ({ status })) }), NOW);
    expect(report.taskSlices.map((slice) => slice.value)).toEqual([done, doing, notStarted]);
    expect(report.completionRate).toBe(rate);
  });

  it("gives each subject the share of right answers, subjects of the same name after trimming as one", () => {
    const answersBySubject = [
      { subject: "数学", correct: 3, total: 4 },
      { subject: "英语", correct: 5, total: 5 },
      { subject: " 数学 ", correct: 1, total: 4 },
      { subject: "", correct: 1, total: 3 },
      { subject: "\u3000", correct: 0, total: 3 },
    ];
    expect(buildReport(input({ records: sets({ answersBySubject, recordCount: 5 }) }), NOW).mastery).toEqual([
      { subject: "数学", mastery: 50 },
      { subject: "英语", mastery: 100 },
      { subject: "未分科", mastery: 17 },
    ]);
  });

  it("shows the clock's time of the last six months ending with this one, in tenths of hours", () => {
    const monthlyMs = [0, 0, 0, 0, 5_400_000, 180_000];
    const hours = buildReport(input({ records: sets({ monthlyMs, recordCount: 2 }) }), NOW).monthlyHours;
    expect(hours.map((month) => month.month)).toEqual(["7月", "8月", "9月", "10月", "11月", "12月"]);
    expect(hours.map((month) => month.hours)).toEqual([0, 0, 0, 0, 1.5, 0.1]);
  });

  it("lists weak points by how pressing they are, with their subject from the sets that practised them", () => {
    const records = sets({ recordCount: 2, pointSubjects: [...practised("数学", "导数", "极值"), { point: "有机化学", questionSubject: " ", recordSubject: "化学" }] });
    const weakPoints = [weak("极值", "observed", 1), weak("有机化学", "weak", 6, 2), weak("导数", "weak", 12), weak("三角函数", "mastered", 4), weak("node-1", "indirect-weak", 2)];
    const knowledgeLabels = new Map([["node-1", { label: "函数单调性", subject: "数学" }]]);
    const report = buildReport(input({ records, weakPoints, knowledgeLabels }), NOW);
    expect(report.weakPoints.map((p) => [p.text, p.subject, p.significance, p.mastery])).toEqual([
      ["导数", "数学", "critical", 0],
      ["有机化学", "化学", "high", 40],
      ["函数单调性", "数学", "medium", 0],
      ["极值", "数学", "low", 0],
    ]);
    expect(subjectCounts(report.weakPoints)).toEqual([
      { subject: "数学", count: 3 },
      { subject: "化学", count: 1 },
    ]);
  });

  it("words suggestions from the student's own weakest point and tasks", () => {
    const records = sets({ recordCount: 1, pointSubjects: practised("数学", "导数", "极值") });
    const weakPoints = [weak("导数", "weak", 12), weak("极值", "weak", 7, 1)];
    const tasks = [{ status: "done" }, { status: "pending" }, { status: "pending" }];
    const activity = [daysAgo(1), daysAgo(1, 30), daysAgo(5), daysAgo(45)].map(Date.parse);
    const report = buildReport(input({ records, weakPoints, tasks, activity }), NOW);
    expect(report.activeDays).toBe(2);
    const byId = new Map(report.suggestions.map((s) => [s.id, s]));
    expect(byId.get("weakest-point")).toMatchObject({ priority: "critical", title: "优先突破导数" });
    expect(byId.get("weakest-point")!.summary).toContain("已答错 12 次");
    expect(byId.get("weakest-subject")!.title).toBe("加强数学知识体系");
    expect(byId.get("rhythm")!.summary).toContain("近 30 天中有 2 天");
    expect(byId.get("tasks")!.summary).toContain("当前任务完成率 33%，仍有 2 个任务未开始");
    expect(summarySelection(report).suggestions.map((s) => s.id)).toEqual(["weakest-point", "weakest-subject"]);
    expect(summarySelection(report).weakPoints.map((p) => p.text)).toEqual(["导数", "极值"]);
  });
});
