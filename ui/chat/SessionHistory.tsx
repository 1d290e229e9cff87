// The stored conversations beside the chat, most recently updated first:
// open one, start a new one, or delete one after a confirmation. Years of
// use leave thousands: only the rows near the view are rendered.
import { MessageSquarePlus, Trash2 } from "lucide-react";
import { useRef, useState } from "react";
import { Button, Dialog, LoadFailedNotice, localMinute, useRowWindow } from "../kit";
import { sessionStore } from "./sessionStore";
import type { Session } from "./types";

/** The height of one conversation's row. */
const ROW_REM = 3;

export interface SessionHistoryProps {
  openId: string | null;
  /** While a reply streams, the conversation cannot be changed. */
  busy: boolean;
  onOpen: (id: string) => void;
  onNew: () => void;
  onDelete: (id: string) => Promise<void>;
}

export function SessionHistory({ openId, busy, onOpen, onNew, onDelete }: SessionHistoryProps) {
  const sessions = sessionStore((s) => s.sessions);
  const loadError = sessionStore((s) => s.loadError);
  const [doomed, setDoomed] = useState<Session | null>(null);
  const [deleting, setDeleting] = useState(false);
  const list = useRef<HTMLDivElement>(null);
  const rows = useRowWindow(list, sessions.length, ROW_REM);

  const confirmDelete = async () => {
    if (!doomed) return;
    setDeleting(true);
    try {
      await onDelete(doomed.id);
    } finally {
      setDeleting(false);
      setDoomed(null);
    }
  };

  return (
    <aside className="flex w-56 shrink-0 flex-col border-r border-border" aria-label="历史对话" data-session-history="">
      <div className="flex h-10 shrink-0 items-center justify-between border-b border-border px-3">
        <span className="text-sm font-medium text-text-primary">历史对话</span>
        <button
          type="button"
          className="flex items-center gap-1 rounded-md px-1.5 py-0.5 text-xs text-brand-ink hover:bg-bg-secondary disabled:opacity-50"
          disabled={busy}
          onClick={onNew}
        >
          <MessageSquarePlus className="size-3.5" aria-hidden="true" />
          新对话
        </button>
      </div>
      <div ref={list} className="min-h-0 flex-1 overflow-y-auto">
        <ul className="px-1.5" style={{ paddingTop: `calc(0.375rem + ${rows.before}px)`, paddingBottom: `calc(0.375rem + ${rows.after}px)` }}>
          {loadError !== null && (
            <li>
              <LoadFailedNotice what="对话" reason={loadError} />
            </li>
          )}
          {sessions.length === 0 && loadError === null && <li className="px-2 py-3 text-center text-xs text-text-muted">还没有对话</li>}
          {sessions.slice(rows.start, rows.end).map((session) => (
            <li key={session.id} className="group relative" style={{ height: `${ROW_REM}rem` }} data-session-id={session.id}>
              <button
                type="button"
                className={`flex h-full w-full flex-col items-start justify-center rounded-md px-2 py-1.5 pr-7 text-left disabled:opacity-60 ${session.id === openId ? "bg-brand-50 text-brand-700" : "text-text-primary hover:bg-bg-secondary"}`}
                aria-current={session.id === openId ? "true" : undefined}
                disabled={busy}
                onClick={() => onOpen(session.id)}
              >
                <span className="w-full truncate text-sm">{session.title}</span>
                <span className="text-[0.625rem] text-text-muted">{localMinute(new Date(session.updatedAt).toISOString())}</span>
              </button>
              <button
                type="button"
                className="absolute top-1.5 right-1 rounded p-1 text-text-tertiary opacity-0 group-hover:opacity-100 focus:opacity-100 hover:text-error disabled:hidden"
                aria-label={`删除对话「${session.title}」`}
                title="删除对话"
                disabled={busy}
                onClick={() => setDoomed(session)}
              >
                <Trash2 className="size-3.5" aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      </div>
      <Dialog
        open={doomed !== null}
        onClose={() => setDoomed(null)}
        title="删除对话"
        description={doomed ? `确定删除「${doomed.title}」吗？其中的消息会一并删除，无法恢复。` : undefined}
        size="sm"
      >
        <div className="flex justify-end gap-2">
          <Button variant="outlined" size="sm" onClick={() => setDoomed(null)}>
            取消
          </Button>
          <Button variant="danger" size="sm" disabled={deleting} onClick={() => void confirmDelete()}>
            删除
          </Button>
        </div>
      </Dialog>
    </aside>
  );
}
