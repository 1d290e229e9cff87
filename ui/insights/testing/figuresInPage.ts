// The report's figures of the finished sets worked out in the page from the
// records read whole, as the report did before the database worked them out:
// the reference the database's figures are held to in the tests.
import type { ExerciseRecord } from "../../exercise";
import type { MasteryEntry, MonthHours } from "../studentReport";

const subjectName = (subject: string) => subject.trim() || "未分科";
const percent = (part: number, whole: number) => (whole > 0 ? Math.round((part / whole) * 100) : 0);
const parsedTime = (text: string | null) => (text ? Date.parse(text) : Number.NaN);

/** Records as the repository's findAll reads them: newest first. */
type Records = readonly ExerciseRecord[];

export function masteryInPage(records: Records, since: Date): MasteryEntry[] {
  const sums = new Map<string, { correct: number; total: number }>();
  for (const record of records) {
    const finished = parsedTime(record.completedAt);
    if (!(finished >= since.getTime()) || record.totalCount <= 0) continue;
    const key = subjectName(record.subject);
    const sum = sums.get(key) ?? { correct: 0, total: 0 };
    sum.correct += Math.min(record.correctCount, record.totalCount);
    sum.total += record.totalCount;
    sums.set(key, sum);
  }
  return [...sums].map(([subject, sum]) => ({ subject, mastery: percent(sum.correct, sum.total) }));
}

export function monthlyHoursInPage(records: Records, now: Date): MonthHours[] {
  const months = Array.from({ length: 6 }, (_, index) => {
    const first = new Date(now.getFullYear(), now.getMonth() - (5 - index), 1);
    return { year: first.getFullYear(), month: first.getMonth(), ms: 0 };
  });
  for (const record of records) {
    const start = parsedTime(record.createdAt);
    const end = parsedTime(record.completedAt);
    const spent = end - start;
    if (!(spent > 0)) continue;
    const finished = new Date(end);
    const slot = months.find((m) => m.year === finished.getFullYear() && m.month === finished.getMonth());
    if (slot) slot.ms += spent;
  }
  return months.map((m) => ({ month: `${m.month + 1}月`, hours: Math.round((m.ms / 3_600_000) * 10) / 10 }));
}

export function pointSubjectsInPage(records: Records): Map<string, string> {
  const subjects = new Map<string, string>();
  for (const record of records) {
    for (const question of record.questions as readonly { knowledgePoint?: unknown; subject?: unknown }[]) {
      if (typeof question.knowledgePoint !== "string" || subjects.has(question.knowledgePoint)) continue;
      const subject = typeof question.subject === "string" && question.subject.trim() ? question.subject : record.subject;
      subjects.set(question.knowledgePoint, subjectName(subject));
    }
  }
  return subjects;
}

/** The instants the sets count as activity: their finish, or their start when unfinished. */
export function activityInPage(records: Records): number[] {
  return records.map((record) => Date.parse(record.completedAt ?? record.createdAt)).filter(Number.isFinite);
}
