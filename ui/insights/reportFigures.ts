// The reads of the report that the database works out: the figures of the
// finished sets and the labels of the weak points' knowledge nodes, so that
// the page never reads years of sets to draw a handful of numbers.
import { exerciseRecordRepository, weakPointRepository, type PointSubject, type SubjectAnswers } from "../exercise";
import { activitySince, periodStart, shownMonthBounds, type RecordFigures } from "./studentReport";

/** The figures of the sets that do not depend on the chosen period, with the labels of the weak points' nodes. */
export interface SetFigures extends Omit<RecordFigures, "answersBySubject"> {
  /** When the sets of the last 30 days were last worked on (ISO texts). */
  activity: string[];
  knowledgeLabels: ReadonlyMap<string, { label: string; subject: string }>;
}

export const NO_SET_FIGURES: SetFigures = { monthlyMs: [], recordCount: 0, pointSubjects: [], activity: [], knowledgeLabels: new Map() };

// The weak points' subjects take a walk through every set's questions, which
// depend on nothing but the sets and the weak points: the walk's answer is
// kept for as long as neither table is written, so that the home card and the
// insights screen, opened one after the other, walk years of sets once.
let kept: { writes: string; subjects: Promise<PointSubject[]> } | null = null;

async function subjectsOfWeakPoints(): Promise<PointSubject[]> {
  const writes = await exerciseRecordRepository.practiceWrites();
  if (writes === null) return exerciseRecordRepository.subjectsOfWeakPoints();
  if (kept?.writes !== writes) {
    const subjects = exerciseRecordRepository.subjectsOfWeakPoints();
    kept = { writes, subjects };
    subjects.catch(() => {
      if (kept?.subjects === subjects) kept = null;
    });
  }
  return kept.subjects;
}

export async function readSetFigures(now: Date): Promise<SetFigures> {
  // The connection answers in arrival order: the read through every set's questions goes last.
  const [monthlyMs, recordCount, activity, labels, pointSubjects] = await Promise.all([
    exerciseRecordRepository.timeSpentBetween(shownMonthBounds(now)),
    exerciseRecordRepository.count(),
    exerciseRecordRepository.activitySince(activitySince(now)),
    weakPointRepository.knowledgeLabels(),
    subjectsOfWeakPoints(),
  ]);
  return { monthlyMs, recordCount, pointSubjects, activity, knowledgeLabels: new Map(labels.map(({ key, label, subject }) => [key, { label, subject }])) };
}

/** Right answers and questions per subject of the sets finished in the last `periodDays`. */
export function readPeriodAnswers(now: Date, periodDays: number): Promise<SubjectAnswers[]> {
  return exerciseRecordRepository.answersBySubject(periodStart(now, periodDays));
}
