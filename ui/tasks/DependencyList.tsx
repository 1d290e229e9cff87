// The dependencies between a task's subtasks in its detail: which subtask
// waits for which, skipped ones with their reason; add, skip and remove.
import { Link2, Plus, X } from "lucide-react";
import { useEffect, useState } from "react";
import { errorText } from "../bridge/errorText";
import { Button } from "../kit";
import { taskService } from "./taskService";
import { taskStore } from "./taskStore";
import type { Task, TaskDependency } from "./types";

export interface DependencyListProps {
  task: Task;
  /** Runs a store action and reports its failure; resolves with whether it succeeded. */
  run: (work: () => Promise<unknown>) => Promise<boolean>;
}

const selectClass = "h-8 min-w-0 flex-1 rounded-md border border-border bg-bg-primary px-2 text-sm text-text-primary";

function useDependencies(taskId: string, version: number) {
  const [read, setRead] = useState<{ taskId: string; dependencies: TaskDependency[]; failure?: string }>();
  useEffect(() => {
    let current = true;
    taskService.getDependencies(taskId).then(
      (dependencies) => current && setRead({ taskId, dependencies }),
      (error: unknown) => {
        console.warn("[TaskDetail] Failed to read the dependencies:", error);
        if (current) setRead({ taskId, dependencies: [], failure: errorText(error) });
      },
    );
    return () => {
      current = false;
    };
  }, [taskId, version]);
  return read?.taskId === taskId ? read : undefined;
}

export function DependencyList({ task, run }: DependencyListProps) {
  const [version, setVersion] = useState(0);
  const read = useDependencies(task.id, version);
  const [waiting, setWaiting] = useState("");
  const [first, setFirst] = useState("");
  const [skipping, setSkipping] = useState<string | null>(null);
  const [reason, setReason] = useState("");
  const titleOf = (id: string) => task.subtasks.find((subtask) => subtask.id === id)?.title ?? "（已删除的子任务）";
  const change = (work: () => Promise<unknown>) => void run(work).then(() => setVersion((v) => v + 1));

  if (task.subtasks.length < 2 && (read?.dependencies.length ?? 0) === 0) return null;

  const add = () => {
    if (waiting === "" || first === "" || waiting === first) return;
    change(() => taskStore.getState().addDependency(task.id, waiting, first));
    setWaiting("");
    setFirst("");
  };
  const skip = (id: string) => {
    change(() => taskStore.getState().skipDependency(id, reason.trim()));
    setSkipping(null);
    setReason("");
  };

  return (
    <section className="flex flex-col gap-2" aria-label="依赖关系">
      <h3 className="flex items-center gap-1 text-sm font-medium text-text-secondary">
        <Link2 size={14} aria-hidden="true" /> 依赖关系
      </h3>
      {read?.failure && <p className="text-sm text-error">{`读取依赖关系失败：${read.failure}`}</p>}
      {read && !read.failure && read.dependencies.length === 0 && <p className="text-sm text-text-tertiary">子任务之间还没有依赖关系。</p>}
      {read?.dependencies.map((dependency) => (
        <div key={dependency.id} className="flex flex-col gap-1 rounded-md border border-border-light px-3 py-2 text-sm" data-dependency={dependency.id}>
          <div className="flex items-center gap-2">
            <span className="min-w-0 flex-1 text-text-primary">{`「${titleOf(dependency.subtaskId)}」需先完成「${titleOf(dependency.dependsOnSubtaskId)}」`}</span>
            {dependency.skipReason === "" && skipping !== dependency.id && (
              <Button variant="ghost" size="sm" onClick={() => setSkipping(dependency.id)}>
                跳过
              </Button>
            )}
            <button type="button" aria-label="移除依赖" className="flex size-6 cursor-pointer items-center justify-center rounded text-text-tertiary hover:bg-bg-tertiary" onClick={() => change(() => taskStore.getState().removeDependency(dependency.id))}>
              <X size={14} aria-hidden="true" />
            </button>
          </div>
          {dependency.skipReason !== "" && <span className="text-xs text-text-secondary">{`已跳过：${dependency.skipReason}`}</span>}
          {skipping === dependency.id && (
            <div className="flex gap-2">
              <input aria-label="跳过原因" placeholder="跳过的原因" value={reason} onChange={(event) => setReason(event.target.value)} className={selectClass} />
              <Button variant="outlined" size="sm" disabled={reason.trim() === ""} onClick={() => skip(dependency.id)}>
                确认跳过
              </Button>
              <Button variant="ghost" size="sm" onClick={() => setSkipping(null)}>
                取消
              </Button>
            </div>
          )}
        </div>
      ))}
      {task.subtasks.length >= 2 && (
        <div className="flex items-center gap-2 text-sm">
          <select aria-label="等待的子任务" value={waiting} onChange={(event) => setWaiting(event.target.value)} className={selectClass}>
            <option value="">选择子任务</option>
            {task.subtasks.map((subtask) => (
              <option key={subtask.id} value={subtask.id}>
                {subtask.title}
              </option>
            ))}
          </select>
          <span className="shrink-0 text-text-secondary">需先完成</span>
          <select aria-label="先完成的子任务" value={first} onChange={(event) => setFirst(event.target.value)} className={selectClass}>
            <option value="">选择子任务</option>
            {task.subtasks
              .filter((subtask) => subtask.id !== waiting)
              .map((subtask) => (
                <option key={subtask.id} value={subtask.id}>
                  {subtask.title}
                </option>
              ))}
          </select>
          <Button variant="outlined" size="sm" disabled={waiting === "" || first === "" || waiting === first} onClick={add}>
            <Plus size={14} aria-hidden="true" /> 添加
          </Button>
        </div>
      )}
    </section>
  );
}
