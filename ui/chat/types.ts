// The records of a chat: a session and its messages.
import type { ToolOutcome } from "../ai/agentRunner";

export type MessageRole = "user" | "assistant" | "system" | "tool";
export const MESSAGE_ROLES: readonly MessageRole[] = ["user", "assistant", "system", "tool"];

export type Feedback = "up" | "down";

export type ToolCallStatus = "running" | "done" | "error";

export interface ToolCall {
  /** The tool call's id as the model gave it. */
  id: string;
  name: string;
  args: Record<string, unknown>;
  status: ToolCallStatus;
  result?: string;
  error?: string;
  /** Why the call did not run, when it did not. */
  outcome?: ToolOutcome;
}

export interface Session {
  id: string;
  title: string;
  /** The model name current when the session was made. */
  model: string;
  /** Epoch milliseconds. */
  createdAt: number;
  updatedAt: number;
}

export interface Message {
  id: string;
  sessionId: string;
  role: MessageRole;
  content: string;
  model?: string;
  /** Epoch milliseconds; messages are ordered by it. */
  timestamp: number;
  feedback?: Feedback;
  toolCalls?: ToolCall[];
  drawTabIds?: string[];
  /** Memory only: set on the assistant message while its reply streams. */
  isStreaming?: boolean;
  /** Memory only: the reply was stopped before it was complete. */
  cancelled?: boolean;
  /** Memory only: why the service ended the reply (such as "length"). */
  finishReason?: string;
}
