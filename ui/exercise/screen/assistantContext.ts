// What the "练习助手" is told about the open set, after its prompt: every
// question with its options, the student's answers and, once the set is
// graded, each question's outcome, key and analysis. The assistant cannot
// otherwise know what "第二题" is.
import { valueText } from "../grading";
import { OPTION_LETTERS, questionTypeLabel } from "../questionTypes";
import type { Answers, Exercise, GradeEntry, GradeResult, Question, SubQuestion } from "../types";

/** The longest context the assistant is given; a longer set is cut with a note. */
export const CONTEXT_LIMIT = 12_000;

const OUTCOME_WORDS: Readonly<Record<GradeResult["result"], string>> = { correct: "正确", partial: "部分正确", incorrect: "错误" };

export interface OpenSet {
  exercise: Exercise | null;
  answers: Answers;
  graded: boolean;
  results: readonly GradeEntry[];
}

function resultOf(results: readonly GradeEntry[], id: string): GradeResult | undefined {
  return results.find((entry) => ("questionId" in entry ? entry.questionId : entry.subId) === id)?.result;
}

function itemLines(item: Question | SubQuestion, label: string, set: OpenSet): string[] {
  const lines = [`${label}（${questionTypeLabel(item.type)}）：${item.content ?? ""}`];
  if (Array.isArray(item.options) && item.options.length > 0) {
    lines.push(`  选项：${item.options.map((option, index) => `${OPTION_LETTERS[index] ?? index + 1}. ${valueText(option)}`).join("  ")}`);
  }
  const answer = set.answers[item.id];
  const given = answer === undefined ? "" : valueText(answer);
  lines.push(`  学生的答案：${given.trim() === "" ? "未作答" : given}`);
  if (set.graded) {
    const result = resultOf(set.results, item.id);
    if (result) lines.push(`  批改结果：${OUTCOME_WORDS[result.result]}`);
    lines.push(`  正确答案：${valueText(item.correctAnswer)}`);
    if (item.explanation) lines.push(`  解析：${item.explanation}`);
  }
  return lines;
}

/** The set as text for the assistant, or "" when no set is open. */
export function openSetContext(set: OpenSet): string {
  const { exercise } = set;
  if (!exercise) return "";
  const lines = [
    `学生正在做的练习：《${exercise.title}》，学科：${exercise.subject}，知识点：${exercise.topic}，共 ${exercise.questions.length} 题。`,
    set.graded ? "这套题已经批改。" : "这套题还没有提交批改。",
  ];
  exercise.questions.forEach((question, index) => {
    lines.push("", ...itemLines(question, `第${index + 1}题`, set));
    question.subQuestions?.forEach((part, partIndex) => lines.push(...itemLines(part, `  第${index + 1}题第${partIndex + 1}小题`, set)));
  });
  const text = lines.join("\n");
  return text.length > CONTEXT_LIMIT ? `${text.slice(0, CONTEXT_LIMIT)}\n（练习内容较长，后面的题目已省略）` : text;
}
