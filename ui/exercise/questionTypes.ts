// The question types, their labels, and which input a question card offers.
import type { Question, SubQuestion } from "./types";

export const QUESTION_TYPE_LABELS: Readonly<Record<string, string>> = {
  single: "单选",
  multiple: "多选",
  fill: "填空",
  short: "简答",
  truefalse: "判断",
  correction: "改错",
  translation: "翻译",
  essay: "作文",
  calculation: "计算",
  proof: "证明",
  cloze: "完形",
  reading: "阅读",
  matching: "匹配",
  ordering: "排序",
  experiment: "Experiment",
  graph: "Graph",
};

/** The label shown for a type; a type without a label is shown as its own text. */
export function questionTypeLabel(type: string): string {
  return Object.hasOwn(QUESTION_TYPE_LABELS, type) ? QUESTION_TYPE_LABELS[type] : type;
}

// The types that have a grading rule of their own; the label-only ones are not among them.
export const GRADED_TYPES = [
  "single",
  "multiple",
  "fill",
  "short",
  "truefalse",
  "correction",
  "translation",
  "essay",
  "calculation",
  "proof",
] as const;

export type GradedType = (typeof GRADED_TYPES)[number];

/** A simple question's type for grading: a graded type as it is, anything else "short". */
export function normalizeQuestionType(value: unknown): GradedType {
  return (GRADED_TYPES as readonly unknown[]).includes(value) ? (value as GradedType) : "short";
}

export const CHOICE_TYPES: readonly string[] = ["single", "multiple", "truefalse"];
export const TEXT_TYPES: readonly string[] = ["fill", "short", "translation", "correction", "essay", "calculation", "proof"];
/** Answers of these types are not graded automatically. */
export const MANUAL_TYPES: readonly string[] = ["essay", "calculation", "proof"];

export const OPTION_LETTERS = ["A", "B", "C", "D", "E", "F"] as const;

const hasOptions = (item: Pick<Question, "options">) => Array.isArray(item.options) && item.options.length > 0;

export function isComposite(question: Question): boolean {
  return Array.isArray(question.subQuestions) && question.subQuestions.length > 0;
}

/**
 * The input a question card offers: option buttons for a choice type with
 * options, a text box for the text types, none otherwise (composite
 * questions, label-only types, choice types without options).
 */
export function answerInputKind(question: Question): "choice" | "text" | null {
  if (isComposite(question)) return null;
  if (CHOICE_TYPES.includes(question.type)) return hasOptions(question) ? "choice" : null;
  return TEXT_TYPES.includes(question.type) ? "text" : null;
}

/** The input a part of a composite question offers: option buttons for a choice part with options, else a text box. */
export function partInputKind(part: Pick<SubQuestion, "type" | "options">): "choice" | "text" {
  return CHOICE_TYPES.includes(part.type) && hasOptions(part) ? "choice" : "text";
}
