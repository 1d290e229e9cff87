// The exercise screen at "/exercise": have the model make a set, answer it
// against the clock, grade it, see what went wrong and the records so far,
// and ask the assistant.
import { BookOpen, Clock, Pause, Play, RotateCcw } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useLocation } from "react-router";
import { useShallow } from "zustand/react/shallow";
import { Button, useToast } from "../../kit";
import { DEMO_EXERCISE } from "../demoExercise";
import { exerciseService, wrongKnowledgePoints } from "../exerciseService";
import { useExerciseStore } from "../exerciseStore";
import type { Exercise, GradeEntry } from "../types";
import { ExerciseAssistant } from "./ExerciseAssistant";
import { ExerciseRecords } from "./ExerciseRecords";
import { resolveExerciseWorkspace } from "./exerciseToolContext";
import { QuestionCard } from "./QuestionCard";
import { ResultSummary } from "./ResultSummary";
import { formatClock, useExerciseClock } from "./useExerciseClock";
import { GenerateSetForm } from "./GenerateSetForm";

const NO_RESULTS: readonly GradeEntry[] = [];

function handedSet(state: unknown): unknown {
  return state && typeof state === "object" && "exercise" in state ? state.exercise : undefined;
}

function SetHeader({ exercise, clock, graded }: { exercise: Exercise; clock: ReturnType<typeof useExerciseClock>; graded: boolean }) {
  return (
    <header className="flex items-start gap-3">
      <div className="min-w-0 flex-1">
        <h1 className="flex items-center gap-2 text-lg font-semibold text-text-primary">
          <BookOpen className="size-5 shrink-0 text-brand-500" aria-hidden="true" />
          <span className="truncate">{exercise.title}</span>
        </h1>
        <p className="mt-1 text-sm whitespace-pre text-text-tertiary">
          {[exercise.subject, exercise.topic, exercise.difficulty].join("  ·  ")}
        </p>
      </div>
      <div className="flex shrink-0 items-center gap-1 text-sm text-text-secondary">
        <Clock className="size-4" aria-hidden="true" />
        <span className="tabular-nums" data-exercise-clock="">
          {formatClock(clock.seconds)}
        </span>
        {!graded && (
          <Button variant="ghost" size="sm" aria-label={clock.running ? "暂停" : "继续"} onClick={clock.toggle}>
            {clock.running ? <Pause className="size-4" aria-hidden="true" /> : <Play className="size-4" aria-hidden="true" />}
          </Button>
        )}
      </div>
    </header>
  );
}

export function ExercisePage() {
  const location = useLocation();
  const { toast } = useToast();
  const { exercise, answers, graded, results, correctCount, totalCount } = useExerciseStore(
    useShallow(({ exercise, answers, graded, results, correctCount, totalCount }) => ({
      exercise,
      answers,
      graded,
      results,
      correctCount,
      totalCount,
    })),
  );
  const clock = useExerciseClock(graded);
  const [assistantOn, setAssistantOn] = useState(false);
  const [workspace, setWorkspace] = useState("");
  const [recordsVersion, setRecordsVersion] = useState(0);
  const openedFor = useRef<string | null>(null);
  const startPending = useExerciseStore((state) => state.startPending);
  const { restart } = clock;

  useEffect(() => {
    void resolveExerciseWorkspace().then(setWorkspace);
  }, []);

  // Each visit opens once, even when effects run twice.
  useEffect(() => {
    if (openedFor.current === location.key) return;
    openedFor.current = location.key;
    const store = useExerciseStore.getState();
    const handed = handedSet(location.state);
    if (handed !== undefined) {
      if (store.openExercise(handed as Exercise)) return;
      toast("error", "传入的练习题无效（没有题目或题号重复），未能打开");
    }
    if (!store.exercise) store.openExercise(DEMO_EXERCISE);
  }, [location.key, location.state, toast]);

  // A set opened from the start, here or elsewhere, starts the clock at zero once.
  useEffect(() => {
    if (startPending && useExerciseStore.getState().takeStart()) restart();
  }, [startPending, restart]);

  const submit = () => {
    const { exercise: set, answers: given, takeGrading } = useExerciseStore.getState();
    if (!set) return;
    const outcome = exerciseService.gradeAndRecord(set, given);
    takeGrading(outcome);
    exerciseService.saveRecord(set, outcome.correctCount, outcome.totalCount, clock.seconds).then(
      () => setRecordsVersion((version) => version + 1),
      (error: unknown) => {
        console.warn("[ExercisePage] Failed to save the exercise record:", error);
        toast("error", "练习记录保存失败，成绩未能存档");
      },
    );
  };

  const retry = () => {
    if (exercise) useExerciseStore.getState().openExercise(exercise);
  };

  const openGenerated = (generated: Exercise, dropped: number) => {
    const left = dropped > 0 ? `（另有 ${dropped} 题缺少选项或答案，无法作答，已去掉）` : "";
    if (useExerciseStore.getState().openExercise(generated)) toast("success", `已生成「${generated.title}」，共 ${generated.questions.length} 题${left}`);
    else toast("error", "生成的练习题无法作答（没有题目或题号重复），请重试");
  };

  if (!exercise) {
    return <div className="flex h-full items-center justify-center text-sm text-text-tertiary">加载中...</div>;
  }

  const setAnswer = useExerciseStore.getState().setAnswer;
  return (
    <div className="h-full overflow-y-auto">
      {/* While the assistant is on, the column can scroll clear of its drawer. */}
      <div className={`mx-auto flex max-w-[42rem] flex-col gap-4 px-4 pt-6 ${assistantOn ? "pb-[26rem]" : "pb-6"}`}>
        <SetHeader exercise={exercise} clock={clock} graded={graded} />
        <GenerateSetForm onGenerated={openGenerated} />
        {exercise.questions.map((question, index) => (
          <QuestionCard
            key={String(question.id)}
            question={question}
            number={index + 1}
            answers={answers}
            graded={graded}
            results={graded ? results : NO_RESULTS}
            onAnswer={setAnswer}
          />
        ))}
        {!graded ? (
          <div className="flex gap-3">
            <Button size="lg" className="flex-1" onClick={submit}>
              提交并评分
            </Button>
            <Button size="lg" variant="outlined" onClick={() => setAssistantOn(!assistantOn)}>
              AI 帮助
            </Button>
          </div>
        ) : (
          <>
            {totalCount > 0 && (
              <ResultSummary
                correctCount={correctCount}
                totalCount={totalCount}
                weakPoints={wrongKnowledgePoints(exercise, { results, correctCount, totalCount })}
              />
            )}
            <div className="flex gap-3">
              <Button size="lg" variant="outlined" className="flex-1" onClick={retry}>
                <RotateCcw className="size-4" aria-hidden="true" />
                重试
              </Button>
              <Button size="lg" variant="outlined" className="flex-1" onClick={() => setAssistantOn(!assistantOn)}>
                AI 复习
              </Button>
            </div>
          </>
        )}
        <ExerciseRecords version={recordsVersion} />
      </div>
      {assistantOn && <ExerciseAssistant topic={exercise.topic} workspace={workspace} />}
    </div>
  );
}
