// The subtasks in a task's detail: tick, move up or down, remove, and add.
import { ArrowDown, ArrowUp, CheckCircle2, Circle, Plus, X } from "lucide-react";
import { useState, type FormEvent } from "react";
import { Button } from "../kit";
import { taskService } from "./taskService";
import { taskStore } from "./taskStore";
import type { Task } from "./types";

export interface SubtaskListProps {
  task: Task;
  /** Runs a store action and reports its failure. */
  run: (work: () => Promise<unknown>) => unknown;
}

/** The ids in the new order after moving one step up (-1) or down (+1). */
export function movedOrder(ids: readonly string[], index: number, step: -1 | 1): string[] {
  const target = index + step;
  if (target < 0 || target >= ids.length) return [...ids];
  const order = [...ids];
  [order[index], order[target]] = [order[target], order[index]];
  return order;
}

const iconButton = "flex size-6 shrink-0 cursor-pointer items-center justify-center rounded text-text-tertiary hover:bg-bg-tertiary disabled:cursor-default disabled:opacity-30";

export function SubtaskList({ task, run }: SubtaskListProps) {
  const [title, setTitle] = useState("");
  const ids = task.subtasks.map((subtask) => subtask.id);
  const doneCount = task.subtasks.filter((subtask) => subtask.done).length;

  const add = (event: FormEvent) => {
    event.preventDefault();
    const trimmed = title.trim();
    if (trimmed === "") return;
    setTitle("");
    run(() => taskStore.getState().addSubtask(task.id, trimmed));
  };

  return (
    <section className="flex flex-col gap-2" aria-label="子任务">
      <h3 className="text-sm font-medium text-text-secondary">{`子任务 (${doneCount}/${task.subtasks.length})`}</h3>
      {task.subtasks.map((subtask, index) => (
        <div key={subtask.id} className="group flex items-center gap-1 rounded-md hover:bg-bg-secondary" data-subtask={subtask.id}>
          <button
            type="button"
            aria-pressed={subtask.done}
            onClick={() => run(() => taskService.toggleSubtask(task.id, subtask.id))}
            className="flex min-w-0 flex-1 cursor-pointer items-center gap-2 px-2 py-1 text-left text-sm"
          >
            {subtask.done ? (
              <CheckCircle2 size={16} className="shrink-0 text-success" aria-hidden="true" />
            ) : (
              <Circle size={16} className="shrink-0 text-text-tertiary" aria-hidden="true" />
            )}
            <span className={subtask.done ? "text-text-tertiary line-through" : "text-text-primary"}>{subtask.title}</span>
          </button>
          <button type="button" aria-label={`上移 ${subtask.title}`} disabled={index === 0} className={iconButton} onClick={() => run(() => taskStore.getState().reorderSubtasks(task.id, movedOrder(ids, index, -1)))}>
            <ArrowUp size={14} aria-hidden="true" />
          </button>
          <button type="button" aria-label={`下移 ${subtask.title}`} disabled={index === ids.length - 1} className={iconButton} onClick={() => run(() => taskStore.getState().reorderSubtasks(task.id, movedOrder(ids, index, 1)))}>
            <ArrowDown size={14} aria-hidden="true" />
          </button>
          <button type="button" aria-label={`删除 ${subtask.title}`} className={iconButton} onClick={() => run(() => taskStore.getState().removeSubtask(task.id, subtask.id))}>
            <X size={14} aria-hidden="true" />
          </button>
        </div>
      ))}
      <form className="flex gap-2" onSubmit={add}>
        <input
          aria-label="新子任务"
          placeholder="添加子任务，按 Enter 确认"
          value={title}
          onChange={(event) => setTitle(event.target.value)}
          className="h-8 min-w-0 flex-1 rounded-md border border-border bg-bg-primary px-2 text-sm text-text-primary placeholder:text-text-tertiary"
        />
        <Button type="submit" variant="outlined" size="sm" disabled={title.trim() === ""}>
          <Plus size={14} aria-hidden="true" /> 添加
        </Button>
      </form>
    </section>
  );
}
