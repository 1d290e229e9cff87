// The "编辑任务" dialog of the task detail: the typed fields of a task, saved
// together.
import { useState } from "react";
import { Button, Dialog } from "../kit";
import { TaskFields, type TaskDraft } from "./TaskFields";
import type { Task, TaskPatch } from "./types";

export const TITLE_REQUIRED = "任务名称不能为空";

export interface EditTaskDialogProps {
  task: Task;
  onClose: () => void;
  /** Stores the change and reports a failure; resolves with whether it was stored. */
  onSave: (patch: TaskPatch) => Promise<boolean>;
}

const draftOf = (task: Task): TaskDraft => ({
  title: task.title,
  description: task.description,
  category: task.category,
  priority: task.priority,
  dueDate: task.dueDate,
});

export function EditTaskDialog({ task, onClose, onSave }: EditTaskDialogProps) {
  const [draft, setDraft] = useState<TaskDraft>(() => draftOf(task));
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const edit = (change: Partial<TaskDraft>) => setDraft((current) => ({ ...current, ...change }));

  const save = async () => {
    const title = draft.title.trim();
    if (title === "") return setProblem(TITLE_REQUIRED);
    if (busy) return;
    setBusy(true);
    setProblem(null);
    const saved = await onSave({ ...draft, title, category: draft.category.trim() });
    setBusy(false);
    // A refused save has been reported; what was typed stays for another try.
    if (saved) onClose();
  };

  return (
    <Dialog open onClose={onClose} title="编辑任务" size="md">
      <div className="flex flex-col gap-3">
        <TaskFields draft={draft} onEdit={edit} idPrefix="edit-task" />
        {problem && (
          <p role="alert" className="text-sm text-error">
            {problem}
          </p>
        )}
        <div className="mt-2 flex justify-end gap-2">
          <Button variant="outlined" onClick={onClose}>
            取消
          </Button>
          <Button variant="primary" loading={busy} onClick={() => void save()}>
            保存
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
