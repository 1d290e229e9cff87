// The set being answered, held in memory only.
import { create } from "zustand";
import { gradeExerciseSet } from "./grading";
import type { Answer, Answers, Exercise, GradeEntry } from "./types";

export interface ExerciseState {
  exercise: Exercise | null;
  answers: Answers;
  graded: boolean;
  results: GradeEntry[];
  correctCount: number;
  totalCount: number;
  /** Takes the set and starts it afresh; answers false (and changes nothing) for a set without questions or with repeated ids. */
  setExercise: (exercise: Exercise) => boolean;
  /**
   * Opens a set to be answered from the start, like `setExercise`, and marks
   * it as waiting for its clock: the exercise screen, open now or opened
   * later, starts the clock at zero when it shows it.
   */
  openExercise: (exercise: Exercise) => boolean;
  /** True once for each set `openExercise` opened: the caller starts the clock. */
  takeStart: () => boolean;
  /** A set opened by `openExercise` waits for the screen to start its clock. */
  startPending: boolean;
  setAnswer: (id: string, value: Answer) => void;
  /** Grades the stored answers without counting them in the weak points. */
  submitAndGrade: () => void;
  /** Takes the outcome of a grading done elsewhere (the screen grades and records). */
  takeGrading: (graded: { results: GradeEntry[]; correctCount: number; totalCount: number }) => void;
  reset: () => void;
}

const FRESH = { answers: {}, graded: false, results: [], correctCount: 0, totalCount: 0 };

// A set can be answered when it has questions, each an object, with ids all
// different (they key the answers).
export function isUsableSet(exercise: unknown): exercise is Exercise {
  const questions = (exercise as { questions?: unknown } | null)?.questions;
  if (!Array.isArray(questions) || questions.length === 0) return false;
  if (!questions.every((question) => typeof question === "object" && question !== null)) return false;
  const ids = questions.map((question: { id?: unknown }) => String(question.id));
  return new Set(ids).size === ids.length;
}

export const useExerciseStore = create<ExerciseState>()((set, get) => ({
  exercise: null,
  startPending: false,
  ...FRESH,

  setExercise(exercise) {
    if (!isUsableSet(exercise)) return false;
    set({ exercise, ...FRESH });
    return true;
  },

  openExercise(exercise) {
    if (!get().setExercise(exercise)) return false;
    set({ startPending: true });
    return true;
  },

  takeStart() {
    if (!get().startPending) return false;
    set({ startPending: false });
    return true;
  },

  setAnswer(id, value) {
    set({ answers: { ...get().answers, [id]: value } });
  },

  submitAndGrade() {
    const { exercise, answers } = get();
    if (!exercise) return;
    get().takeGrading(gradeExerciseSet(exercise, answers));
  },

  takeGrading({ results, correctCount, totalCount }) {
    set({ graded: true, results, correctCount, totalCount });
  },

  reset() {
    set({ exercise: null, startPending: false, ...FRESH });
  },
}));
