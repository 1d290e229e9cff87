// The study report of the insights page and the home summary card, worked out
// from the student's own tasks, finished exercise sets, weak points and
// activity. Nothing here is invented: a figure without a basis is left out.
import type { PointSubject, SubjectAnswers } from "../exercise";
import type { Significance, SuggestionPriority } from "./insightData";

export interface ReportTask {
  status: string;
}

/**
 * What the report takes of the finished sets, worked out by the database
 * (ExerciseRecordRepository): never the sets themselves, which grow with
 * years of use.
 */
export interface RecordFigures {
  /** Right answers and questions of the period's finished sets per stored subject, the newest subject first. */
  answersBySubject: readonly SubjectAnswers[];
  /** The clock's milliseconds of the sets finished in each month of `shownMonthBounds`, oldest first. */
  monthlyMs: readonly number[];
  /** How many sets are stored. */
  recordCount: number;
  /** The subjects the weak points' knowledge points were first practised under. */
  pointSubjects: readonly PointSubject[];
}

export interface ReportWeakPoint {
  knowledgeNodeId: string;
  status: string;
  wrongCount: number;
  correctStreak: number;
  lastPracticed: string;
}

export interface ReportInput {
  tasks: readonly ReportTask[];
  records: RecordFigures;
  weakPoints: readonly ReportWeakPoint[];
  /** Labels and subjects of knowledge points, by id, for weak points keyed by a node. */
  knowledgeLabels: ReadonlyMap<string, { label: string; subject: string }>;
  /** Instants (ms) at which the student did something: chats, notes, tasks, sets (those of `activitySince` at least). */
  activity: readonly number[];
  /** Right answers in a row that master a point (the student's M). */
  masteredAtStreak: number;
}

export interface MasteryEntry {
  subject: string;
  mastery: number;
}

export interface TaskSlice {
  name: "已完成" | "进行中" | "未开始";
  value: number;
  color: string;
}

export interface MonthHours {
  month: string;
  hours: number;
}

export interface WeakPointEntry {
  text: string;
  subject: string;
  /** Progress towards mastered: right answers in a row against the student's M, in percent. */
  mastery: number;
  correctStreak: number;
  significance: Significance;
  wrongCount: number;
  lastPracticed: string;
  affected: string;
  fix: string;
}

export interface Suggestion {
  id: string;
  priority: SuggestionPriority;
  title: string;
  summary: string;
  action: string;
  /** Where the action button leads: a route, or "#hours" for the page's study-time chart. */
  route: string;
}

export interface StudentReport {
  mastery: MasteryEntry[];
  taskSlices: TaskSlice[];
  taskTotal: number;
  /** Percent of the counted tasks that are done; null without tasks. */
  completionRate: number | null;
  notStarted: number;
  monthlyHours: MonthHours[];
  weakPoints: WeakPointEntry[];
  suggestions: Suggestion[];
  /** Days of the last 30 on which the student did anything. */
  activeDays: number;
  isEmpty: boolean;
}

const DAY_MS = 24 * 60 * 60 * 1000;
const MONTHS_SHOWN = 6;
const ACTIVE_DAYS_SPAN = 30;
const UNKNOWN_SUBJECT = "未分科";

const DONE = new Set(["done"]);
const DOING = new Set(["doing", "paused"]);
const NOT_STARTED = new Set(["planning", "pending"]);

const percent = (part: number, whole: number) => (whole > 0 ? Math.round((part / whole) * 100) : 0);

function taskFigures(tasks: readonly ReportTask[]) {
  const count = (statuses: Set<string>) => tasks.filter((task) => statuses.has(task.status)).length;
  const done = count(DONE);
  const doing = count(DOING);
  const notStarted = count(NOT_STARTED);
  const total = done + doing + notStarted;
  const taskSlices: TaskSlice[] = [
    { name: "已完成", value: done, color: "var(--chart-1)" },
    { name: "进行中", value: doing, color: "var(--chart-2)" },
    { name: "未开始", value: notStarted, color: "var(--chart-4)" },
  ];
  return { taskSlices, taskTotal: total, completionRate: total > 0 ? percent(done, total) : null, notStarted };
}

const subjectName = (subject: string) => subject.trim() || UNKNOWN_SUBJECT;

/** The instant from which the sets of a period of `days` count for the subject mastery. */
export function periodStart(now: Date, days: number): Date {
  return new Date(now.getTime() - days * DAY_MS);
}

/** The instant from which the activity counts: the last 30 days. */
export function activitySince(now: Date): Date {
  return new Date(now.getTime() - ACTIVE_DAYS_SPAN * DAY_MS);
}

/** The local first days of the months the study time shows, ending with this one, and of the next month. */
export function shownMonthBounds(now: Date): Date[] {
  return Array.from({ length: MONTHS_SHOWN + 1 }, (_, index) => new Date(now.getFullYear(), now.getMonth() - (MONTHS_SHOWN - 1 - index), 1));
}

function masteryBySubject(answers: readonly SubjectAnswers[]): MasteryEntry[] {
  const sums = new Map<string, { correct: number; total: number }>();
  for (const { subject, correct, total } of answers) {
    const key = subjectName(subject);
    const sum = sums.get(key) ?? { correct: 0, total: 0 };
    sum.correct += correct;
    sum.total += total;
    sums.set(key, sum);
  }
  return [...sums].map(([subject, sum]) => ({ subject, mastery: percent(sum.correct, sum.total) }));
}

function monthlyHours(monthlyMs: readonly number[], now: Date): MonthHours[] {
  return shownMonthBounds(now)
    .slice(0, MONTHS_SHOWN)
    .map((first, index) => ({ month: `${first.getMonth() + 1}月`, hours: Math.round(((monthlyMs[index] ?? 0) / 3_600_000) * 10) / 10 }));
}

function significanceOf(point: ReportWeakPoint): Significance {
  if (point.status === "weak") return point.correctStreak === 0 ? "critical" : "high";
  if (point.status === "indirect-weak") return "medium";
  return "low";
}

const SIGNIFICANCE_ORDER: Record<Significance, number> = { critical: 0, high: 1, medium: 2, low: 3 };

/** The subject each knowledge point was practised under: its question's own when not blank, else its set's. */
function subjectsOfPoints(pointSubjects: readonly PointSubject[]): Map<string, string> {
  return new Map(pointSubjects.map(({ point, questionSubject, recordSubject }) => [point, subjectName(questionSubject?.trim() ? questionSubject : recordSubject)]));
}

const byText = new Intl.Collator("zh-CN").compare;

function weakPointEntries(input: ReportInput): WeakPointEntry[] {
  const subjects = subjectsOfPoints(input.records.pointSubjects);
  const m = Math.max(1, input.masteredAtStreak);
  return input.weakPoints
    .filter((point) => point.wrongCount > 0 && point.status !== "mastered")
    .map((point) => {
      const node = input.knowledgeLabels.get(point.knowledgeNodeId);
      const text = node?.label ?? point.knowledgeNodeId;
      const subject = node ? subjectName(node.subject) : (subjects.get(point.knowledgeNodeId) ?? UNKNOWN_SUBJECT);
      const day = point.lastPracticed.slice(0, 10);
      return {
        text,
        subject,
        mastery: percent(Math.min(point.correctStreak, m), m),
        correctStreak: point.correctStreak,
        significance: significanceOf(point),
        wrongCount: point.wrongCount,
        lastPracticed: point.lastPracticed,
        affected: `${subject} / 答错 ${point.wrongCount} 次，最近练习 ${day}`,
        fix: `针对「${text}」做专项练习，再连续答对 ${m - Math.min(point.correctStreak, m)} 题即可标记为已掌握`,
      };
    })
    .sort(
      (a, b) =>
        SIGNIFICANCE_ORDER[a.significance] - SIGNIFICANCE_ORDER[b.significance] ||
        b.wrongCount - a.wrongCount ||
        byText(a.text, b.text),
    );
}

function activeDays(activity: readonly number[], now: Date): number {
  const since = activitySince(now).getTime();
  const days = new Set<string>();
  for (const instant of activity) {
    if (instant >= since && instant <= now.getTime()) days.add(new Date(instant).toDateString());
  }
  return days.size;
}

function suggestionsFor(report: Omit<StudentReport, "suggestions" | "isEmpty">, masteredAtStreak: number): Suggestion[] {
  const suggestions: Suggestion[] = [];
  const [weakest] = report.weakPoints;
  if (weakest && (weakest.significance === "critical" || weakest.significance === "high")) {
    suggestions.push({
      id: "weakest-point",
      priority: weakest.significance === "critical" ? "critical" : "high",
      title: `优先突破${weakest.text}`,
      summary: `该知识点已答错 ${weakest.wrongCount} 次，当前连续答对 ${weakest.correctStreak} 题（掌握需连续答对 ${masteredAtStreak} 题）。建议集中训练这一知识点，每日保持专项题量。`,
      action: "开始专项练习",
      route: "/exercise",
    });
  }
  const bySubject = new Map<string, WeakPointEntry[]>();
  for (const point of report.weakPoints) {
    if (point.significance === "low") continue;
    bySubject.set(point.subject, [...(bySubject.get(point.subject) ?? []), point]);
  }
  const [subject, points] = [...bySubject].sort((a, b) => b[1].length - a[1].length)[0] ?? [];
  if (subject && points && points.length >= 2) {
    suggestions.push({
      id: "weakest-subject",
      priority: "high",
      title: `加强${subject}知识体系`,
      summary: `${points.slice(0, 3).map((p) => p.text).join("、")}等 ${points.length} 个知识点均处于薄弱区间，是${subject}的主要失分点。建议梳理这些知识点之间的联系，结合练习巩固。`,
      action: "查看知识图谱",
      route: "/knowledge",
    });
  }
  if (report.activeDays > 0 && report.activeDays < 20) {
    suggestions.push({
      id: "rhythm",
      priority: "medium",
      title: "保持每日学习节奏",
      summary: `近 30 天中有 ${report.activeDays} 天有学习记录（练习、对话、笔记或任务）。建议每天固定时间学习，避免大幅波动。`,
      action: "查看时长分析",
      route: "#hours",
    });
  }
  if (report.completionRate !== null && report.taskTotal > 0 && report.completionRate < 100) {
    suggestions.push({
      id: "tasks",
      priority: "medium",
      title: "复习错题查漏补缺",
      summary: `当前任务完成率 ${report.completionRate}%，仍有 ${report.notStarted} 个任务未开始。建议优先清理进行中任务，并定期回顾错题巩固薄弱知识点。`,
      action: "打开练习",
      route: "/exercise",
    });
  }
  return suggestions;
}

export function buildReport(input: ReportInput, now: Date): StudentReport {
  const tasks = taskFigures(input.tasks);
  const base = {
    mastery: masteryBySubject(input.records.answersBySubject),
    ...tasks,
    monthlyHours: monthlyHours(input.records.monthlyMs, now),
    weakPoints: weakPointEntries(input),
    activeDays: activeDays(input.activity, now),
  };
  return {
    ...base,
    suggestions: suggestionsFor(base, Math.max(1, input.masteredAtStreak)),
    isEmpty: tasks.taskTotal === 0 && input.records.recordCount === 0 && base.weakPoints.length === 0,
  };
}

/** Weak points per subject, in the order subjects first appear in the list. */
export function subjectCounts(points: readonly WeakPointEntry[]): { subject: string; count: number }[] {
  const counts = new Map<string, number>();
  for (const point of points) counts.set(point.subject, (counts.get(point.subject) ?? 0) + 1);
  return [...counts].map(([subject, count]) => ({ subject, count }));
}

const isPressing = (value: string) => value === "critical" || value === "high";

/** What the summary card lists: the first three pressing weak points and the first two pressing suggestions. */
export function summarySelection(report: StudentReport) {
  return {
    weakPoints: report.weakPoints.filter((p) => isPressing(p.significance)).slice(0, 3),
    suggestions: report.suggestions.filter((s) => isPressing(s.priority)).slice(0, 2),
  };
}
