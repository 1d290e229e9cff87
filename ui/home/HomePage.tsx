// The home dashboard at "/home", the screen the program opens on: task
// statistics, the task board, the project timeline and the study report card.
import { lazy, Suspense, useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { useStore } from "zustand";
import { ArrowUpDown, CircleCheck, Funnel, LayoutGrid, ListTodo, Loader, TriangleAlert } from "lucide-react";
import { LoadFailedNotice, PageTransition } from "../kit";
import { cx } from "../kit/cx";
import { TaskCardStack, taskStore, type Task } from "../tasks";
import { BOARD_ORDERS, BOARD_STATUSES, boardTasks, DEFAULT_VIEW, dueTodayTrend, openTasks, type BoardView } from "./board";
import { BoardMenu } from "./BoardMenu";
import { CategoryFilterList } from "./CategoryFilterList";
import { categoryColor } from "./categoryColor";
import { ProjectTimeline } from "./ProjectTimeline";
import { StatCard } from "./StatCard";
import { TaskGrid } from "./TaskGrid";
import { localDateText } from "./timeline";

// The report card is prepared only when the home screen is first shown.
const InsightsSummary = lazy(() => import("../insights").then(({ InsightsSummary }) => ({ default: InsightsSummary })));

function Loading({ className }: { className: string }) {
  return <div className={`flex items-center justify-center text-sm text-text-tertiary ${className}`}>加载中...</div>;
}

// Of the four figures only the tasks due today have a yesterday to compare
// with (their due dates); the store keeps no history of statuses, so the
// other tiles show no trend.
function StatTiles({ tasks }: { tasks: readonly Task[] }) {
  const stats = taskStore.getState().getStats();
  const today = localDateText(new Date());
  const dueToday = tasks.filter((task) => task.dueDate === today).length;
  return (
    <div className="grid grid-cols-4 gap-3">
      <StatCard label="今日待办" value={dueToday} icon={ListTodo} trend={dueTodayTrend(tasks)} />
      <StatCard label="进行中" value={stats.doing} icon={Loader} trend={null} />
      <StatCard label="已完成" value={stats.done} icon={CircleCheck} trend={null} />
      <StatCard label="逾期任务" value={stats.overdue} icon={TriangleAlert} trend={null} />
    </div>
  );
}

const iconButton = "flex cursor-pointer items-center gap-1 rounded-md px-2 py-1 text-xs hover:bg-bg-secondary";

// The board holds the tasks the student still acts on, of the chosen
// category and status, in the chosen order; the card stack draws the first
// of them on top, as many as it shows legibly, the grid the first twelve.
function TaskBoard({ tasks, loadError }: { tasks: readonly Task[]; loadError: string | null }) {
  const navigate = useNavigate();
  const [view, setView] = useState<BoardView>(DEFAULT_VIEW);
  const [grid, setGrid] = useState(false);
  const open = useMemo(() => openTasks(tasks), [tasks]);
  const shown = useMemo(() => boardTasks(open, view), [open, view]);
  const stacked = useMemo(() => [...shown].reverse(), [shown]);
  const selected = view.category;
  const setSelected = (category: string | null) => setView((current) => ({ ...current, category }));
  return (
    <section className="flex flex-col rounded-xl border border-border bg-card p-4" style={{ height: 380 }} data-task-board="">
      <div className="mb-3 flex items-center gap-2">
        <h2 className="text-sm font-semibold text-text-primary">任务看板</h2>
        {selected !== null && (
          <span className="flex items-center gap-1 rounded-full px-2 py-0.5 text-xs" style={{ color: categoryColor(selected), background: `${categoryColor(selected)}15` }} data-board-chip="">
            {selected}
            <button type="button" aria-label="清除筛选" className="cursor-pointer" onClick={() => setSelected(null)}>
              ×
            </button>
          </span>
        )}
        <span className="text-xs text-text-muted" data-board-count="">
          {shown.length} 个任务
        </span>
        <div className="ml-auto flex items-center gap-1">
          <BoardMenu
            label="筛选"
            icon={<Funnel size={14} aria-hidden="true" />}
            value={view.status}
            choices={BOARD_STATUSES}
            active={view.status !== DEFAULT_VIEW.status}
            onChoose={(status) => setView((current) => ({ ...current, status }))}
          />
          <BoardMenu
            label="排序"
            icon={<ArrowUpDown size={14} aria-hidden="true" />}
            value={view.order}
            choices={BOARD_ORDERS}
            active={view.order !== DEFAULT_VIEW.order}
            onChoose={(order) => setView((current) => ({ ...current, order }))}
          />
          <button
            type="button"
            aria-label="网格"
            aria-pressed={grid}
            title={grid ? "卡片堆叠" : "网格"}
            onClick={() => setGrid((was) => !was)}
            className={cx(iconButton, grid ? "text-brand-500" : "text-text-secondary")}
          >
            <LayoutGrid size={14} aria-hidden="true" />
          </button>
        </div>
      </div>
      <div className="flex min-h-0 flex-1 gap-3">
        <CategoryFilterList tasks={open} selected={selected} onSelect={setSelected} />
        <div className="min-w-0 flex-1 overflow-hidden" data-board-stack="">
          {loadError !== null ? (
            <LoadFailedNotice what="任务" reason={loadError} />
          ) : grid ? (
            <TaskGrid tasks={shown} onJump={() => navigate("/tasks")} />
          ) : (
            <TaskCardStack tasks={stacked} onJump={() => navigate("/tasks")} />
          )}
        </div>
      </div>
    </section>
  );
}

export function HomePage() {
  const tasks = useStore(taskStore, (state) => state.tasks);
  const loaded = useStore(taskStore, (state) => state.loaded);
  const loadError = useStore(taskStore, (state) => state.loadError);
  const navigate = useNavigate();

  // A visit reads the table only when memory may not hold what it stores:
  // five years of tasks with their subtasks are tens of thousands of rows,
  // whose reading held the window still for seconds on every visit.
  useEffect(() => {
    void taskStore.getState().refreshFromDB();
  }, []);

  if (!loaded) return <Loading className="h-full" />;

  return (
    <PageTransition>
      <div className="h-full overflow-y-auto" data-screen="home">
        <div className="mx-auto flex max-w-6xl flex-col gap-4 p-6">
          <div>
            <h1 className="text-xl font-bold text-text-primary">任务管理</h1>
            <p className="mt-0.5 text-xs text-text-muted">高效规划 · 智能协同 · 结果驱动</p>
          </div>
          <StatTiles tasks={tasks} />
          <TaskBoard tasks={tasks} loadError={loadError} />
          <ProjectTimeline tasks={tasks} />
          <section className="rounded-xl border border-border bg-card p-4">
            <div className="mb-3 flex items-center">
              <h2 className="text-sm font-semibold text-text-primary">学情分析</h2>
              <button type="button" className="ml-auto cursor-pointer text-xs text-brand-ink hover:underline" onClick={() => navigate("/insights")}>
                查看完整分析 →
              </button>
            </div>
            <Suspense fallback={<Loading className="h-32" />}>
              <InsightsSummary />
            </Suspense>
          </section>
        </div>
      </div>
    </PageTransition>
  );
}
