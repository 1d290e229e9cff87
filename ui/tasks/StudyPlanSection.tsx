// The study plan in a task's detail: the control that asks the model for a
// plan, where the request stands, and the phases stored for the task.
import { CircleAlert, CircleCheck, Circle, Sparkles, X } from "lucide-react";
import { useState } from "react";
import { errorText } from "../bridge/errorText";
import { Button } from "../kit";
import { taskService } from "./taskService";
import { taskStore } from "./taskStore";
import type { Task } from "./types";
import { useTaskPlans } from "./useTaskPlans";

function PlanningState({ task }: { task: Task }) {
  switch (task.planningStatus) {
    case "generating":
      return <span className="text-text-secondary">正在生成学习计划...</span>;
    case "ready":
      return <span className="text-success">学习计划已生成</span>;
    case "user_modified":
      return <span className="text-text-secondary">学习计划已修改</span>;
    case "error":
      return (
        <span className="flex items-start gap-1 text-error">
          <CircleAlert size={14} className="mt-0.5 shrink-0" aria-hidden="true" />
          {task.planningError ? `生成失败：${task.planningError}` : "生成失败"}
        </span>
      );
    default:
      return null;
  }
}

export function StudyPlanSection({ task }: { task: Task }) {
  const generating = task.planningStatus === "generating";
  const [version, setVersion] = useState(0);
  const [toggleFailure, setToggleFailure] = useState<string | null>(null);
  const read = useTaskPlans(task.id, task.planningStatus, version);
  const plans = read?.plans ?? [];
  const done = plans.filter((plan) => plan.status === "done").length;

  const change = (work: Promise<void>, failure: string) => {
    setToggleFailure(null);
    work.then(
      () => setVersion((v) => v + 1),
      (error: unknown) => {
        console.warn("[TaskDetail] Failed to change a plan phase:", error);
        setToggleFailure(`${failure}：${errorText(error)}`);
      },
    );
  };
  const toggle = (planId: string) => change(taskStore.getState().togglePlanStatus(planId), "更新阶段状态失败");
  const remove = (planId: string) => change(taskStore.getState().deletePlan(planId), "删除阶段失败");
  return (
    <section className="flex flex-col gap-2" aria-label="学习计划" data-study-plan="">
      <div className="flex items-center gap-2">
        <h3 className="text-sm font-medium text-text-secondary">学习计划</h3>
        <Button variant="outlined" size="sm" className="ml-auto" loading={generating} onClick={() => void taskService.generatePlanning(task.id)}>
          {!generating && <Sparkles size={14} aria-hidden="true" />}
          {plans.length > 0 ? "重新生成计划" : "生成学习计划"}
        </Button>
      </div>
      <div className="text-sm" data-planning-status={task.planningStatus}>
        <PlanningState task={task} />
      </div>
      {read?.failure && <p className="text-sm text-error">{`读取学习计划失败：${read.failure}`}</p>}
      {read && !read.failure && plans.length === 0 && task.planningStatus !== "generating" && (
        <p className="text-sm text-text-tertiary">还没有学习计划，可以让 AI 根据任务生成。</p>
      )}
      {toggleFailure && <p className="text-sm text-error">{toggleFailure}</p>}
      {plans.length > 0 && (
        <div className="flex items-center gap-2 text-xs text-text-secondary" data-plan-progress="">
          <div className="h-1.5 flex-1 overflow-hidden rounded-full bg-bg-tertiary">
            <div className="h-full rounded-full bg-success" style={{ width: `${Math.round((done / plans.length) * 100)}%` }} />
          </div>
          {`已完成 ${done}/${plans.length} 个阶段`}
        </div>
      )}
      {plans.length > 0 && (
        <ol className="flex flex-col gap-2">
          {plans.map((plan, index) => (
            <li key={plan.id} className="flex gap-2 rounded-md border border-border-light px-3 py-2" data-plan-phase="" data-phase-status={plan.status}>
              <button
                type="button"
                role="checkbox"
                aria-checked={plan.status === "done"}
                aria-label={`${plan.title}：${plan.status === "done" ? "已完成" : "未完成"}`}
                className="mt-0.5 h-fit shrink-0 cursor-pointer rounded-full"
                onClick={() => toggle(plan.id)}
              >
                {plan.status === "done" ? (
                  <CircleCheck size={16} className="text-success" aria-hidden="true" />
                ) : (
                  <Circle size={16} className="text-text-tertiary" aria-hidden="true" />
                )}
              </button>
              <div className="flex min-w-0 flex-1 flex-col gap-0.5">
                <div className="flex items-baseline gap-2">
                  <span className="text-sm font-medium text-text-primary" data-plan-title="">{`${index + 1}. ${plan.title}`}</span>
                  <span className="ml-auto shrink-0 text-xs text-text-tertiary">{`约 ${plan.estimatedDuration} 分钟`}</span>
                  <button type="button" aria-label={`删除阶段 ${plan.title}`} className="flex size-5 shrink-0 cursor-pointer items-center justify-center rounded text-text-tertiary hover:bg-bg-tertiary" onClick={() => remove(plan.id)}>
                    <X size={12} aria-hidden="true" />
                  </button>
                </div>
                {plan.description !== "" && <p className="text-xs whitespace-pre-wrap text-text-secondary">{plan.description}</p>}
              </div>
            </li>
          ))}
        </ol>
      )}
    </section>
  );
}
