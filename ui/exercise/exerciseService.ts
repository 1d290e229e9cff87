// The exercise operations that reach beyond memory: grading with weak-point
// recording, and storing a finished set.
import { nowIso } from "../data/conventions";
import type { ExerciseRecord } from "./exerciseRecord";
import { exerciseRecordRepository } from "./exerciseRecordRepository";
import { gradeExerciseSet, resultFor, scorePercent } from "./grading";
import { answerInputKind, isComposite, MANUAL_TYPES, normalizeQuestionType } from "./questionTypes";
import type { Answers, Exercise, GradedSet, Question } from "./types";
import { weakPointStore } from "./weakPointStore";

const isAnswered = (answer: unknown) => answer !== undefined && answer !== "" && !(Array.isArray(answer) && answer.length === 0);

// Which outcomes count for the weak points. Manual types are not graded, so
// they count neither way; a question the screen offers no input for was never
// attempted. A composite question's sub-answers count only where one was
// given, as the card has no inputs for them.
function record(question: Question, graded: GradedSet, answers: Answers): void {
  const { recordCorrect, recordWrong } = weakPointStore.getState();
  if (isComposite(question)) {
    for (const sub of question.subQuestions ?? []) {
      if (MANUAL_TYPES.includes(sub.type) || !isAnswered(answers[sub.id])) continue;
      if (!resultFor(graded.results, sub.id)?.correct) recordWrong(question.knowledgePoint, sub.id);
    }
    return;
  }
  if (MANUAL_TYPES.includes(normalizeQuestionType(question.type)) || answerInputKind(question) === null) return;
  if (resultFor(graded.results, question.id)?.correct) recordCorrect(question.knowledgePoint);
  else recordWrong(question.knowledgePoint);
}

/** Grades the set and counts each outcome in the weak points, in question order. */
function gradeAndRecord(exercise: Exercise, answers: Answers): GradedSet {
  const graded = gradeExerciseSet(exercise, answers);
  for (const question of exercise.questions) record(question, graded, answers);
  return graded;
}

/** Stores a finished set under a new id, with its score and the time it was finished. */
function saveRecord(exercise: Exercise, correctCount: number, totalCount: number): Promise<ExerciseRecord> {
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
    completedAt: nowIso(),
  });
}

export const exerciseService = { gradeAndRecord, saveRecord };
