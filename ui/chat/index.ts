// What other features use of the chat. The screen itself is loaded lazily by
// the shell's routes.
export { sessionStore, type SessionState } from "./sessionStore";
export { chatStore, type ChatState } from "./chatStore";
export { chatService, estimateTokens } from "./chatService";
export { storeRepliesBeforeQuit } from "./sendFlow";
export { useChat } from "./useChat";
export type { ChatDrawApi, DrawToolName } from "./drawResults";
export type { Feedback, Message, MessageRole, Session, ToolCall } from "./types";
