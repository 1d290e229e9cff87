// Opening the chat for a task: one new session per task discussion. Effects
// may run twice and the screen may be opened again before anything is said;
// neither makes a second session.
import { settingsStore } from "../settings/index";
import { chatStore } from "./chatStore";
import { switchSession } from "./sendFlow";
import { sessionStore } from "./sessionStore";

let opening: string | null = null;
let opened: { taskTitle: string; sessionId: string } | null = null;
// The task the chat was last opened for: an error line belongs to it.
let shownTask: string | null = null;

export function taskSystemPrompt(taskTitle: string): string {
  return `用户正在讨论任务：${taskTitle}。请围绕这个任务提供帮助。`;
}

/**
 * Creates and opens the task's session when the chat holds no messages and a
 * model is active. Another task's error line goes when the chat is opened for
 * a new task.
 */
export async function openTaskSession(taskTitle: string): Promise<void> {
  if (shownTask !== null && shownTask !== taskTitle) chatStore.getState().setError(null);
  shownTask = taskTitle;
  const chat = chatStore.getState();
  if (chat.messages.length > 0 || opening === taskTitle) return;
  if (opened?.taskTitle === taskTitle && opened.sessionId === chat.sessionId) return;
  const model = settingsStore.getState().getActiveModel();
  if (!model) return;
  opening = taskTitle;
  try {
    const session = await sessionStore.getState().createSession(taskTitle, model.modelName);
    if (!session) return;
    opened = { taskTitle, sessionId: session.id };
    await switchSession(session.id);
  } catch (error) {
    console.warn("[ChatPage] Create task session failed:", error);
    chatStore.getState().setError(error instanceof Error ? error.message : String(error));
  } finally {
    opening = null;
  }
}
