import type { Exercise } from "./types";

/** A finished exercise set as stored in `exercise_records`. */
export interface ExerciseRecord extends Exercise {
  /** Percent of correct answers. */
  score: number;
  correctCount: number;
  totalCount: number;
  completedAt: string | null;
}

/** `createdAt` is when the set was started (now when not given): start and finish give the time spent on it. */
export type NewExerciseRecord = Omit<ExerciseRecord, "id" | "createdAt" | "score" | "correctCount" | "totalCount" | "completedAt"> &
  Partial<Pick<ExerciseRecord, "id" | "createdAt" | "score" | "correctCount" | "totalCount" | "completedAt">>;

/** What a list of records shows of one: everything but its questions. */
export type ExerciseRecordSummary = Omit<ExerciseRecord, "subject" | "topic" | "difficulty" | "questionType" | "questions">;

/** Right answers and questions of finished sets of one stored subject. */
export interface SubjectAnswers {
  subject: string;
  correct: number;
  total: number;
}

/** The subject a knowledge point was practised under: its question's own, when that is text, and its set's. */
export interface PointSubject {
  point: string;
  questionSubject: string | null;
  recordSubject: string;
}
