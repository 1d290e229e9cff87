import type { Difficulty, Question } from "./types";

/** A finished exercise set as stored in `exercise_records`. */
export interface ExerciseRecord {
  id: string;
  title: string;
  subject: string;
  topic: string;
  difficulty: Difficulty;
  questionType: string;
  questions: Question[];
  /** Percent of correct answers. */
  score: number;
  correctCount: number;
  totalCount: number;
  createdAt: string;
  completedAt: string | null;
}

export type NewExerciseRecord = Omit<ExerciseRecord, "id" | "createdAt" | "score" | "correctCount" | "totalCount" | "completedAt"> &
  Partial<Pick<ExerciseRecord, "id" | "score" | "correctCount" | "totalCount" | "completedAt">>;
