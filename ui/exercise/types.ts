// The records of an exercise set as the page holds it in memory, and the
// outcome of grading it.

export type Difficulty = "easy" | "medium" | "hard";
export const DIFFICULTIES: readonly Difficulty[] = ["easy", "medium", "hard"];

/** A key: text, or a list of entries for a "multiple" question. Sets from outside may hold other values. */
export type AnswerKey = string | string[];

/** One part of a composite question; its answer sits in the same answer map as the questions'. */
export interface SubQuestion {
  id: string;
  type: string;
  /** The part's own stem, when the question's stem does not hold it. */
  content?: string;
  /** Choice texts of a choice part, shown with the letters A to F. */
  options?: string[];
  correctAnswer: AnswerKey;
  explanation: string;
}

export interface Question {
  id: string;
  type: string;
  subject: string;
  /** The knowledge point the question practises: the key of its weak point. */
  knowledgePoint: string;
  difficulty: Difficulty;
  content: string;
  /** Choice texts, shown with the letters A to F in order. */
  options?: string[];
  correctAnswer: AnswerKey;
  explanation: string;
  score?: number;
  /** A question with a non-empty list is a composite question. */
  subQuestions?: SubQuestion[];
}

export interface Exercise {
  id: string;
  title: string;
  subject: string;
  topic: string;
  difficulty: Difficulty;
  questionType: string;
  questions: Question[];
  createdAt: string;
}

/** The option letter (choice questions), the typed text, or a list of letters ("multiple"). */
export type Answer = string | string[];

/** Question or sub-question id -> answer. */
export type Answers = Record<string, Answer>;

export type GradeOutcome = "correct" | "partial" | "incorrect";

export interface GradeResult {
  correct: boolean;
  partial: boolean;
  result: GradeOutcome;
  analysis: string;
}

export type GradeEntry = { questionId: string; result: GradeResult } | { subId: string; result: GradeResult };

export interface GradedSet {
  results: GradeEntry[];
  correctCount: number;
  totalCount: number;
}
