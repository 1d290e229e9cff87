// The fields of a task that the student types: used by the new-task dialog and
// the edit dialog of the task detail.
import { Input } from "../kit";
import type { TaskPriority } from "./types";

export interface TaskDraft {
  title: string;
  description: string;
  category: string;
  priority: TaskPriority;
  dueDate: string;
}

export function TaskFields({ draft, onEdit, idPrefix }: { draft: TaskDraft; onEdit: (change: Partial<TaskDraft>) => void; idPrefix: string }) {
  return (
    <>
      <Input label="任务名称" placeholder="输入任务名称" value={draft.title} onChange={(e) => onEdit({ title: e.target.value })} />
      <div className="flex flex-col gap-1.5">
        <label htmlFor={`${idPrefix}-description`} className="text-sm font-medium text-text-secondary">
          描述
        </label>
        <textarea
          id={`${idPrefix}-description`}
          rows={3}
          placeholder="任务描述（可选）"
          value={draft.description}
          onChange={(e) => onEdit({ description: e.target.value })}
          className="w-full resize-none rounded-lg border border-border bg-bg-primary px-3 py-2 text-sm text-text-primary placeholder:text-text-tertiary focus:border-brand-500 focus:ring-2 focus:ring-brand-500/30 focus:outline-none"
        />
      </div>
      <div className="flex gap-3">
        <Input label="分类" placeholder="如：数学、英语" value={draft.category} onChange={(e) => onEdit({ category: e.target.value })} />
        <div className="flex w-full flex-col gap-1.5">
          <label htmlFor={`${idPrefix}-priority`} className="text-sm font-medium text-text-secondary">
            优先级
          </label>
          <select
            id={`${idPrefix}-priority`}
            value={draft.priority}
            onChange={(e) => onEdit({ priority: e.target.value as TaskPriority })}
            className="h-9 w-full rounded-lg border border-border bg-bg-primary px-3 text-sm text-text-primary"
          >
            <option value="low">低</option>
            <option value="medium">中</option>
            <option value="high">高</option>
          </select>
        </div>
      </div>
      <Input label="截止日期" type="date" value={draft.dueDate} onChange={(e) => onEdit({ dueDate: e.target.value })} />
    </>
  );
}
