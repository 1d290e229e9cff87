// The report's figures of the finished sets as the database works them out,
// held to the figures the page worked out from the records read whole, and to
// the numbers a student would count by hand, on a real database file.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Database, SqlValue } from "../data";
import { insertRow, openPageDatabase, type PageDatabase } from "../data/testing/databases";
import { exerciseRecordRepository, type ExerciseRecord } from "../exercise";
import { emptyExercises } from "../exercise/testing/exerciseDatabase";
import { readPeriodAnswers, readSetFigures } from "./reportFigures";
import { activitySince, buildReport, periodStart, type ReportWeakPoint, type StudentReport } from "./studentReport";
import { activityInPage, masteryInPage, monthlyHoursInPage, pointSubjectsInPage } from "./testing/figuresInPage";

let page: PageDatabase;
let db: Database;
const savedZone = process.env.TZ;

beforeAll(async () => {
  page = await openPageDatabase();
  db = page.db;
});
afterAll(() => page.stop());
beforeEach(async () => {
  // Eight hours east of UTC, so that a local day or month begins on the
  // previous UTC day.
  process.env.TZ = "Asia/Shanghai";
  await emptyExercises(db, { loaded: true });
  await db.execute("DELETE FROM knowledge_nodes");
});
afterEach(() => {
  if (savedZone === undefined) delete process.env.TZ;
  else process.env.TZ = savedZone;
});

const MINUTE = 60_000;
const DAY = 86_400_000;
// 17 December 2026, noon in Shanghai.
const NOW = Date.parse("2026-12-17T04:00:00.000Z");
const iso = (ms: number) => new Date(ms).toISOString();

interface SetRow {
  id: string;
  subject: SqlValue;
  correct: number;
  total: number;
  /** The finish, or null for a set never finished. */
  finished: number | null;
  /** Minutes on the clock before the finish (or the start of an unfinished set). */
  minutes: number;
  questions?: string;
}

const points = (...list: { knowledgePoint: string; subject?: unknown }[]) => JSON.stringify(list.map((q, i) => ({ id: String(i), type: "single", ...q })));

// Sets around the edges that matter: the week's first instant and the one
// before it, a local month that begins on the UTC day before, the first local
// instant of the six months shown and the last one before them, more right
// answers than questions, a set without questions, an unfinished set, a
// blank subject, a subject written with blanks, unreadable questions.
const SETS: SetRow[] = [
  { id: "a", subject: "数学", correct: 3, total: 4, finished: NOW - DAY, minutes: 90, questions: points({ knowledgePoint: "导数", subject: "数学" }, { knowledgePoint: "极值", subject: 5 }, { knowledgePoint: "极值", subject: "几何" }) },
  { id: "b", subject: " 数学", correct: 1, total: 4, finished: NOW - 3 * DAY, minutes: 30 },
  { id: "c", subject: "英语", correct: 7, total: 5, finished: NOW - 2 * DAY, minutes: 0, questions: points({ knowledgePoint: "语法", subject: "英语" }) },
  { id: "d", subject: "物理", correct: 0, total: 5, finished: NOW - 20 * DAY, minutes: 10 },
  { id: "e", subject: "", correct: 2, total: 3, finished: NOW - 7 * DAY, minutes: 1 },
  { id: "f", subject: "化学", correct: 1, total: 1, finished: NOW - 7 * DAY - 1, minutes: 1 },
  { id: "g", subject: "生物", correct: 0, total: 0, finished: NOW - DAY, minutes: 5 },
  { id: "h", subject: "数学", correct: 0, total: 5, finished: null, minutes: 0 },
  { id: "i", subject: "化学", correct: 1, total: 2, finished: Date.parse("2026-11-30T16:30:00.000Z"), minutes: 90 },
  { id: "j", subject: "化学", correct: 1, total: 2, finished: Date.parse("2026-11-30T15:59:59.999Z"), minutes: 30 },
  { id: "k", subject: "数学", correct: 1, total: 1, finished: Date.parse("2026-06-30T15:59:00.000Z"), minutes: 60 },
  { id: "l", subject: "数学", correct: 1, total: 1, finished: Date.parse("2026-06-30T16:00:00.000Z"), minutes: 3 },
  { id: "m", subject: "高数", correct: 0, total: 2, finished: Date.parse("2026-12-17T02:00:00.000Z"), minutes: 60, questions: points({ knowledgePoint: "导数", subject: "  " }) },
  { id: "n", subject: "数学", correct: 0, total: 0, finished: NOW - DAY, minutes: 0, questions: "not json" },
  { id: "p", subject: "英语", correct: 0, total: 0, finished: Date.parse("2026-12-16T15:59:00.000Z"), minutes: 0 },
];

async function addSets(rows: readonly SetRow[]) {
  for (const set of rows) {
    const end = set.finished ?? Date.parse("2026-12-16T16:01:00.000Z");
    await insertRow(db, "exercise_records", {
      id: set.id,
      title: `练习 ${set.id}`,
      subject: set.subject,
      question_type: "single",
      questions: set.questions ?? "[]",
      score: 0,
      correct_count: set.correct,
      total_count: set.total,
      created_at: iso(end - set.minutes * MINUTE),
      completed_at: set.finished === null ? null : iso(set.finished),
    });
  }
}

async function addWeakPoint(key: string, status: string, wrongCount: number, correctStreak = 0) {
  await insertRow(db, "weak_points", { id: `w-${key}`, knowledge_node_id: key, status, wrong_count: wrongCount, correct_streak: correctStreak, last_practiced: iso(NOW - DAY), created_at: iso(NOW - 9 * DAY) });
}

const WEAK_POINTS: ReportWeakPoint[] = [
  { knowledgeNodeId: "导数", status: "weak", wrongCount: 12, correctStreak: 0, lastPracticed: iso(NOW - DAY) },
  { knowledgeNodeId: "极值", status: "weak", wrongCount: 7, correctStreak: 1, lastPracticed: iso(NOW - DAY) },
  { knowledgeNodeId: "语法", status: "observed", wrongCount: 2, correctStreak: 0, lastPracticed: iso(NOW - DAY) },
  { knowledgeNodeId: "node-1", status: "indirect-weak", wrongCount: 2, correctStreak: 0, lastPracticed: iso(NOW - DAY) },
  // Its knowledge node was deleted and no set practised it.
  { knowledgeNodeId: "node-gone", status: "weak", wrongCount: 5, correctStreak: 0, lastPracticed: iso(NOW - DAY) },
  { knowledgeNodeId: "三角函数", status: "mastered", wrongCount: 4, correctStreak: 5, lastPracticed: iso(NOW - DAY) },
];

async function addStudent() {
  await addSets(SETS);
  for (const point of WEAK_POINTS) await addWeakPoint(point.knowledgeNodeId, point.status, point.wrongCount, point.correctStreak);
  await insertRow(db, "knowledge_nodes", { id: "node-1", label: "函数单调性", subject: "数学" });
  await insertRow(db, "knowledge_nodes", { id: "node-other", label: "无关", subject: "物理" });
}

/** The report as the page builds it from the database's figures, at `now`, for a period of `days`. */
async function reportFromDatabase(now: Date, days: number, weakPoints: readonly ReportWeakPoint[] = WEAK_POINTS): Promise<StudentReport> {
  const [sets, answers] = await Promise.all([readSetFigures(now), readPeriodAnswers(now, days)]);
  return buildReport(
    {
      tasks: [],
      records: { answersBySubject: answers, monthlyMs: sets.monthlyMs, recordCount: sets.recordCount, pointSubjects: sets.pointSubjects },
      weakPoints,
      knowledgeLabels: sets.knowledgeLabels,
      activity: sets.activity.map(Date.parse),
      masteredAtStreak: 5,
    },
    now,
  );
}

/** What the page worked out of the same records read whole. */
function figuresInPage(records: readonly ExerciseRecord[], now: Date, days: number) {
  const since = activitySince(now).getTime();
  const activity = activityInPage(records).filter((moment) => moment >= since && moment <= now.getTime());
  return {
    mastery: masteryInPage(records, periodStart(now, days)),
    monthlyHours: monthlyHoursInPage(records, now),
    activeDays: new Set(activity.map((moment) => new Date(moment).toDateString())).size,
    pointSubjects: pointSubjectsInPage(records),
  };
}

describe("the figures of the finished sets", () => {
  it("are the page's own figures and the hand-counted ones, at the local edges of days, weeks and months", async () => {
    await addStudent();
    const records = await exerciseRecordRepository.findAll();
    const now = new Date(NOW);
    for (const [days, mastery] of [
      [7, [["高数", 0], ["数学", 50], ["英语", 100], ["未分科", 67]]],
      [30, [["高数", 0], ["数学", 50], ["英语", 100], ["未分科", 67], ["化学", 60], ["物理", 0]]],
    ] as const) {
      const report = await reportFromDatabase(now, days);
      const inPage = figuresInPage(records, now, days);
      expect(report.mastery).toEqual(inPage.mastery);
      expect(report.mastery.map((entry) => [entry.subject, entry.mastery])).toEqual(mastery);
    }
    const report = await reportFromDatabase(now, 7);
    const inPage = figuresInPage(records, now, 7);
    expect(report.monthlyHours).toEqual(inPage.monthlyHours);
    // July holds the 3 minutes that began at its first local instant (0.05 h
    // reads 0.1), November the 40 minutes up to its last millisecond, December
    // the 277 minutes from its first local hour on.
    expect(report.monthlyHours.map((m) => [m.month, m.hours])).toEqual([
      ["7月", 0.1],
      ["8月", 0],
      ["9月", 0],
      ["10月", 0],
      ["11月", 0.7],
      ["12月", 4.6],
    ]);
    // The sets of the last 30 days fell on eight local days (seven UTC days).
    expect(report.activeDays).toBe(inPage.activeDays);
    expect(report.activeDays).toBe(8);
    expect(report.isEmpty).toBe(false);
    expect(report.weakPoints.map((p) => [p.text, p.subject])).toEqual([
      ["导数", inPage.pointSubjects.get("导数")],
      ["node-gone", "未分科"],
      ["极值", inPage.pointSubjects.get("极值")],
      ["函数单调性", "数学"],
      ["语法", inPage.pointSubjects.get("语法")],
    ]);
    // The newest set that practised 导数 gave it no subject of its own: its set's counts.
    expect(report.weakPoints.map((p) => p.subject)).toEqual(["高数", "未分科", "数学", "数学", "英语"]);
  });

  it("leave a period without finished sets and an empty database empty", async () => {
    const later = new Date(NOW + 365 * DAY);
    const nothing = await reportFromDatabase(later, 7, []);
    expect(nothing.isEmpty).toBe(true);
    expect(nothing.mastery).toEqual([]);
    expect(nothing.monthlyHours.every((m) => m.hours === 0)).toBe(true);
    expect(nothing.activeDays).toBe(0);

    await addStudent();
    const records = await exerciseRecordRepository.findAll();
    const report = await reportFromDatabase(later, 7);
    const inPage = figuresInPage(records, later, 7);
    expect(report.mastery).toEqual(inPage.mastery);
    expect(report.mastery).toEqual([]);
    expect(report.monthlyHours).toEqual(inPage.monthlyHours);
    expect(report.monthlyHours.every((m) => m.hours === 0)).toBe(true);
    expect(report.activeDays).toBe(0);
    expect(report.isEmpty).toBe(false);
  });

  it("read past questions that are not objects, and sets whose cells are not what they should be", async () => {
    await addSets([
      { id: "odd", subject: null, correct: 1, total: 2, finished: NOW - DAY, minutes: 20, questions: '[null, 3, "导数", [1], {"knowledgePoint": "极值"}]' },
      // Knowledge points below a question's own members, or not text, are no question's.
      { id: "nested", subject: "物理", correct: 0, total: 1, finished: NOW - DAY, minutes: 5, questions: '[{"hint": {"knowledgePoint": "导数"}}, [{"knowledgePoint": "导数"}], {"knowledgePoint": {"name": "导数"}}, {"parts": [{"knowledgePoint": "导数"}]}]' },
      { id: "object", subject: "数学", correct: 1, total: 1, finished: NOW - DAY, minutes: 10, questions: '{"knowledgePoint": "导数"}' },
    ]);
    await db.execute("UPDATE exercise_records SET total_count = 'many' WHERE id = 'object'");
    await addWeakPoint("极值", "weak", 6);
    await addWeakPoint("导数", "weak", 6);
    const now = new Date(NOW);
    const sets = await readSetFigures(now);
    expect(sets.pointSubjects).toEqual([{ point: "极值", questionSubject: null, recordSubject: "" }]);
    expect(sets.recordCount).toBe(3);
    expect(sets.monthlyMs.at(-1)).toBe(35 * MINUTE);
    // A missing subject reads as none; a count that is not a number as 0.
    expect(await readPeriodAnswers(now, 7)).toEqual([
      { subject: "物理", correct: 0, total: 1 },
      { subject: "", correct: 1, total: 2 },
    ]);
  });
});

describe("the weak points' subjects read again", () => {
  const subjects = async () => (await readSetFigures(new Date(NOW))).pointSubjects.map((p) => [p.point, p.questionSubject, p.recordSubject]);

  it("follow every write to the sets and the weak points, and read without the write counts too", async () => {
    await addSets([{ id: "old", subject: "数学", correct: 1, total: 1, finished: NOW - 3 * DAY, minutes: 5, questions: points({ knowledgePoint: "导数", subject: "数学" }) }]);
    await addWeakPoint("导数", "weak", 3);
    expect(await subjects()).toEqual([["导数", "数学", "数学"]]);
    expect(await subjects()).toEqual([["导数", "数学", "数学"]]);

    const steps: [string, () => Promise<unknown>, unknown[]][] = [
      ["a newer set", () => addSets([{ id: "new", subject: "高数", correct: 0, total: 1, finished: NOW - DAY, minutes: 5, questions: points({ knowledgePoint: "导数" }, { knowledgePoint: "极值", subject: "几何" }) }]), [["导数", null, "高数"]]],
      ["a new weak point", () => addWeakPoint("极值", "weak", 3), [["导数", null, "高数"], ["极值", "几何", "高数"]]],
      ["a set's questions changed", () => db.execute("UPDATE exercise_records SET questions = $1 WHERE id = 'new'", [points({ knowledgePoint: "极值", subject: "代数" })]), [["导数", "数学", "数学"], ["极值", "代数", "高数"]]],
      ["a weak point removed", () => db.execute("DELETE FROM weak_points WHERE knowledge_node_id = '导数'"), [["极值", "代数", "高数"]]],
      ["a set removed", () => db.execute("DELETE FROM exercise_records WHERE id = 'new'"), []],
      ["no write counts", () => db.execute("DELETE FROM sync_marks WHERE tbl = 'exercise_records'"), []],
      ["a set while uncounted", () => db.execute("UPDATE exercise_records SET questions = $1 WHERE id = 'old'", [points({ knowledgePoint: "极值", subject: "物理" })]), [["极值", "物理", "数学"]]],
    ];
    for (const [write, step, expected] of steps) {
      await step();
      expect([write, (await subjects()).sort()]).toEqual([write, expected]);
    }
    await db.execute("INSERT INTO sync_marks (tbl) VALUES ('exercise_records')");
  });
});
