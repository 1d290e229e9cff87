// Sending one message of the chat screen: the turn from the user's question
// to the stored answer. Each send is a turn with its own identity; once a turn
// is cancelled, its late events and its ending change only its own reply and
// never the turn that follows.
import { maxStepsText, type AgentEvent } from "../ai";
import { endedCall } from "../ai/ToolCallRow";
import { errorText } from "../bridge/errorText";
import { settingsStore } from "../settings";
import { chatService, type HistoryEntry } from "./chatService";
import { chatStore } from "./chatStore";
import { isDrawTool, type ChatDrawApi } from "./drawResults";
import { sessionStore } from "./sessionStore";
import type { Message, ToolCall } from "./types";

export const NO_MODEL_ERROR = "请先在设置中配置 AI 模型";
/** Said instead of NO_MODEL_ERROR when the models could not be read at all. */
export const DATA_UNREADABLE = "本地数据读取失败，无法加载 AI 模型配置";
export const SEND_FAILED = "发送失败";
/** Begins the error line when the session for a first question could not be stored. */
export const SESSION_NOT_CREATED = "无法创建对话";
const TITLE_LENGTH = 30;

export interface SendOptions {
  systemPrompt?: string;
  drawApi?: ChatDrawApi;
}

interface Turn {
  cancelled: boolean;
  /** The reply as this turn last wrote it; used when it is no longer on screen. */
  reply?: Message;
}

let current: Turn | null = null;

// Counted in characters, so that a character outside the basic plane is never cut in half.
export function sessionTitle(text: string): string {
  const characters = Array.from(text);
  return characters.length > TITLE_LENGTH ? `${characters.slice(0, TITLE_LENGTH).join("")}...` : text;
}

function replyOf(turn: Turn): Message {
  const reply = turn.reply!;
  return chatStore.getState().messages.find((m) => m.id === reply.id) ?? reply;
}

function changeReply(turn: Turn, change: (reply: Message) => Partial<Message>): void {
  const reply = replyOf(turn);
  turn.reply = { ...reply, ...change(reply) };
  chatStore.getState().patchMessage(reply.id, turn.reply);
}

function withEnding(calls: ToolCall[] | undefined, id: string, ending: Parameters<typeof endedCall>[1]): ToolCall[] | undefined {
  return calls?.map((call) => (call.id !== id ? call : endedCall(call, ending)));
}

async function applyDrawing(turn: Turn, toolName: string, result: string, options: SendOptions): Promise<void> {
  if (!options.drawApi || !isDrawTool(toolName)) return;
  try {
    const tabId = await options.drawApi.applyToolResult(toolName, JSON.parse(result), replyOf(turn).sessionId);
    if (tabId) changeReply(turn, (reply) => ({ drawTabIds: [...(reply.drawTabIds ?? []), tabId] }));
  } catch {
    // A result that is not JSON, or cannot be drawn, leaves the drawings as they are.
  }
}

// The confirmation on screen is dropped once its call has ended: answered,
// refused, timed out or cut short by a stop.
function dropAsk(toolCallId?: string): void {
  const { permissionAsk, setPermissionAsk } = chatStore.getState();
  if (permissionAsk && (toolCallId === undefined || permissionAsk.toolCallId === toolCallId)) setPermissionAsk(null);
}

function askUser(turn: Turn, event: Extract<AgentEvent, { type: "permission_ask" }>): void {
  if (current !== turn) {
    event.resolve(false);
    return;
  }
  const call = replyOf(turn).toolCalls?.find((c) => c.id === event.toolCallId);
  chatStore.getState().setPermissionAsk({ toolCallId: event.toolCallId, toolName: event.toolName, args: call?.args ?? {}, resolve: event.resolve });
}

/** The user's answer to the confirmation on screen. */
export function answerPermission(allowed: boolean): void {
  const ask = chatStore.getState().permissionAsk;
  if (!ask) return;
  dropAsk(ask.toolCallId);
  ask.resolve(allowed);
}

function handleEvent(turn: Turn, event: AgentEvent, options: SendOptions): void {
  switch (event.type) {
    case "permission_ask":
      askUser(turn, event);
      break;
    case "text":
      changeReply(turn, (reply) => ({ content: reply.content + event.content }));
      break;
    case "tool_start":
      changeReply(turn, (reply) => ({
        toolCalls: [...(reply.toolCalls ?? []), { id: event.toolCallId, name: event.toolName, args: event.args, status: "running" }],
      }));
      break;
    case "tool_result":
      dropAsk(event.toolCallId);
      changeReply(turn, (reply) => ({ toolCalls: withEnding(reply.toolCalls, event.toolCallId, event) }));
      if (!event.outcome) void applyDrawing(turn, event.toolName, event.result, options);
      break;
    case "tool_error":
      dropAsk(event.toolCallId);
      changeReply(turn, (reply) => ({ toolCalls: withEnding(reply.toolCalls, event.toolCallId, event) }));
      break;
    case "error":
      if (current === turn) chatStore.getState().setError(event.error);
      break;
    case "max_steps":
      if (current === turn) chatStore.getState().setError(maxStepsText(event.steps));
      break;
    case "done":
      if (event.finishReason) changeReply(turn, () => ({ finishReason: event.finishReason }));
      break;
    default:
      break;
  }
}

// Opens a session for a question typed while none is open, so that the
// question is not lost.
async function startSession(firstText: string, modelName: string): Promise<string> {
  let session;
  try {
    session = await sessionStore.getState().createSession(sessionTitle(firstText), modelName);
  } catch (error) {
    throw new Error(`${SESSION_NOT_CREATED}：${errorText(error, { textOnly: true }) || SEND_FAILED}`, { cause: error });
  }
  if (!session) throw new Error(SEND_FAILED);
  chatStore.getState().openEmptySession(session.id);
  return session.id;
}

function historyFor(messages: readonly Message[], placeholderId: string, systemPrompt?: string): HistoryEntry[] {
  const history: HistoryEntry[] = systemPrompt ? [{ role: "system", content: systemPrompt }] : [];
  for (const m of messages) {
    if (m.role !== "system" && m.id !== placeholderId) history.push({ role: m.role, content: m.content });
  }
  return history;
}

/**
 * Sends a question; resolves when the turn has ended and its reply is stored,
 * with whether the question went into the conversation (a question refused
 * before that is the caller's to keep).
 */
export async function sendMessage(text: string, options: SendOptions = {}): Promise<boolean> {
  const trimmed = text.trim();
  const chat = chatStore.getState();
  if (trimmed === "" || chat.isStreaming) return false;
  const settings = settingsStore.getState();
  const model = settings.getActiveModel();
  if (!model) {
    chat.setError(settings.loadError ? `${DATA_UNREADABLE}：${settings.loadError}` : NO_MODEL_ERROR);
    return false;
  }
  chat.setError(null);
  chat.setStreaming(true);
  const turn: Turn = { cancelled: false };
  current = turn;

  let sessionId = chat.sessionId;
  if (!sessionId) {
    try {
      sessionId = await startSession(trimmed, model.modelName);
    } catch (error) {
      if (current === turn) {
        chatStore.getState().setError(errorText(error, { textOnly: true }) || SEND_FAILED);
        chatStore.getState().setStreaming(false);
        current = null;
      }
      return false;
    }
    if (turn.cancelled) return false;
  }

  const store = chatStore.getState();
  const question = store.addMessage({ sessionId, role: "user", content: trimmed })!;
  void store.saveMessage(question);
  turn.reply = store.addMessage({ sessionId, role: "assistant", content: "", isStreaming: true })!;
  const messages = chatStore.getState().messages;
  const history = historyFor(messages, turn.reply.id, options.systemPrompt);

  if (messages.filter((m) => m.role === "user").length === 1) {
    sessionStore
      .getState()
      .updateSession(sessionId, { title: sessionTitle(trimmed) })
      .catch((error: unknown) => console.warn("[useChat] Rename session failed:", error));
  }

  let saving: Promise<void> | undefined;
  try {
    await chatService.send(model, history, (event) => handleEvent(turn, event, options));
    // Stored once, when the turn has ended, cancelled or not.
    saving = chatStore.getState().saveMessage({ ...replyOf(turn), isStreaming: false });
  } catch (error) {
    if (current === turn) chatStore.getState().setError(errorText(error, { textOnly: true }) || SEND_FAILED);
  } finally {
    if (current === turn) {
      dropAsk();
      chatStore.getState().setStreaming(false);
      current = null;
    }
    changeReply(turn, () => ({ isStreaming: false }));
  }
  await saving;
  return true;
}

/** Stops the turn in progress at once; its reply so far is kept and marked as cut short. */
export function cancelTurn(): void {
  dropAsk();
  chatService.cancel();
  const turn = current;
  current = null;
  if (turn) {
    turn.cancelled = true;
    if (turn.reply) changeReply(turn, () => ({ isStreaming: false, cancelled: true }));
  }
  chatStore.getState().setStreaming(false);
}

/**
 * For quitting: stops the turn in progress as Stop does and stores its reply
 * as it stands, then waits for every message save still on its way.
 */
export async function storeRepliesBeforeQuit(): Promise<void> {
  const turn = current;
  cancelTurn();
  if (turn?.reply) await chatStore.getState().saveMessage({ ...replyOf(turn), isStreaming: false });
  await chatStore.getState().savesInFlight();
}

/** Leaves the open conversation; the next question opens a new session. */
export function startNewChat(): void {
  if (chatStore.getState().isStreaming) return;
  sessionStore.getState().setActive(null);
  chatStore.getState().closeSession();
}

export async function switchSession(id: string): Promise<void> {
  sessionStore.getState().setActive(id);
  await chatStore.getState().loadMessages(id);
}

export function clearError(): void {
  chatStore.getState().setError(null);
}
