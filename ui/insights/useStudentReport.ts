// The student's report for the insights page and the summary card: the
// stores' tasks, weak points and activity, and the figures of the finished
// sets, which the database works out when the report is first shown (and the
// subject mastery again for each period chosen).
import { useEffect, useMemo, useState } from "react";
import { useStore } from "zustand";
import { sessionStore } from "../chat";
import { weakPointStore, type SubjectAnswers } from "../exercise";
import { noteStore } from "../notes";
import { settingsStore } from "../settings";
import { DEMO_TASKS, taskStore } from "../tasks";
import { NO_SET_FIGURES, readPeriodAnswers, readSetFigures } from "./reportFigures";
import { buildReport, type StudentReport } from "./studentReport";

const DEMO_IDS = new Set(DEMO_TASKS.map((task) => task.id));
const NO_ANSWERS: readonly SubjectAnswers[] = [];

// What the hook answers while the figures are read, when the screens show
// only that they are loading: years of tasks, chats and notes are gone
// through once, when every figure is in.
const NO_REPORT = buildReport(
  { tasks: [], records: { answersBySubject: [], monthlyMs: [], recordCount: 0, pointSubjects: [] }, weakPoints: [], knowledgeLabels: new Map(), activity: [], masteredAtStreak: 1 },
  new Date(),
);

/** A read of the database for the report: its value once there, and whether it failed. */
interface Read<T> {
  value: T;
  failed: boolean;
  loaded: boolean;
}

function useRead<T>(read: () => Promise<T>, empty: T, what: string): Read<T> {
  const [state, setState] = useState<Read<T>>({ value: empty, failed: false, loaded: false });
  useEffect(() => {
    let live = true;
    read().then(
      (value) => live && setState({ value, failed: false, loaded: true }),
      (error: unknown) => {
        console.warn(`[insights] Failed to read ${what}:`, error);
        if (live) setState({ value: empty, failed: true, loaded: true });
      },
    );
    return () => {
      live = false;
    };
  }, [read, empty, what]);
  return state;
}

const instant = (value: string | number) => (typeof value === "number" ? value : Date.parse(value));

export interface ReportRead {
  report: StudentReport;
  /** The figures of the exercise records are still being read. */
  loading: boolean;
  /** The exercise records could not be read: the figures built on them are missing. */
  recordsFailed: boolean;
}

export function useStudentReport(periodDays: number): ReportRead {
  const tasks = useStore(taskStore, (s) => s.tasks);
  const weakPoints = useStore(weakPointStore, (s) => s.weakPoints);
  const sessions = useStore(sessionStore, (s) => s.sessions);
  const notes = useStore(noteStore, (s) => s.notes);
  const masteredAtStreak = useStore(settingsStore, (s) => s.weakPointM);
  const readSets = useMemo(() => () => readSetFigures(new Date()), []);
  const sets = useRead(readSets, NO_SET_FIGURES, "the exercise records");
  const readAnswers = useMemo(() => () => readPeriodAnswers(new Date(), periodDays), [periodDays]);
  const answers = useRead(readAnswers, NO_ANSWERS, "the answers of the period");

  const loading = !sets.loaded || !answers.loaded;

  const report = useMemo(() => {
    if (loading) return NO_REPORT;
    const own = tasks.filter((task) => !DEMO_IDS.has(task.id));
    const activity = [
      ...own.map((task) => instant(task.updatedAt)),
      ...sessions.map((session) => instant(session.updatedAt)),
      ...notes.map((note) => instant(note.updatedAt)),
      ...sets.value.activity.map(instant),
    ].filter(Number.isFinite);
    return buildReport(
      {
        tasks: own,
        records: { answersBySubject: answers.value, monthlyMs: sets.value.monthlyMs, recordCount: sets.value.recordCount, pointSubjects: sets.value.pointSubjects },
        weakPoints,
        knowledgeLabels: sets.value.knowledgeLabels,
        activity,
        masteredAtStreak,
      },
      new Date(),
    );
  }, [loading, tasks, weakPoints, sessions, notes, sets.value, answers.value, masteredAtStreak]);

  return { report, loading, recordsFailed: sets.failed || answers.failed };
}
