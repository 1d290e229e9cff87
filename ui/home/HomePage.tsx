// The home dashboard at "/home", the screen the program opens on: task
// statistics, the task board, the project timeline and the study report card.
import { lazy, Suspense, useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { useStore } from "zustand";
import { ArrowUpDown, CircleCheck, Funnel, LayoutGrid, ListTodo, Loader, TriangleAlert } from "lucide-react";
import { PageTransition } from "../kit";
import { TaskCardStack, taskStore, type Task } from "../tasks";
import { boardTasks, dueTodayTrend, openTasks } from "./board";
import { CategoryFilterList } from "./CategoryFilterList";
import { categoryColor } from "./categoryColor";
import { ProjectTimeline } from "./ProjectTimeline";
import { StatCard } from "./StatCard";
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

const idleButton = "flex cursor-pointer items-center gap-1 rounded-md px-2 py-1 text-xs text-text-secondary hover:bg-bg-secondary";

// The board holds the tasks the student still acts on; the card stack draws
// the most pressing of them on top, as many as it shows legibly.
function TaskBoard({ tasks }: { tasks: readonly Task[] }) {
  const navigate = useNavigate();
  const [selected, setSelected] = useState<string | null>(null);
  const open = useMemo(() => openTasks(tasks), [tasks]);
  const shown = useMemo(() => boardTasks(open, selected), [open, selected]);
  const stacked = useMemo(() => [...shown].reverse(), [shown]);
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
          <button type="button" className={idleButton}>
            <Funnel size={14} aria-hidden="true" />
            筛选
          </button>
          <button type="button" className={idleButton}>
            <ArrowUpDown size={14} aria-hidden="true" />
            排序
          </button>
          <button type="button" aria-label="网格" className={idleButton}>
            <LayoutGrid size={14} aria-hidden="true" />
          </button>
        </div>
      </div>
      <div className="flex min-h-0 flex-1 gap-3">
        <CategoryFilterList tasks={open} selected={selected} onSelect={setSelected} />
        <div className="min-w-0 flex-1 overflow-hidden" data-board-stack="">
          <TaskCardStack tasks={stacked} onJump={() => navigate("/tasks")} />
        </div>
      </div>
    </section>
  );
}

export function HomePage() {
  const tasks = useStore(taskStore, (state) => state.tasks);
  const loaded = useStore(taskStore, (state) => state.loaded);
  const navigate = useNavigate();

  useEffect(() => {
    void taskStore.getState().loadFromDB();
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
          <TaskBoard tasks={tasks} />
          <ProjectTimeline tasks={tasks} />
          <section className="rounded-xl border border-border bg-card p-4">
            <div className="mb-3 flex items-center">
              <h2 className="text-sm font-semibold text-text-primary">学情分析</h2>
              <button type="button" className="ml-auto cursor-pointer text-xs text-brand-500 hover:underline" onClick={() => navigate("/insights")}>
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
