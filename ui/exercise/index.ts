// What other features use of the exercises and weak points.
export type {
  Answer,
  AnswerKey,
  Answers,
  Difficulty,
  Exercise,
  GradedSet,
  GradeEntry,
  GradeOutcome,
  GradeResult,
  Question,
  SubQuestion,
} from "./types";
export {
  gradeAnswer,
  gradeComposite,
  gradeExerciseSet,
  normalizeAnswer,
  scorePercent,
} from "./grading";
export { normalizeQuestionType, QUESTION_TYPE_LABELS, questionTypeLabel } from "./questionTypes";
export { computeWeakStatus, type WeakPoint, type WeakStatus } from "./weakPoint";
export { weakPointRepository, WeakPointRepository } from "./weakPointRepository";
export { weakPointStore, type WeakPointState } from "./weakPointStore";
export type { ExerciseRecord, ExerciseRecordSummary, NewExerciseRecord, PointSubject, SubjectAnswers } from "./exerciseRecord";
export { exerciseRecordRepository, ExerciseRecordRepository } from "./exerciseRecordRepository";
export { exerciseService, wrongKnowledgePoints } from "./exerciseService";
export { exercisePrompt, type ExerciseGeneration, type ExerciseRequest } from "./exerciseGenerator";
export { useExerciseStore, type ExerciseState } from "./exerciseStore";
export { DEMO_EXERCISE } from "./demoExercise";
