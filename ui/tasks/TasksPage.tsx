// The tasks screen at "/tasks": the grouped, searchable list on the left and
// the selected task's detail on the right.
import { useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { useStore } from "zustand";
import { ChevronDown, ChevronRight, Folder, List, Plus, Search } from "lucide-react";
import { errorText } from "../bridge/errorText";
import { Button, LoadFailedNotice, useCreateRequest, useScrollView, useToast } from "../kit";
import { cx } from "../kit/cx";
import { settingsStore, type BoardDensity } from "../settings";
import { NewTaskDialog } from "./NewTaskDialog";
import { TaskDetail } from "./TaskDetail";
import { chatPathForTask, groupTasksForList, PRIORITY_LOOK, statusLook, type CategoryGroup } from "./taskList";
import { listWindow } from "./taskListWindow";
import { taskStore } from "./taskStore";
import type { NewTask, Task } from "./types";

// How far apart the board's rows stand, by the 黑板密度 setting: the padding
// and the whole row's height in rem (a line of small text is 1.25rem).
const ROW_DENSITY: Record<BoardDensity, { padding: string; rem: number }> = {
  dense: { padding: "py-0.5", rem: 1.5 },
  moderate: { padding: "py-1.5", rem: 2 },
  loose: { padding: "py-3", rem: 2.75 },
};
const HEADER_REM = 2;
// Rows are drawn this far beyond the scrolled view, in views.
const DRAWN_MARGIN = 0.5;

function TaskRow({ task, selected, top, onSelect }: { task: Task; selected: boolean; top: number; onSelect: () => void }) {
  const status = statusLook(task.status);
  const density = useStore(settingsStore, (state) => state.boardDensity);
  return (
    <button
      type="button"
      onClick={onSelect}
      aria-current={selected ? "true" : undefined}
      data-task-row={task.id}
      data-density={density}
      className={cx(
        "absolute inset-x-0 flex cursor-pointer items-center gap-2 overflow-hidden pr-2 pl-3 text-left text-sm",
        ROW_DENSITY[density].padding,
        selected ? "border-r-2 border-r-brand-500 bg-brand-50 text-text-primary" : "text-text-secondary hover:bg-bg-secondary",
      )}
      style={{ top, height: `${ROW_DENSITY[density].rem}rem`, borderLeft: `3px solid ${PRIORITY_LOOK[task.priority].border}` }}
    >
      <span className="min-w-0 flex-1 truncate">{task.title}</span>
      <span className={cx("shrink-0 rounded px-1.5 text-[0.625rem] leading-4", status.badge)}>{status.label}</span>
    </button>
  );
}

interface TaskListColumnProps {
  groups: CategoryGroup<Task>[];
  // Why the tasks could not be read, shown instead of an empty list.
  loadError: string | null;
  collapsed: ReadonlySet<string>;
  selectedId: string | null;
  onToggle: (category: string) => void;
  onSelect: (id: string) => void;
}

// The grouped list, of which only the rows in and around the scrolled view
// are drawn. Before the column has a height (or where nothing lays it out)
// the window's height stands in for it.
function TaskListColumn({ groups, loadError, collapsed, selectedId, onToggle, onSelect }: TaskListColumnProps) {
  const density = useStore(settingsStore, (state) => state.boardDensity);
  const [column, view] = useScrollView<HTMLElement>();
  const remPx = Number.parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
  const viewHeight = view.height || window.innerHeight;
  const headerHeight = HEADER_REM * remPx;
  const rowHeight = ROW_DENSITY[density].rem * remPx;
  const laid = listWindow(groups, collapsed, {
    headerHeight,
    rowHeight,
    scrollTop: view.scrollTop,
    viewHeight,
    margin: viewHeight * DRAWN_MARGIN,
  });
  return (
    <nav ref={column} className="shrink-0 overflow-y-auto border-r border-border py-2" style={{ width: 280 }} aria-label="任务列表">
      {loadError !== null && <LoadFailedNotice what="任务" reason={loadError} />}
      {groups.length === 0 ? (
        loadError === null && (
          <div className="flex flex-col items-center gap-2 py-10 text-sm text-text-tertiary">
            <List size={24} aria-hidden="true" />
            暂无任务
          </div>
        )
      ) : (
        <div className="relative" style={{ height: laid.height }}>
          {laid.groups.map(({ category, tasks: members, open, top, height, first, end }) => (
            <div key={category} role="group" aria-label={category} className="absolute inset-x-0" style={{ top, height }}>
              <button
                type="button"
                aria-expanded={open}
                onClick={() => onToggle(category)}
                className="flex w-full cursor-pointer items-center gap-1.5 px-3 text-left text-sm font-medium text-text-primary hover:bg-bg-secondary"
                style={{ height: headerHeight }}
              >
                {open ? <ChevronDown size={14} aria-hidden="true" /> : <ChevronRight size={14} aria-hidden="true" />}
                <Folder size={14} className="text-text-tertiary" aria-hidden="true" />
                <span className="min-w-0 flex-1 truncate">{category}</span>
                <span className="text-xs text-text-tertiary" data-group-count="">
                  {members.length}
                </span>
              </button>
              {members.slice(first, end).map((task, index) => (
                <TaskRow
                  key={task.id}
                  task={task}
                  top={headerHeight + (first + index) * rowHeight}
                  selected={task.id === selectedId}
                  onSelect={() => onSelect(task.id)}
                />
              ))}
            </div>
          ))}
        </div>
      )}
    </nav>
  );
}

export function TasksPage() {
  const tasks = useStore(taskStore, (state) => state.tasks);
  const loaded = useStore(taskStore, (state) => state.loaded);
  const loadError = useStore(taskStore, (state) => state.loadError);
  const navigate = useNavigate();
  const { toast } = useToast();
  const [search, setSearch] = useState("");
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(() => new Set());
  const [dialogOpen, setDialogOpen] = useState(false);
  useCreateRequest(setDialogOpen);

  useEffect(() => {
    void taskStore.getState().loadFromDB();
  }, []);

  const groups = useMemo(() => groupTasksForList(tasks, search), [tasks, search]);
  const selected = tasks.find((task) => task.id === selectedId);

  // Store actions reject with a message the student can read; none fails silently.
  const run = (work: () => Promise<unknown>): Promise<boolean> =>
    work().then(
      () => true,
      (error: unknown) => {
        toast("error", errorText(error));
        return false;
      },
    );

  const toggleGroup = (category: string) =>
    setCollapsed((current) => {
      const next = new Set(current);
      if (next.has(category)) next.delete(category);
      else next.add(category);
      return next;
    });

  const create = async (input: NewTask) => {
    try {
      await taskStore.getState().addTask(input);
    } catch (error) {
      toast("error", `创建任务失败：${errorText(error)}`);
      throw error;
    }
  };

  if (!loaded) {
    return <div className="flex h-full items-center justify-center text-sm text-text-tertiary">加载中...</div>;
  }

  return (
    <div className="flex h-full flex-col" data-screen="tasks">
      <header className="flex h-14 shrink-0 items-center gap-3 border-b border-border px-4">
        <List size={18} className="text-text-secondary" aria-hidden="true" />
        <h1 className="text-base font-semibold text-text-primary">任务</h1>
        <div className="ml-auto flex items-center gap-2">
          <div className="relative">
            <Search size={14} className="absolute top-1/2 left-2.5 -translate-y-1/2 text-text-tertiary" aria-hidden="true" />
            <input
              type="search"
              aria-label="搜索任务"
              placeholder="搜索任务..."
              value={search}
              onChange={(event) => setSearch(event.target.value)}
              className="h-8 w-56 rounded-lg border border-border bg-bg-primary pr-2 pl-8 text-sm text-text-primary placeholder:text-text-tertiary focus:border-brand-500 focus:outline-none"
            />
          </div>
          <Button size="sm" onClick={() => setDialogOpen(true)}>
            <Plus size={14} aria-hidden="true" /> 新增任务
          </Button>
        </div>
      </header>

      <div className="flex min-h-0 flex-1">
        <TaskListColumn
          groups={groups}
          loadError={loadError}
          collapsed={collapsed}
          selectedId={selectedId}
          onToggle={toggleGroup}
          onSelect={setSelectedId}
        />

        <main className="min-w-0 flex-1 overflow-y-auto">
          {selected ? (
            <TaskDetail
              task={selected}
              run={run}
              onDiscuss={() => navigate(chatPathForTask(selected))}
              onDelete={() =>
                void run(async () => {
                  await taskStore.getState().deleteTask(selected.id);
                  setSelectedId(null);
                })
              }
            />
          ) : (
            <div className="flex h-full items-center justify-center text-sm text-text-tertiary">请选择一个任务</div>
          )}
        </main>
      </div>

      <NewTaskDialog open={dialogOpen} onClose={() => setDialogOpen(false)} onCreate={create} />
    </div>
  );
}
