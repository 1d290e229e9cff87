// The home board's grid view: the board's first tasks as tiles in their
// urgency colour, the others counted.
import { getTaskUrgencyColor, getTaskUrgencyLabel, type Task } from "../tasks";

/** The most tiles the grid shows; like the stack, it draws a bounded set. */
export const GRID_TILES = 12;

export function TaskGrid({ tasks, onJump }: { tasks: readonly Task[]; onJump: (task: Task) => void }) {
  if (tasks.length === 0) {
    return <div className="flex h-full items-center justify-center text-sm text-text-tertiary">暂无任务</div>;
  }
  const shown = tasks.slice(0, GRID_TILES);
  return (
    <div className="flex h-full flex-col gap-2 overflow-y-auto" data-task-grid="">
      <div className="grid grid-cols-[repeat(auto-fill,minmax(9rem,1fr))] gap-2">
        {shown.map((task) => {
          const color = getTaskUrgencyColor(task);
          return (
            <button
              key={task.id}
              type="button"
              data-grid-tile={task.id}
              onClick={() => onJump(task)}
              className="flex h-[4.5rem] cursor-pointer flex-col rounded-lg border border-border bg-bg-primary px-2 py-1.5 text-left hover:bg-bg-secondary"
              style={{ borderLeft: `3px solid ${color}` }}
            >
              <span className="line-clamp-2 text-xs font-medium text-text-primary">{task.title}</span>
              <span className="mt-auto flex items-center gap-2 text-[0.625rem] text-text-secondary">
                <span style={{ color }}>{getTaskUrgencyLabel(task)}</span>
                {task.dueDate && <span>{task.dueDate.slice(5, 10)}</span>}
              </span>
            </button>
          );
        })}
      </div>
      {tasks.length > shown.length && (
        <div className="text-xs text-text-muted" data-grid-beneath={tasks.length - shown.length}>
          另有 {tasks.length - shown.length} 个任务
        </div>
      )}
    </div>
  );
}
