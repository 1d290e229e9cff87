// The task operations that reach beyond the task store: study-plan generation
// and its stored phases, and the subtask tick that credits a linked weak point.
import { generatePlanning } from "./planning";
import { taskRepository } from "./taskRepository";
import { taskStore } from "./taskStore";
import { weakPointCredit } from "./weakPointCredit";

/** Ticks or unticks a subtask; a fresh tick of a subtask linked to a knowledge node credits its weak point. */
async function toggleSubtask(taskId: string, subtaskId: string): Promise<void> {
  const task = taskStore.getState().tasks.find((candidate) => candidate.id === taskId);
  const subtask = task?.subtasks.find((candidate) => candidate.id === subtaskId);
  if (!subtask) return;
  const wasDone = subtask.done;
  await taskStore.getState().toggleSubtask(taskId, subtaskId);
  const nodeId = subtask.knowledgeNodeId;
  if (!wasDone && typeof nodeId === "string" && nodeId.trim() !== "") await weakPointCredit.recordCorrect(nodeId);
}

/** The stored plan phases of a task, by level and position. */
const getPlans = (taskId: string) => taskRepository.getPlans(taskId);

/** The stored dependencies between a task's subtasks, oldest first. */
const getDependencies = (taskId: string) => taskRepository.getDependencies(taskId);

export const taskService = { generatePlanning, getPlans, getDependencies, toggleSubtask };
