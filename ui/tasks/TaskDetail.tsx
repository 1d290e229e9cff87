import type { ReactNode } from "react";
import { Archive, Calendar, Check, CheckCircle2, Circle, MessageSquare, Trash2 } from "lucide-react";
import { Button } from "../kit";
import { cx } from "../kit/cx";
import { StudyPlanSection } from "./StudyPlanSection";
import { PRIORITY_LOOK, STATUS_LOOK, shownProgress, statusLook, UNCATEGORISED } from "./taskList";
import type { Task, TaskStatus } from "./types";

export interface TaskDetailProps {
  task: Task;
  onStatus: (status: TaskStatus) => void;
  onToggleSubtask: (subtaskId: string) => void;
  onComplete: () => void;
  onArchive: () => void;
  onDiscuss: () => void;
  onDelete: () => void;
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <div className="text-xs text-text-tertiary">{label}</div>
      <div className="text-sm text-text-primary">{children}</div>
    </div>
  );
}

export function TaskDetail({ task, onStatus, onToggleSubtask, onComplete, onArchive, onDiscuss, onDelete }: TaskDetailProps) {
  const priority = PRIORITY_LOOK[task.priority];
  const status = statusLook(task.status);
  const progress = shownProgress(task);
  const doneCount = task.subtasks.filter((subtask) => subtask.done).length;
  return (
    <div className="mx-auto flex max-w-2xl flex-col gap-5 p-6" data-task-detail={task.id}>
      <div className="flex flex-col gap-2">
        <h2 className="text-xl font-semibold text-text-primary">{task.title}</h2>
        <div className="flex gap-2">
          <span className={cx("rounded px-2 py-0.5 text-xs", priority.badge)}>{`${priority.label}优先级`}</span>
          <span className={cx("rounded px-2 py-0.5 text-xs", status.badge)} data-status-badge="">
            {status.label}
          </span>
        </div>
      </div>

      {task.description !== "" && (
        <div className="flex flex-col gap-1">
          <h3 className="text-sm font-medium text-text-secondary">描述</h3>
          <p className="text-sm whitespace-pre-wrap text-text-primary">{task.description}</p>
        </div>
      )}

      <div className="grid grid-cols-2 gap-4">
        <Field label="分类">{task.category || UNCATEGORISED}</Field>
        <Field label="截止日期">
          <span className="flex items-center gap-1">
            <Calendar size={14} aria-hidden="true" />
            {task.dueDate || "未设置"}
          </span>
        </Field>
        <Field label="状态">
          <select
            aria-label="状态"
            value={task.status}
            onChange={(event) => onStatus(event.target.value as TaskStatus)}
            className="h-8 rounded-md border border-border bg-bg-primary px-2 text-sm"
          >
            {STATUS_LOOK.map((look) => (
              <option key={look.status} value={look.status}>
                {look.label}
              </option>
            ))}
          </select>
        </Field>
        <Field label="进度">
          <span className="flex items-center gap-2">
            <span className="h-2 flex-1 overflow-hidden rounded-full bg-bg-tertiary">
              <span className="block h-full rounded-full bg-brand-500" style={{ width: `${progress}%` }} />
            </span>
            <span data-progress="">{`${progress}%`}</span>
          </span>
        </Field>
      </div>

      {task.subtasks.length > 0 && (
        <div className="flex flex-col gap-2">
          <h3 className="text-sm font-medium text-text-secondary">
            {`子任务 (${doneCount}/${task.subtasks.length})`}
          </h3>
          {task.subtasks.map((subtask) => (
            <button
              key={subtask.id}
              type="button"
              aria-pressed={subtask.done}
              onClick={() => onToggleSubtask(subtask.id)}
              className="flex cursor-pointer items-center gap-2 rounded-md px-2 py-1 text-left text-sm hover:bg-bg-secondary"
            >
              {subtask.done ? (
                <CheckCircle2 size={16} className="shrink-0 text-success" aria-hidden="true" />
              ) : (
                <Circle size={16} className="shrink-0 text-text-tertiary" aria-hidden="true" />
              )}
              <span className={subtask.done ? "text-text-tertiary line-through" : "text-text-primary"}>{subtask.title}</span>
            </button>
          ))}
        </div>
      )}

      <StudyPlanSection task={task} />

      <div className="flex flex-wrap gap-2">
        {task.status !== "done" && (
          <Button variant="outlined" size="sm" onClick={onComplete}>
            <Check size={14} aria-hidden="true" /> 完成
          </Button>
        )}
        {task.status !== "archived" && (
          <Button variant="outlined" size="sm" onClick={onArchive}>
            <Archive size={14} aria-hidden="true" /> 归档
          </Button>
        )}
        <Button variant="outlined" size="sm" onClick={onDiscuss}>
          <MessageSquare size={14} aria-hidden="true" /> 讨论此任务
        </Button>
        <Button variant="danger" size="sm" onClick={onDelete}>
          <Trash2 size={14} aria-hidden="true" /> 删除
        </Button>
      </div>
    </div>
  );
}
