import { useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { Search } from "lucide-react";
import { searchTasks, taskDotColor, useListedTasks } from "../tasks";

export interface SearchPaletteProps {
  isOpen: boolean;
  onClose: () => void;
}

const FOCUS_DELAY_MS = 50;
/** The most results listed; a broader query is told how many more it found. */
export const PALETTE_RESULTS = 50;

/** The task search over the whole window (Ctrl+K). */
export function SearchPalette({ isOpen, onClose }: SearchPaletteProps) {
  // The dialog is mounted afresh at each opening, so that it starts with an empty query.
  return isOpen ? <SearchDialog onClose={onClose} /> : null;
}

function SearchDialog({ onClose }: Pick<SearchPaletteProps, "onClose">) {
  const navigate = useNavigate();
  const tasks = useListedTasks();
  const [query, setQuery] = useState("");
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const focus = setTimeout(() => input.current?.focus(), FOCUS_DELAY_MS);
    const overflow = document.body.style.overflow;
    document.body.style.overflow = "hidden";
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    document.addEventListener("keydown", onKeyDown);
    return () => {
      clearTimeout(focus);
      document.body.style.overflow = overflow;
      document.removeEventListener("keydown", onKeyDown);
    };
  }, [onClose]);

  const blank = query.trim() === "";
  const results = searchTasks(tasks, query);

  return (
    <div
      data-testid="search-backdrop"
      className="fixed inset-0 z-50 bg-black/30"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-label="搜索任务"
        className="fade-in-up mx-auto mt-[15vh] w-full max-w-[32rem] overflow-hidden rounded-2xl border border-border bg-bg-primary shadow-2xl"
      >
        <div className="flex items-center gap-2 border-b border-border px-4">
          <Search size={16} className="shrink-0 text-text-muted" aria-hidden="true" />
          <input
            ref={input}
            value={query}
            onChange={(event) => setQuery(event.target.value)}
            placeholder="搜索任务名称及内容..."
            className="h-12 flex-1 bg-transparent text-sm text-text-primary outline-none placeholder:text-text-tertiary"
          />
        </div>
        <div className="max-h-[20rem] overflow-y-auto p-2">
          {blank ? (
            <p className="py-6 text-center text-sm text-text-muted">输入关键词搜索任务</p>
          ) : results.length === 0 ? (
            <p className="py-6 text-center text-sm text-text-muted">未找到相关任务</p>
          ) : (
            <ul>
              {results.slice(0, PALETTE_RESULTS).map((task) => (
                <li key={task.id}>
                  <button
                    type="button"
                    onClick={() => {
                      onClose();
                      navigate("/tasks");
                    }}
                    className="flex w-full cursor-pointer items-center gap-2 rounded-lg px-3 py-2 text-left text-sm hover:bg-bg-secondary"
                  >
                    <span
                      data-testid="task-dot"
                      className="size-2 shrink-0 rounded-full"
                      style={{ backgroundColor: taskDotColor(task) }}
                    />
                    <span className="min-w-0 flex-1 truncate text-text-primary">{task.title}</span>
                    {task.category !== "" && (
                      <span className="shrink-0 rounded bg-bg-secondary px-1.5 py-0.5 text-xs text-text-muted">
                        {task.category}
                      </span>
                    )}
                  </button>
                </li>
              ))}
              {results.length > PALETTE_RESULTS && (
                <li className="px-3 py-2 text-xs text-text-muted" data-palette-more={results.length - PALETTE_RESULTS}>
                  另有 {results.length - PALETTE_RESULTS} 个任务，输入更多文字以缩小范围
                </li>
              )}
            </ul>
          )}
        </div>
      </div>
    </div>
  );
}
