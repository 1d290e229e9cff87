// Grading of answers: per question type, per composite question and per set.
// Pure computation; the analysis texts are what the student reads.
import { isComposite, normalizeQuestionType, OPTION_LETTERS } from "./questionTypes";
import type { Exercise, GradedSet, GradeEntry, GradeResult, Question } from "./types";

const OUTER_WHITE_SPACE = /^\p{White_Space}+|\p{White_Space}+$/gu;
const INNER_WHITE_SPACE = /\p{White_Space}+/gu;

/** Trims, lower-cases and folds every run of white space (the ideographic space included) to one blank. */
export function normalizeAnswer(text: string): string {
  return text.replace(OUTER_WHITE_SPACE, "").toLowerCase().replace(INNER_WHITE_SPACE, " ");
}

/**
 * The text form of a key or answer: text as it is, a list as its entries
 * joined by "," with no blank. Sets come from the model and from stored rows,
 * so a number, a boolean or a missing value is turned into text as well.
 */
export function valueText(value: unknown): string {
  if (typeof value === "string") return value;
  if (Array.isArray(value)) return value.map(valueText).join(",");
  if (value === undefined || value === null) return "";
  if (typeof value === "object") return JSON.stringify(value);
  return String(value);
}

// A "multiple" key kept as text is read as the entries between its commas.
const KEY_TEXT_SEPARATORS = /[,，、]/;

/** The entries of a "multiple" key, in stored order. */
export function keyEntries(key: unknown): string[] {
  if (Array.isArray(key)) return key.map(valueText);
  return valueText(key)
    .split(KEY_TEXT_SEPARATORS)
    .map((entry) => entry.trim())
    .filter((entry) => entry !== "");
}

/**
 * What a choice key entry stands for: an entry equal to an option's text is
 * that option's letter; any other entry is taken as written (a letter).
 * Answers of choice questions are letters, while keys may be option texts.
 */
export function choiceKeyEntry(entry: string, options: readonly unknown[] | undefined): string {
  if (!options) return entry;
  const wanted = normalizeAnswer(entry);
  const index = options.slice(0, OPTION_LETTERS.length).findIndex((option) => normalizeAnswer(valueText(option)) === wanted);
  return index >= 0 ? OPTION_LETTERS[index] : entry;
}

/** The option letters a choice question's key marks (upper case). */
export function keyLetters(question: Pick<Question, "type" | "correctAnswer" | "options">): string[] {
  const entries = question.type === "multiple" ? keyEntries(question.correctAnswer) : [valueText(question.correctAnswer)];
  return entries.map((entry) => choiceKeyEntry(entry, question.options).trim().toUpperCase());
}

const correct = (): GradeResult => ({ correct: true, partial: false, result: "correct", analysis: "Correct." });
const partial = (analysis: string): GradeResult => ({ correct: false, partial: true, result: "partial", analysis });
const incorrect = (analysis: string): GradeResult => ({ correct: false, partial: false, result: "incorrect", analysis });

function isUnanswered(answer: unknown): boolean {
  return answer === undefined || answer === null || answer === "" || (Array.isArray(answer) && answer.length === 0);
}

const byCharacters = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

function gradeMultiple(answer: unknown, key: unknown, explanation: string, options?: readonly unknown[]): GradeResult {
  if (!Array.isArray(answer)) return incorrect("Select multiple.");
  const stored = keyEntries(key);
  const wanted = stored.map((entry) => normalizeAnswer(choiceKeyEntry(entry, options))).sort(byCharacters);
  const given = answer.map((entry) => normalizeAnswer(valueText(entry))).sort(byCharacters);
  if (wanted.length === given.length && wanted.every((entry, i) => entry === given[i])) return correct();
  const hits = wanted.filter((entry) => given.includes(entry)).length;
  const tail = `Answer: ${stored.join(", ")}. ${explanation}`;
  return hits > 0 ? partial(`Got ${hits}/${stored.length}. ${tail}`) : incorrect(`Incorrect. ${tail}`);
}

function gradeContainment(answer: unknown, key: unknown, explanation: string): GradeResult {
  const a = normalizeAnswer(valueText(answer));
  const c = normalizeAnswer(valueText(key));
  if (a === c) return correct();
  if (a !== "" && (a.includes(c) || c.includes(a))) {
    return partial(`Partly correct. Reference: ${valueText(key)}. ${explanation}`);
  }
  return incorrect(`Incorrect. Reference: ${valueText(key)}. ${explanation}`);
}

function manualAnalysis(key: unknown, explanation: string): string {
  const reference = Array.isArray(key) ? key.map(valueText).join("\n") : valueText(key);
  return `Needs manual/AI grading. Reference:\n${reference}\n\n${explanation}`;
}

/**
 * Grades one answer by its type's rule. `options` are the question's choice
 * texts: a choice key equal to one of them counts as that option's letter.
 */
export function gradeAnswer(
  type: string,
  answer: unknown,
  correctAnswer: unknown,
  explanation: unknown,
  options?: readonly unknown[],
): GradeResult {
  if (isUnanswered(answer)) return incorrect("Not answered.");
  const note = valueText(explanation);
  switch (type) {
    case "single":
    case "truefalse":
    case "fill": {
      const key = valueText(correctAnswer);
      const wanted = type === "fill" ? key : choiceKeyEntry(key, options);
      if (normalizeAnswer(valueText(answer)) === normalizeAnswer(wanted)) return correct();
      return incorrect(`Incorrect. Answer: ${key}. ${note}`);
    }
    case "multiple":
      return gradeMultiple(answer, correctAnswer, note, options);
    case "short":
    case "translation":
    case "correction":
      return gradeContainment(answer, correctAnswer, note);
    case "essay":
    case "calculation":
    case "proof":
      return partial(manualAnalysis(correctAnswer, note));
    default:
      return incorrect("Unknown type.");
  }
}

const optionsOf = (value: unknown): readonly unknown[] | undefined => (Array.isArray(value) ? value : undefined);

/** Grades each sub-question by its type as stored (a label-only type there is "Unknown type."). */
export function gradeComposite(question: Question, answers: Readonly<Record<string, unknown>>): GradedSet {
  const results: GradeEntry[] = (question.subQuestions ?? []).map((sub) => ({
    subId: sub.id,
    result: gradeAnswer(sub.type, answers[sub.id], sub.correctAnswer, sub.explanation, optionsOf(sub.options)),
  }));
  return { results, correctCount: results.filter((entry) => entry.result.correct).length, totalCount: results.length };
}

/** Grades a set in question order; a composite question's entries stand in place of the question. */
export function gradeExerciseSet(exercise: Pick<Exercise, "questions">, answers: Readonly<Record<string, unknown>>): GradedSet {
  const graded: GradedSet = { results: [], correctCount: 0, totalCount: 0 };
  for (const question of exercise.questions) {
    if (isComposite(question)) {
      const composite = gradeComposite(question, answers);
      graded.results.push(...composite.results);
      graded.correctCount += composite.correctCount;
      graded.totalCount += composite.totalCount;
      continue;
    }
    const type = normalizeQuestionType(question.type);
    const result = gradeAnswer(type, answers[question.id], question.correctAnswer, question.explanation, optionsOf(question.options));
    graded.results.push({ questionId: question.id, result });
    graded.totalCount += 1;
    if (result.correct) graded.correctCount += 1;
  }
  return graded;
}

/** A composite question's own mark: right when every part is, wrong when none is even partly right. */
export function compositeResult(parts: readonly GradeResult[]): GradeResult {
  const right = parts.filter((part) => part.correct).length;
  const analysis = `${right}/${parts.length} parts correct.`;
  if (right === parts.length) return { correct: true, partial: false, result: "correct", analysis };
  if (right === 0 && !parts.some((part) => part.partial)) return { correct: false, partial: false, result: "incorrect", analysis };
  return { correct: false, partial: true, result: "partial", analysis };
}

/** The result graded for a question or sub-question id. */
export function resultFor(results: readonly GradeEntry[], id: string): GradeResult | undefined {
  return results.find((entry) => ("questionId" in entry ? entry.questionId : entry.subId) === id)?.result;
}

/** The percentage of a graded set, halves rounded up, in whole numbers; 0 for no graded entry. */
export function scorePercent(correctCount: number, totalCount: number): number {
  if (totalCount <= 0) return 0;
  return Math.floor((200 * correctCount + totalCount) / (2 * totalCount));
}
