import { useState } from "react";
import { Button, Dialog, Input } from "../kit";
import type { NewTask, TaskPriority } from "./types";

interface Draft {
  title: string;
  description: string;
  category: string;
  priority: TaskPriority;
  dueDate: string;
}

const EMPTY_DRAFT: Draft = { title: "", description: "", category: "", priority: "medium", dueDate: "" };

export interface NewTaskDialogProps {
  open: boolean;
  onClose: () => void;
  /** Stores the task; a rejection keeps the dialog open with what was typed. */
  onCreate: (task: NewTask) => Promise<void>;
}

/** The "新建任务" dialog. What was typed stays for the next opening until a task is created. */
export function NewTaskDialog({ open, onClose, onCreate }: NewTaskDialogProps) {
  const [draft, setDraft] = useState<Draft>(EMPTY_DRAFT);
  const [busy, setBusy] = useState(false);
  const edit = (change: Partial<Draft>) => setDraft((current) => ({ ...current, ...change }));

  const create = async () => {
    const title = draft.title.trim();
    if (title === "" || busy) return;
    setBusy(true);
    try {
      await onCreate({
        title,
        description: draft.description,
        category: draft.category,
        priority: draft.priority,
        status: "pending",
        dueDate: draft.dueDate,
        progress: 0,
        taskType: "custom",
        planningStatus: "none",
        archivedAt: "",
      });
      setDraft(EMPTY_DRAFT);
      onClose();
    } catch {
      // The caller has reported the failure; the input stays for another try.
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog open={open} onClose={onClose} title="新建任务" size="md">
      <div className="flex flex-col gap-3">
        <Input label="任务名称" placeholder="输入任务名称" value={draft.title} onChange={(e) => edit({ title: e.target.value })} />
        <div className="flex flex-col gap-1.5">
          <label htmlFor="new-task-description" className="text-sm font-medium text-text-secondary">
            描述
          </label>
          <textarea
            id="new-task-description"
            rows={3}
            placeholder="任务描述（可选）"
            value={draft.description}
            onChange={(e) => edit({ description: e.target.value })}
            className="w-full resize-none rounded-lg border border-border bg-bg-primary px-3 py-2 text-sm text-text-primary placeholder:text-text-tertiary focus:border-brand-500 focus:ring-2 focus:ring-brand-500/30 focus:outline-none"
          />
        </div>
        <div className="flex gap-3">
          <Input label="分类" placeholder="如：数学、英语" value={draft.category} onChange={(e) => edit({ category: e.target.value })} />
          <div className="flex w-full flex-col gap-1.5">
            <label htmlFor="new-task-priority" className="text-sm font-medium text-text-secondary">
              优先级
            </label>
            <select
              id="new-task-priority"
              value={draft.priority}
              onChange={(e) => edit({ priority: e.target.value as TaskPriority })}
              className="h-9 w-full rounded-lg border border-border bg-bg-primary px-3 text-sm text-text-primary"
            >
              <option value="low">低</option>
              <option value="medium">中</option>
              <option value="high">高</option>
            </select>
          </div>
        </div>
        <Input label="截止日期" type="date" value={draft.dueDate} onChange={(e) => edit({ dueDate: e.target.value })} />
        <div className="mt-2 flex justify-end gap-2">
          <Button variant="outlined" onClick={onClose}>
            取消
          </Button>
          <Button variant="primary" loading={busy} onClick={() => void create()}>
            创建
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
