// One question of the set: its stem, its input, and once graded its mark.
import { Check, CircleCheck, ChevronDown, ChevronRight, CircleAlert, X, CircleX } from "lucide-react";
import { useState } from "react";
import { Card } from "../../kit/index";
import { keyLetters, valueText } from "../grading";
import { answerInputKind, OPTION_LETTERS, questionTypeLabel } from "../questionTypes";
import type { Answer, GradeOutcome, GradeResult, Question } from "../types";

interface QuestionCardProps {
  question: Question;
  number: number;
  answer: Answer | undefined;
  graded: boolean;
  /** The card's own result, when grading gave it one. */
  result: GradeResult | undefined;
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

function ChoiceOptions({ question, answer, graded, onAnswer }: Omit<QuestionCardProps, "number" | "result">) {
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
            ? "border-success bg-success-50 dark:bg-success-900/30"
            : graded && selected
              ? "border-error bg-error-50 dark:bg-error-900/30"
              : selected
                ? "border-brand-500 bg-brand-50 dark:bg-brand-900/30"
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
            <span className="flex-1 whitespace-pre-wrap">{valueText(option)}</span>
            {graded && isKey && <Check className="size-4 text-success" aria-label="正确选项" />}
            {graded && selected && !isKey && <X className="size-4 text-error" aria-label="错选" />}
          </button>
        );
      })}
    </div>
  );
}

function GradeFooter({ question, result }: { question: Question; result: GradeResult }) {
  const [showAnalysis, setShowAnalysis] = useState(false);
  const { text, label, Icon } = OUTCOME_LOOK[result.result];
  const key = Array.isArray(question.correctAnswer) ? question.correctAnswer.map(valueText).join("、") : valueText(question.correctAnswer);
  return (
    <div className="flex flex-col gap-2 border-t border-border-light pt-3">
      <div className="flex items-center gap-2">
        <Icon className={`size-4 ${text}`} aria-hidden="true" />
        <span className={`text-sm font-medium ${text}`} data-grade-label="">
          {label}
        </span>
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
        <pre className="rounded-md bg-bg-secondary p-3 font-sans text-sm whitespace-pre-wrap text-text-secondary" data-analysis="">
          {result.analysis}
        </pre>
      )}
      <p className="text-sm text-text-secondary">
        正确答案：<span className="text-text-primary">{key}</span>
      </p>
    </div>
  );
}

export function QuestionCard({ question, number, answer, graded, result, onAnswer }: QuestionCardProps) {
  const input = answerInputKind(question);
  const marked = graded && result ? `border-l-4 ${OUTCOME_LOOK[result.result].border}` : "";
  return (
    <Card className={`flex flex-col gap-3 ${marked}`}>
      <div className="flex items-center gap-2" data-question-card={String(question.id)}>
        <span className="font-bold text-brand-500">{`#${number}`}</span>
        <span className="rounded-full bg-bg-tertiary px-2 py-0.5 text-xs text-text-secondary">{questionTypeLabel(valueText(question.type))}</span>
        <span className="min-w-0 truncate text-xs text-text-tertiary">{valueText(question.knowledgePoint)}</span>
        {typeof question.score === "number" && question.score !== 0 && (
          <span className="ml-auto shrink-0 text-xs text-text-tertiary">{`${question.score} pts`}</span>
        )}
      </div>
      <p className="text-sm whitespace-pre-wrap text-text-primary">{valueText(question.content)}</p>
      {input === "choice" && <ChoiceOptions question={question} answer={answer} graded={graded} onAnswer={onAnswer} />}
      {input === "text" && (
        <textarea
          rows={question.type === "essay" ? 8 : 3}
          placeholder={placeholderOf(question.type)}
          disabled={graded}
          value={typeof answer === "string" ? answer : ""}
          className="w-full resize-y rounded-lg border border-border bg-bg-secondary px-3 py-2 text-sm text-text-primary outline-none focus:border-brand-500 disabled:opacity-70"
          onChange={(event) => onAnswer(event.target.value)}
        />
      )}
      {graded && result && <GradeFooter question={question} result={result} />}
    </Card>
  );
}
