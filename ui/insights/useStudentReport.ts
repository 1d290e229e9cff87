// The student's report for the insights page and the summary card: the
// stores' tasks, weak points and activity, and the finished sets read once
// when the report is first shown.
import { useEffect, useMemo, useState } from "react";
import { useStore } from "zustand";
import { sessionStore } from "../chat";
import { exerciseService, weakPointStore, type ExerciseRecord } from "../exercise";
import { knowledgeStore } from "../knowledge";
import { noteStore } from "../notes";
import { settingsStore } from "../settings";
import { DEMO_TASKS, taskStore } from "../tasks";
import { buildReport, type StudentReport } from "./studentReport";

const DEMO_IDS = new Set(DEMO_TASKS.map((task) => task.id));

/** The finished sets, or an error text when they could not be read. */
type RecordsRead = { records: ExerciseRecord[]; failed: boolean; loaded: boolean };

function useRecords(): RecordsRead {
  const [read, setRead] = useState<RecordsRead>({ records: [], failed: false, loaded: false });
  useEffect(() => {
    let live = true;
    exerciseService.listRecords().then(
      (records) => live && setRead({ records, failed: false, loaded: true }),
      (error: unknown) => {
        console.warn("[insights] Failed to read the exercise records:", error);
        if (live) setRead({ records: [], failed: true, loaded: true });
      },
    );
    return () => {
      live = false;
    };
  }, []);
  return read;
}

const instant = (value: string | number) => (typeof value === "number" ? value : Date.parse(value));

export interface ReportRead {
  report: StudentReport;
  /** The exercise records are still being read. */
  loading: boolean;
  /** The exercise records could not be read: the figures built on them are missing. */
  recordsFailed: boolean;
}

export function useStudentReport(periodDays: number): ReportRead {
  const tasks = useStore(taskStore, (s) => s.tasks);
  const weakPoints = useStore(weakPointStore, (s) => s.weakPoints);
  const nodes = useStore(knowledgeStore, (s) => s.nodes);
  const knowledgeLoaded = useStore(knowledgeStore, (s) => s.loaded);
  const sessions = useStore(sessionStore, (s) => s.sessions);
  const notes = useStore(noteStore, (s) => s.notes);
  const masteredAtStreak = useStore(settingsStore, (s) => s.weakPointM);
  const { records, failed, loaded } = useRecords();

  useEffect(() => {
    if (!knowledgeLoaded) void knowledgeStore.getState().load();
  }, [knowledgeLoaded]);

  const report = useMemo(() => {
    const own = tasks.filter((task) => !DEMO_IDS.has(task.id));
    const activity = [
      ...own.map((task) => instant(task.updatedAt)),
      ...sessions.map((session) => instant(session.updatedAt)),
      ...notes.map((note) => instant(note.updatedAt)),
      ...records.map((record) => instant(record.completedAt ?? record.createdAt)),
    ].filter(Number.isFinite);
    return buildReport(
      {
        tasks: own,
        records,
        weakPoints,
        knowledgeLabels: new Map(nodes.map((node) => [node.id, { label: node.label, subject: node.subject }])),
        activity,
        masteredAtStreak,
        periodDays,
      },
      new Date(),
    );
  }, [tasks, weakPoints, nodes, sessions, notes, records, masteredAtStreak, periodDays]);

  return { report, loading: !loaded, recordsFailed: failed };
}
