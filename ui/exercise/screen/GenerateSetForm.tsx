// Starts an AI set: what to practise and how, then one request to the active
// model, with its progress and, when it fails, why.
import { Sparkles } from "lucide-react";
import { useState, type FormEvent, type ReactNode } from "react";
import { Button, Card, Input } from "../../kit";
import { exerciseService } from "../exerciseService";
import type { ExerciseRequest } from "../exerciseGenerator";
import { GRADED_TYPES, questionTypeLabel } from "../questionTypes";
import { DIFFICULTIES, type Difficulty, type Exercise } from "../types";

const DIFFICULTY_LABELS: Record<Difficulty, string> = { easy: "简单", medium: "中等", hard: "困难" };
const MAX_QUESTIONS = 20;

const SELECT_LOOK = "h-9 w-full rounded-lg border border-border bg-bg-primary px-2 text-sm text-text-primary focus:border-brand-500 focus:outline-none";

/** The request the fields describe, or what is wrong with them. */
function requestFromFields(fields: Omit<ExerciseRequest, "count"> & { count: string }): ExerciseRequest | string {
  const subject = fields.subject.trim();
  const topic = fields.topic.trim();
  if (subject === "" || topic === "") return "请填写学科和知识点";
  const count = Number(fields.count);
  if (!Number.isInteger(count) || count < 1 || count > MAX_QUESTIONS) return `题目数量请填写 1 到 ${MAX_QUESTIONS} 之间的整数`;
  return { ...fields, subject, topic, count };
}

function Labelled({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="flex flex-col gap-1.5 text-sm font-medium text-text-secondary">
      {label}
      {children}
    </label>
  );
}

export function GenerateSetForm({ onGenerated }: { onGenerated: (exercise: Exercise, dropped: number) => void }) {
  const [open, setOpen] = useState(false);
  const [subject, setSubject] = useState("");
  const [topic, setTopic] = useState("");
  const [difficulty, setDifficulty] = useState<Difficulty>("medium");
  const [questionType, setQuestionType] = useState<string>("single");
  const [count, setCount] = useState("5");
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState("");

  const generate = async (event: FormEvent) => {
    event.preventDefault();
    const request = requestFromFields({ subject, topic, difficulty, questionType, count });
    if (typeof request === "string") {
      setFailure(request);
      return;
    }
    setFailure("");
    setBusy(true);
    const outcome = await exerciseService.tryGenerateExercise(request);
    setBusy(false);
    if ("failure" in outcome) {
      setFailure(`生成失败：${outcome.failure}`);
      return;
    }
    setOpen(false);
    onGenerated(outcome.exercise, outcome.dropped);
  };

  if (!open) {
    return (
      <Button variant="outlined" className="self-start" onClick={() => setOpen(true)}>
        <Sparkles className="size-4" aria-hidden="true" />
        AI 出题
      </Button>
    );
  }
  return (
    <Card>
      <form className="flex flex-col gap-3" aria-label="AI 出题" noValidate onSubmit={(event) => void generate(event)}>
        <div className="flex items-center gap-2 text-sm font-medium text-text-primary">
          <Sparkles className="size-4 text-brand-500" aria-hidden="true" />
          AI 出题
        </div>
        <div className="grid grid-cols-2 gap-3">
          <Input label="学科" placeholder="如：数学、英语" value={subject} onChange={(event) => setSubject(event.target.value)} />
          <Input label="知识点" placeholder="如：二次函数" value={topic} onChange={(event) => setTopic(event.target.value)} />
          <Labelled label="难度">
            <select className={SELECT_LOOK} value={difficulty} onChange={(event) => setDifficulty(event.target.value as Difficulty)}>
              {DIFFICULTIES.map((value) => (
                <option key={value} value={value}>
                  {DIFFICULTY_LABELS[value]}
                </option>
              ))}
            </select>
          </Labelled>
          <Labelled label="题型">
            <select className={SELECT_LOOK} value={questionType} onChange={(event) => setQuestionType(event.target.value)}>
              {GRADED_TYPES.map((value) => (
                <option key={value} value={value}>
                  {questionTypeLabel(value)}
                </option>
              ))}
            </select>
          </Labelled>
          <Input label="题目数量" type="number" min={1} max={MAX_QUESTIONS} value={count} onChange={(event) => setCount(event.target.value)} />
        </div>
        {busy && (
          <p className="text-sm text-text-secondary" role="status">
            正在生成练习题，请稍候...
          </p>
        )}
        {failure !== "" && (
          <p className="text-sm text-error" role="alert" data-generate-failure="">
            {failure}
          </p>
        )}
        <div className="flex gap-2">
          <Button type="submit" loading={busy}>
            生成练习
          </Button>
          <Button type="button" variant="outlined" disabled={busy} onClick={() => setOpen(false)}>
            取消
          </Button>
        </div>
      </form>
    </Card>
  );
}
