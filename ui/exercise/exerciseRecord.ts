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
