// A task's detail on the tasks screen: its fields, subtasks, dependencies and
// study plan, with every change the task store offers for one task.
import { useState, type ReactNode } from "react";
import { Archive, ArchiveRestore, Calendar, Check, MessageSquare, Pencil, SkipForward, Trash2 } from "lucide-react";
import { Button } from "../kit";
import { cx } from "../kit/cx";
import { DependencyList } from "./DependencyList";
import { EditTaskDialog } from "./EditTaskDialog";
import { StudyPlanSection } from "./StudyPlanSection";
import { SubtaskList } from "./SubtaskList";
import { PRIORITY_LOOK, STATUS_LOOK, shownProgress, statusLook, UNCATEGORISED } from "./taskList";
import { taskStore } from "./taskStore";
import type { Task, TaskStatus } from "./types";

export interface TaskDetailProps {
  task: Task;
  /** Runs a store action and reports its failure; resolves with whether it succeeded. */
  run: (work: () => Promise<unknown>) => Promise<boolean>;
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

export function TaskDetail({ task, run, onDiscuss, onDelete }: TaskDetailProps) {
  const [editing, setEditing] = useState(false);
  const priority = PRIORITY_LOOK[task.priority];
  const status = statusLook(task.status);
  const progress = shownProgress(task);
  const store = taskStore.getState;
  return (
    <div className="mx-auto flex max-w-2xl flex-col gap-5 p-6" data-task-detail={task.id}>
      <div className="flex flex-col gap-2">
        <div className="flex items-start gap-2">
          <h2 className="min-w-0 flex-1 text-xl font-semibold text-text-primary">{task.title}</h2>
          <Button variant="outlined" size="sm" onClick={() => setEditing(true)}>
            <Pencil size={14} aria-hidden="true" /> 编辑
          </Button>
        </div>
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
            onChange={(event) => void run(() => store().updateTask(task.id, { status: event.target.value as TaskStatus }))}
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

      <SubtaskList task={task} run={run} />

      <DependencyList task={task} run={run} />

      <StudyPlanSection task={task} />

      <div className="flex flex-wrap gap-2">
        {task.status !== "done" && (
          <Button variant="outlined" size="sm" onClick={() => void run(() => store().completeTask(task.id))}>
            <Check size={14} aria-hidden="true" /> 完成
          </Button>
        )}
        {task.status !== "skipped" && task.status !== "done" && (
          <Button variant="outlined" size="sm" onClick={() => void run(() => store().skipTask(task.id))}>
            <SkipForward size={14} aria-hidden="true" /> 跳过
          </Button>
        )}
        {task.status === "archived" ? (
          <Button variant="outlined" size="sm" onClick={() => void run(() => store().unarchiveTask(task.id))}>
            <ArchiveRestore size={14} aria-hidden="true" /> 取消归档
          </Button>
        ) : (
          <Button variant="outlined" size="sm" onClick={() => void run(() => store().archiveTask(task.id))}>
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
      {editing && <EditTaskDialog task={task} onClose={() => setEditing(false)} onSave={(patch) => run(() => store().updateTask(task.id, patch))} />}
    </div>
  );
}
