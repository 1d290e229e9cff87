// The project timeline card of the home dashboard: the tasks with a due date
// as bars ending on that day, in lanes per category; with many of them, those
// due nearest to today.
import { getTaskUrgencyColor, type Task } from "../tasks";
import { categoryColor } from "./categoryColor";
import {
  barWidthPercent,
  isSameDay,
  layoutTimeline,
  positionPercent,
  tickLabel,
  timelineTasks,
  type TimelineBar,
  type TimelineLayout,
} from "./timeline";

const LANE_HEIGHT = 32;
const BAR_HEIGHT = 20;
const LABEL_COLUMN = 56;

function finished(task: Task): boolean {
  return task.status === "done" || task.status === "archived";
}

function Bar({ layout, bar, now }: { layout: TimelineLayout; bar: TimelineBar; now: Date }) {
  const { task } = bar;
  const color = getTaskUrgencyColor(task, now);
  const done = finished(task);
  return (
    <div
      title={`${task.title} (${task.progress}%)`}
      data-timeline-bar={task.id}
      className="absolute flex items-center overflow-hidden rounded-full px-2 text-[0.6875rem] text-white transition-[filter] hover:brightness-110"
      style={{
        left: `${positionPercent(layout, bar.start)}%`,
        width: `${barWidthPercent(layout, bar)}%`,
        top: (LANE_HEIGHT - BAR_HEIGHT) / 2,
        height: BAR_HEIGHT,
        background: done ? `${color}35` : `linear-gradient(to right, ${color}bb, ${color}88)`,
        boxShadow: `0 1px 4px ${color}30`,
      }}
    >
      {!done && <span className="pointer-events-none absolute inset-y-0 left-0 bg-white/15" style={{ width: `${task.progress}%` }} />}
      <span className="relative min-w-0 flex-1 truncate">{task.title}</span>
      <span className="relative ml-1 shrink-0">{task.progress}%</span>
    </div>
  );
}

function TimelineBody({ layout, now }: { layout: TimelineLayout; now: Date }) {
  const insideWindow = now > layout.start && now < layout.end;
  const tickLines = layout.ticks.map((tick) => (
    <span key={tick.getTime()} className="absolute inset-y-0 w-px bg-border/50" style={{ left: `${positionPercent(layout, tick)}%` }} />
  ));
  return (
    <div className="relative" data-timeline="">
      <div className="flex h-5 text-[0.625rem]">
        <span style={{ width: LABEL_COLUMN }} className="shrink-0" />
        <div className="relative flex-1">
          {layout.ticks.map((tick) => {
            const today = isSameDay(tick, now);
            return (
              <span
                key={tick.getTime()}
                data-timeline-tick={tickLabel(tick)}
                data-today={today || undefined}
                className={today ? "absolute -translate-x-1/2 font-bold text-brand-ink" : "absolute -translate-x-1/2 text-text-muted"}
                style={{ left: `${positionPercent(layout, tick)}%` }}
              >
                {tickLabel(tick)}
              </span>
            );
          })}
        </div>
      </div>
      {layout.rows.map((row) => (
        <div key={row.category} className="flex border-t border-border/60" style={{ minHeight: LANE_HEIGHT * row.lanes.length }} data-timeline-row={row.category}>
          <span style={{ width: LABEL_COLUMN }} className="flex shrink-0 items-center gap-1 text-xs text-text-secondary">
            <span className="size-2 shrink-0 rounded-full" style={{ background: categoryColor(row.category) }} />
            <span className="truncate">{row.category}</span>
          </span>
          <div className="relative flex-1">
            {tickLines}
            {row.lanes.map((lane, index) => (
              <div key={index} className="absolute inset-x-0" style={{ top: index * LANE_HEIGHT, height: LANE_HEIGHT }} data-timeline-lane={index}>
                {lane.map((bar) => (
                  <Bar key={bar.task.id} layout={layout} bar={bar} now={now} />
                ))}
              </div>
            ))}
          </div>
        </div>
      ))}
      {insideWindow && (
        <div className="pointer-events-none absolute inset-y-0 right-0" style={{ left: LABEL_COLUMN }}>
          <span className="absolute inset-y-0 w-0.5 bg-brand-500/60" style={{ left: `${positionPercent(layout, now)}%` }} data-timeline-now="" />
        </div>
      )}
    </div>
  );
}

export function ProjectTimeline({ tasks }: { tasks: readonly Task[] }) {
  const now = new Date();
  const chosen = timelineTasks(tasks, now);
  const laid = chosen.tasks.length;
  const layout = layoutTimeline(chosen.tasks);
  return (
    <section className="rounded-xl border border-border bg-card p-4">
      <div className="mb-3 flex items-center gap-2">
        <h2 className="text-sm font-semibold text-text-primary">项目时间线</h2>
        <span className="text-xs text-text-muted">
          {now.getFullYear()}年{now.getMonth() + 1}月
        </span>
        {laid < chosen.dated && (
          <span className="text-xs text-text-muted" data-timeline-shown="">
            离今天最近的 {laid} 个，共 {chosen.dated} 个
          </span>
        )}
        <div className="ml-auto flex items-center gap-3 text-xs text-text-secondary">
          <span className="flex items-center gap-1 px-1">
            <span className="h-0.5 w-3 rounded bg-brand-500" /> 周
          </span>
          <span className="flex items-center gap-1">
            <span className="size-2 rounded-full bg-brand-500" /> 今天
          </span>
        </div>
      </div>
      {layout ? <TimelineBody layout={layout} now={now} /> : <p className="py-6 text-center text-sm text-text-muted">暂无带截止日期的任务</p>}
    </section>
  );
}
