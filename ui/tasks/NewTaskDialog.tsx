import { useState } from "react";
import { Button, Dialog } from "../kit";
import { TaskFields, type TaskDraft } from "./TaskFields";
import type { NewTask } from "./types";

const EMPTY_DRAFT: TaskDraft = { title: "", description: "", category: "", priority: "medium", dueDate: "" };

export interface NewTaskDialogProps {
  open: boolean;
  onClose: () => void;
  /** Stores the task; a rejection keeps the dialog open with what was typed. */
  onCreate: (task: NewTask) => Promise<void>;
}

/** The "新建任务" dialog. What was typed stays for the next opening until a task is created. */
export function NewTaskDialog({ open, onClose, onCreate }: NewTaskDialogProps) {
  const [draft, setDraft] = useState<TaskDraft>(EMPTY_DRAFT);
  const [busy, setBusy] = useState(false);
  const edit = (change: Partial<TaskDraft>) => setDraft((current) => ({ ...current, ...change }));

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
        <TaskFields draft={draft} onEdit={edit} idPrefix="new-task" />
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
