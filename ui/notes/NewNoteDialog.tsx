import { useState, type FormEvent } from "react";
import { Button, Dialog, Input } from "../kit";

export interface NewNoteDialogProps {
  open: boolean;
  onClose: () => void;
  /** Creates the note; answers whether one was made, so that the dialog knows whether to close. */
  onCreate: (title: string, subject: string) => Promise<boolean>;
}

export function NewNoteDialog({ open, onClose, onCreate }: NewNoteDialogProps) {
  const [title, setTitle] = useState("");
  const [subject, setSubject] = useState("");
  const [creating, setCreating] = useState(false);
  const blank = title.trim() === "";

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (blank || creating) return;
    setCreating(true);
    const created = await onCreate(title.trim(), subject.trim());
    setCreating(false);
    if (created) {
      setTitle("");
      setSubject("");
    }
  }

  return (
    <Dialog open={open} onClose={onClose} title="新建笔记" size="sm">
      <form className="flex flex-col gap-4" onSubmit={submit}>
        <Input label="标题" placeholder="笔记标题" autoFocus value={title} onChange={(e) => setTitle(e.target.value)} />
        <Input
          label="科目（可选）"
          placeholder="如：数学、英语"
          value={subject}
          onChange={(e) => setSubject(e.target.value)}
        />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="outlined" onClick={onClose}>
            取消
          </Button>
          <Button type="submit" disabled={blank} loading={creating}>
            创建
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
