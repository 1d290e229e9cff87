// Opening the chat for a task: each task discussion has a session of its own.
// The first opening for a task makes it; opening the chat for that task again
// (while the page lives) reopens it, and opening it for another task opens
// that task's session instead of going on with this one. Effects may run
// twice and the screen may be opened again before anything is said; neither
// makes a second session.
import { errorText } from "../bridge/errorText";
import { settingsStore } from "../settings";
import { chatStore } from "./chatStore";
import { switchSession } from "./sendFlow";
import { sessionStore } from "./sessionStore";

let opening: string | null = null;
const sessionOfTask = new Map<string, string>();
// The task the chat was last opened for: an error line belongs to it.
let shownTask: string | null = null;

export function taskSystemPrompt(taskTitle: string): string {
  return `用户正在讨论任务：${taskTitle}。请围绕这个任务提供帮助。`;
}

function storedSessionOf(taskTitle: string): string | undefined {
  const id = sessionOfTask.get(taskTitle);
  return id !== undefined && sessionStore.getState().sessions.some((session) => session.id === id) ? id : undefined;
}

/**
 * Opens the task's session, making it first when there is none and a model is
 * active. Another task's error line goes when the chat is opened for a new task.
 */
export async function openTaskSession(taskTitle: string): Promise<void> {
  if (shownTask !== null && shownTask !== taskTitle) chatStore.getState().setError(null);
  shownTask = taskTitle;
  if (opening === taskTitle || chatStore.getState().isStreaming) return;
  const known = storedSessionOf(taskTitle);
  if (known !== undefined) {
    if (chatStore.getState().sessionId !== known) await switchSession(known);
    return;
  }
  const model = settingsStore.getState().getActiveModel();
  if (!model) return;
  opening = taskTitle;
  try {
    const session = await sessionStore.getState().createSession(taskTitle, model.modelName);
    if (!session) return;
    sessionOfTask.set(taskTitle, session.id);
    await switchSession(session.id);
  } catch (error) {
    console.warn("[ChatPage] Create task session failed:", error);
    chatStore.getState().setError(errorText(error));
  } finally {
    opening = null;
  }
}
