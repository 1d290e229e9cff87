// The exercise operations that reach beyond memory: grading with weak-point
// recording, storing a finished set, and generating a set.
import type { ExerciseRecord, ExerciseRecordSummary } from "./exerciseRecord";
import { generateExercise, tryGenerateExercise } from "./exerciseGenerator";
import { exerciseRecordRepository } from "./exerciseRecordRepository";
import { gradeExerciseSet, resultFor, scorePercent } from "./grading";
import { answerInputKind, isComposite, MANUAL_TYPES, normalizeQuestionType } from "./questionTypes";
import type { Answers, Exercise, GradedSet } from "./types";
import { weakPointStore } from "./weakPointStore";

/** One graded outcome that counts for a knowledge point's weak point. */
export interface WeakPointOutcome {
  knowledgePoint: string;
  correct: boolean;
  subId?: string;
}

/**
 * The outcomes of a graded set that count for the weak points, in question
 * order. Manual types are not graded, so they count neither way; a question
 * the screen offers no input for was never attempted. Every part of a
 * composite question has an input: a part not answered rightly counts as
 * wrong, and a right part counts for nothing.
 */
export function weakPointOutcomes(exercise: Exercise, graded: GradedSet): WeakPointOutcome[] {
  const outcomes: WeakPointOutcome[] = [];
  for (const question of exercise.questions) {
    if (isComposite(question)) {
      for (const sub of question.subQuestions ?? []) {
        if (MANUAL_TYPES.includes(sub.type)) continue;
        if (!resultFor(graded.results, sub.id)?.correct) {
          outcomes.push({ knowledgePoint: question.knowledgePoint, correct: false, subId: sub.id });
        }
      }
    } else if (!MANUAL_TYPES.includes(normalizeQuestionType(question.type)) && answerInputKind(question) !== null) {
      outcomes.push({ knowledgePoint: question.knowledgePoint, correct: resultFor(graded.results, question.id)?.correct === true });
    }
  }
  return outcomes;
}

/** The distinct knowledge points answered wrongly in a graded set, in question order. */
export function wrongKnowledgePoints(exercise: Exercise, graded: GradedSet): string[] {
  const points = weakPointOutcomes(exercise, graded)
    .filter((outcome) => !outcome.correct)
    .map((outcome) => outcome.knowledgePoint);
  return [...new Set(points)];
}

/** Grades the set and counts each outcome in the weak points, in question order. */
function gradeAndRecord(exercise: Exercise, answers: Answers): GradedSet {
  const graded = gradeExerciseSet(exercise, answers);
  const { recordCorrect, recordWrong } = weakPointStore.getState();
  for (const outcome of weakPointOutcomes(exercise, graded)) {
    if (outcome.correct) recordCorrect(outcome.knowledgePoint);
    else recordWrong(outcome.knowledgePoint, outcome.subId);
  }
  return graded;
}

/**
 * Stores a finished set under a new id, with its score and the time it was
 * finished; it counts as started the clock's seconds before, so that the
 * record's two times give the time spent on it.
 */
function saveRecord(exercise: Exercise, correctCount: number, totalCount: number, secondsSpent = 0): Promise<ExerciseRecord> {
  const finished = Date.now();
  return exerciseRecordRepository.create({
    title: exercise.title,
    subject: exercise.subject,
    topic: exercise.topic,
    difficulty: exercise.difficulty,
    questionType: exercise.questionType,
    questions: exercise.questions,
    score: scorePercent(correctCount, totalCount),
    correctCount,
    totalCount,
    createdAt: new Date(finished - Math.max(0, secondsSpent) * 1000).toISOString(),
    completedAt: new Date(finished).toISOString(),
  });
}

/** The newest `limit` stored records of finished sets, newest first, and how many are stored in all. */
async function recentRecords(limit: number): Promise<{ records: ExerciseRecordSummary[]; total: number }> {
  const [records, total] = await Promise.all([exerciseRecordRepository.findRecent(limit), exerciseRecordRepository.count()]);
  return { records, total };
}

export const exerciseService = { gradeAndRecord, saveRecord, recentRecords, generateExercise, tryGenerateExercise };
