import type { Exercise } from "./types";

/** A finished exercise set as stored in `exercise_records`. */
export interface ExerciseRecord extends Exercise {
  /** Percent of correct answers. */
  score: number;
  correctCount: number;
  totalCount: number;
  completedAt: string | null;
}

export type NewExerciseRecord = Omit<ExerciseRecord, "id" | "createdAt" | "score" | "correctCount" | "totalCount" | "completedAt"> &
  Partial<Pick<ExerciseRecord, "id" | "score" | "correctCount" | "totalCount" | "completedAt">>;
