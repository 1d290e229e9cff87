// Study-plan generation: the active model is asked once, without streaming,
// for a plan of a task; the plan's phases replace the task's stored phases.
// Progress and outcome show only in the task's planningStatus in the store
// (the column is not written), the reason of a failure beside it, and in the
// "[taskService]" log lines.
import {
  completionFailureText,
  completionTimeLimit,
  GENERATION_CANCELLED,
  GenerationStopped,
  KEY_UNREADABLE,
  NO_USABLE_MODEL,
  requestJsonList,
  stopGeneration as stop,
} from "../ai";
import { decodeKey, settingsStore } from "../settings";
import { isDemoTaskId } from "./demoTasks";
import { taskRepository } from "./taskRepository";
import { DEMO_TASK_READ_ONLY, taskStore } from "./taskStore";
import type { NewTaskPlan, PlanningStatus, Task } from "./types";

/** How long one planning request may take, answer included. */
export const PLANNING_TIMEOUT_MS = 120_000;

const MINUTES_WITHOUT_ESTIMATE = 30;
/** The most phases a plan keeps, and the most steps of a phase counted; a longer answer is cut. */
export const MAX_PLAN_PHASES = 12;
export const MAX_PHASE_STEPS = 20;
/** The longest estimate one step may carry; a step without a positive estimate counts as 30 minutes. */
export const MAX_STEP_MINUTES = 600;

function setPlanningStatus(taskId: string, planningStatus: PlanningStatus, planningError?: string): void {
  taskStore.setState((state) => ({
    tasks: state.tasks.map((task) => (task.id === taskId ? { ...task, planningStatus, planningError } : task)),
  }));
}

/** The answer template the model is asked to fill in; the title is JSON text so that quotes in it keep it valid. */
function answerTemplate(title: string): string {
  return [
    "{",
    `  "goal": ${JSON.stringify(title)},`,
    '  "subject": "根据内容推断学科",',
    '  "overview": "计划概述（1-2句话）",',
    '  "phases": [',
    "    {",
    '      "name": "阶段名称",',
    '      "description": "阶段描述",',
    '      "duration": "预计耗时",',
    '      "tasks": [',
    "        {",
    '          "title": "任务名称",',
    '          "description": "任务描述",',
    '          "estimatedMinutes": 30,',
    '          "resources": ["推荐资源"]',
    "        }",
    "      ]",
    "    }",
    "  ]",
    "}",
  ].join("\n");
}

export function planningPrompt(task: Pick<Task, "title" | "description" | "dueDate">): string {
  return [
    "你是一位学习规划专家。请根据以下信息生成详细的学习任务计划。",
    "",
    `学习目标：${task.title}`,
    `描述：${task.description || "无"}`,
    `可用时间：${task.dueDate ? `截止日期 ${task.dueDate}` : "未设定"}`,
    "",
    "请以 JSON 格式输出：",
    answerTemplate(task.title),
    "",
    "直接输出 JSON，不要包裹在代码块中。",
  ].join("\n");
}

const asRecord = (value: unknown): Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};

function stepMinutes(minutes: unknown): number {
  if (typeof minutes !== "number" || !Number.isFinite(minutes) || minutes <= 0) return MINUTES_WITHOUT_ESTIMATE;
  return Math.min(Math.max(Math.round(minutes), 1), MAX_STEP_MINUTES);
}

function phaseMinutes(tasks: unknown): number {
  if (!Array.isArray(tasks) || tasks.length === 0) return MINUTES_WITHOUT_ESTIMATE;
  return tasks.slice(0, MAX_PHASE_STEPS).reduce<number>((total, item) => total + stepMinutes(asRecord(item).estimatedMinutes), 0);
}

/** The stored phases of a parsed plan's `phases`: at most MAX_PLAN_PHASES, each with a sane estimate. */
export function phasesToPlans(taskId: string, phases: readonly unknown[]): NewTaskPlan[] {
  if (phases.length > MAX_PLAN_PHASES) console.warn(`[taskService] 计划有 ${phases.length} 个阶段，只保留前 ${MAX_PLAN_PHASES} 个`);
  return phases.slice(0, MAX_PLAN_PHASES).map((item, index) => {
    const phase = asRecord(item);
    const name = typeof phase.name === "string" && phase.name !== "" ? phase.name : `阶段${index + 1}`;
    return {
      taskId,
      subtaskId: null,
      level: 1,
      phaseType: "custom",
      title: name,
      description: typeof phase.description === "string" ? phase.description : "",
      sortOrder: index,
      status: "pending",
      estimatedDuration: phaseMinutes(phase.tasks),
    };
  });
}

async function requestPlan(task: Task, timeoutMs: number, stopped?: AbortSignal): Promise<unknown[]> {
  const model = settingsStore.getState().getActiveModel();
  if (!model || !model.apiKeyEncoded) stop(NO_USABLE_MODEL, "[taskService] 未配置可用模型或 API Key");
  let key: string;
  try {
    key = await decodeKey(model.apiKeyEncoded);
  } catch (error) {
    stop(KEY_UNREADABLE, "[taskService] 规划生成失败:", error);
  }

  const limit = completionTimeLimit(timeoutMs, stopped);
  try {
    const { list } = await requestJsonList({
      baseUrl: model.baseUrl,
      apiKey: key,
      model: model.modelName,
      prompt: planningPrompt(task),
      signal: limit.signal,
      field: "phases",
      log: "[taskService]",
      notJson: "模型返回的学习计划不是有效的 JSON，请重试",
      noList: "模型返回的学习计划没有任何阶段，请重试",
    });
    return list;
  } finally {
    limit.clear();
  }
}

/**
 * Asks the active model for a study plan of the task and stores its phases in
 * place of the old ones, in one transaction: on any failure the old plan stays
 * and the status ends in "error" with the reason beside it, never left at
 * "generating". An example task has no row to hang a plan on, so nothing is
 * asked for it. Once `signal` (the turn of the tutor that asked) has ended,
 * nothing is written.
 */
export async function generatePlanning(
  taskId: string,
  { timeoutMs = PLANNING_TIMEOUT_MS, signal }: { timeoutMs?: number; signal?: AbortSignal } = {},
): Promise<void> {
  setPlanningStatus(taskId, "generating");
  const task = taskStore.getState().tasks.find((candidate) => candidate.id === taskId);
  if (!task) {
    setPlanningStatus(taskId, "error", "找不到这个任务");
    return;
  }
  if (isDemoTaskId(taskId)) {
    setPlanningStatus(taskId, "error", DEMO_TASK_READ_ONLY);
    return;
  }
  try {
    const phases = await requestPlan(task, timeoutMs, signal);
    if (signal?.aborted) stop(GENERATION_CANCELLED, "[taskService] 规划已停止，未保存");
    await taskRepository.replacePlans(taskId, phasesToPlans(taskId, phases));
    setPlanningStatus(taskId, "ready");
  } catch (error) {
    if (error instanceof GenerationStopped) {
      setPlanningStatus(taskId, "error", error.message);
      return;
    }
    console.warn("[taskService] 规划生成失败:", error);
    setPlanningStatus(taskId, "error", completionFailureText(error));
  }
}
