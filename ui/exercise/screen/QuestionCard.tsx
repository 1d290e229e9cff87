// One question of the set: its stem, its input, and once graded its mark.
import { Check, CircleCheck, ChevronDown, ChevronRight, CircleAlert, X, CircleX } from "lucide-react";
import { useState } from "react";
import { Card } from "../../kit";
import { compositeResult, keyLetters, resultFor, valueText } from "../grading";
import { answerInputKind, isComposite, OPTION_LETTERS, partInputKind, questionTypeLabel } from "../questionTypes";
import { FormulaText } from "./FormulaText";
import type { Answer, Answers, AnswerKey, GradeEntry, GradeOutcome, GradeResult, Question, SubQuestion } from "../types";

interface QuestionCardProps {
  question: Question;
  number: number;
  /** The whole answer map: a composite question's parts keep their answers under their own ids. */
  answers: Answers;
  graded: boolean;
  /** The entries of the last grading (empty before it). */
  results: readonly GradeEntry[];
  onAnswer: (id: string, value: Answer) => void;
}

/** What a choice input needs of a question or of a part. */
type ChoiceItem = Pick<Question, "type" | "options" | "correctAnswer">;

interface InputProps {
  item: ChoiceItem;
  answer: Answer | undefined;
  graded: boolean;
  onAnswer: (value: Answer) => void;
}

const OUTCOME_LOOK: Record<GradeOutcome, { border: string; text: string; label: string; Icon: typeof CircleCheck }> = {
  correct: { border: "border-l-success", text: "text-success", label: "正确", Icon: CircleCheck },
  partial: { border: "border-l-warning", text: "text-warning", label: "部分正确", Icon: CircleAlert },
  incorrect: { border: "border-l-error", text: "text-error", label: "错误", Icon: CircleX },
};

function placeholderOf(type: string): string {
  if (type === "essay") return "写下你的作文...";
  if (type === "calculation" || type === "proof") return "写下你的步骤...";
  return "你的答案...";
}

function ChoiceOptions({ item: question, answer, graded, onAnswer }: InputProps) {
  const multiple = question.type === "multiple";
  const chosen = multiple ? (Array.isArray(answer) ? answer : []) : typeof answer === "string" ? [answer] : [];
  const keys = graded ? keyLetters(question) : [];
  const choose = (letter: string) => {
    if (multiple) onAnswer(chosen.includes(letter) ? chosen.filter((l) => l !== letter) : [...chosen, letter]);
    else onAnswer(chosen.includes(letter) ? "" : letter);
  };
  return (
    <div className="flex flex-col gap-2">
      {(question.options ?? []).slice(0, OPTION_LETTERS.length).map((option, index) => {
        const letter = OPTION_LETTERS[index];
        const selected = chosen.includes(letter);
        const isKey = keys.includes(letter);
        const look =
          graded && isKey
            ? "border-success bg-success-50"
            : graded && selected
              ? "border-error bg-error-50"
              : selected
                ? "border-brand-500 bg-brand-50"
                : "border-border enabled:hover:bg-bg-secondary";
        return (
          <button
            key={letter}
            type="button"
            disabled={graded}
            aria-pressed={selected}
            data-option={letter}
            data-key-option={graded && isKey ? "" : undefined}
            className={`flex w-full items-center gap-3 rounded-lg border px-3 py-2 text-left text-sm text-text-primary transition-colors disabled:cursor-default ${look}`}
            onClick={() => choose(letter)}
          >
            <span className="font-semibold text-text-secondary">{letter}</span>
            <FormulaText className="flex-1" text={valueText(option)} />
            {graded && isKey && <Check className="size-4 text-success" aria-label="正确选项" />}
            {graded && selected && !isKey && <X className="size-4 text-error" aria-label="错选" />}
          </button>
        );
      })}
    </div>
  );
}

function TextAnswer({ item, answer, graded, onAnswer }: InputProps) {
  return (
    <textarea
      rows={item.type === "essay" ? 8 : 3}
      placeholder={placeholderOf(item.type)}
      disabled={graded}
      value={typeof answer === "string" ? answer : ""}
      className="w-full resize-y rounded-lg border border-border bg-bg-secondary px-3 py-2 text-sm text-text-primary outline-none focus:border-brand-500 disabled:opacity-70"
      onChange={(event) => onAnswer(event.target.value)}
    />
  );
}

function GradeLine({ result }: { result: GradeResult }) {
  const { text, label, Icon } = OUTCOME_LOOK[result.result];
  return (
    <>
      <Icon className={`size-4 ${text}`} aria-hidden="true" />
      <span className={`text-sm font-medium ${text}`} data-grade-label="">
        {label}
      </span>
    </>
  );
}

function GradeFooter({ correctAnswer, result }: { correctAnswer: AnswerKey; result: GradeResult }) {
  const [showAnalysis, setShowAnalysis] = useState(false);
  const key = Array.isArray(correctAnswer) ? correctAnswer.map(valueText).join("、") : valueText(correctAnswer);
  return (
    <div className="flex flex-col gap-2 border-t border-border-light pt-3">
      <div className="flex items-center gap-2">
        <GradeLine result={result} />
        <button
          type="button"
          aria-label={showAnalysis ? "隐藏解析" : "查看解析"}
          aria-expanded={showAnalysis}
          className="ml-auto text-text-tertiary hover:text-text-primary"
          onClick={() => setShowAnalysis(!showAnalysis)}
        >
          {showAnalysis ? <ChevronDown className="size-4" aria-hidden="true" /> : <ChevronRight className="size-4" aria-hidden="true" />}
        </button>
      </div>
      {showAnalysis && (
        <div className="rounded-md bg-bg-secondary p-3 font-sans text-sm text-text-secondary" data-analysis="">
          <FormulaText text={result.analysis} />
        </div>
      )}
      <div className="text-sm text-text-secondary">
        正确答案：<FormulaText className="text-text-primary" text={key} />
      </div>
    </div>
  );
}

/** One part of a composite question: its number, its stem when it has one, its input and once graded its own mark. */
function QuestionPart({ part, index, answer, graded, result, onAnswer }: {
  part: SubQuestion;
  index: number;
  answer: Answer | undefined;
  graded: boolean;
  result: GradeResult | undefined;
  onAnswer: (value: Answer) => void;
}) {
  const Input = partInputKind(part) === "choice" ? ChoiceOptions : TextAnswer;
  const stem = valueText(part.content);
  return (
    <div className="flex flex-col gap-2 rounded-lg border border-border-light p-3" data-question-part={String(part.id)}>
      <div className="text-sm text-text-primary">
        <span className="mr-1 font-semibold text-text-secondary">{`(${index + 1})`}</span>
        <FormulaText text={stem} />
      </div>
      <Input item={part} answer={answer} graded={graded} onAnswer={onAnswer} />
      {graded && result && <GradeFooter correctAnswer={part.correctAnswer} result={result} />}
    </div>
  );
}

function ownResult(question: Question, results: readonly GradeEntry[]): GradeResult | undefined {
  if (!isComposite(question)) return resultFor(results, question.id);
  const parts = (question.subQuestions ?? []).map((part) => resultFor(results, part.id));
  return parts.every((part) => part !== undefined) ? compositeResult(parts as GradeResult[]) : undefined;
}

const partsRight = (question: Question, results: readonly GradeEntry[]) =>
  (question.subQuestions ?? []).filter((part) => resultFor(results, part.id)?.correct).length;

export function QuestionCard({ question, number, answers, graded, results, onAnswer }: QuestionCardProps) {
  const input = answerInputKind(question);
  const result = graded ? ownResult(question, results) : undefined;
  const marked = result ? `border-l-4 ${OUTCOME_LOOK[result.result].border}` : "";
  const answerThis = (value: Answer) => onAnswer(question.id, value);
  return (
    <Card className={`flex flex-col gap-3 ${marked}`}>
      <div className="flex items-center gap-2" data-question-card={String(question.id)}>
        <span className="font-bold text-brand-ink">{`#${number}`}</span>
        <span className="rounded-full bg-bg-tertiary px-2 py-0.5 text-xs text-text-secondary">{questionTypeLabel(valueText(question.type))}</span>
        <span className="min-w-0 truncate text-xs text-text-tertiary">{valueText(question.knowledgePoint)}</span>
        {typeof question.score === "number" && question.score !== 0 && (
          <span className="ml-auto shrink-0 text-xs text-text-tertiary">{`${question.score} pts`}</span>
        )}
      </div>
      <div className="text-sm text-text-primary" data-question-stem="">
        <FormulaText text={valueText(question.content)} />
      </div>
      {input === "choice" && <ChoiceOptions item={question} answer={answers[question.id]} graded={graded} onAnswer={answerThis} />}
      {input === "text" && <TextAnswer item={question} answer={answers[question.id]} graded={graded} onAnswer={answerThis} />}
      {isComposite(question) &&
        (question.subQuestions ?? []).map((part, index) => (
          <QuestionPart
            key={String(part.id)}
            part={part}
            index={index}
            answer={answers[part.id]}
            graded={graded}
            result={graded ? resultFor(results, part.id) : undefined}
            onAnswer={(value) => onAnswer(part.id, value)}
          />
        ))}
      {result && !isComposite(question) && <GradeFooter correctAnswer={question.correctAnswer} result={result} />}
      {result && isComposite(question) && (
        <div className="flex items-center gap-2 border-t border-border-light pt-3" data-composite-result="">
          <GradeLine result={result} />
          <span className="text-xs text-text-tertiary">{`小题 ${partsRight(question, results)}/${question.subQuestions?.length ?? 0} 正确`}</span>
        </div>
      )}
    </Card>
  );
}
