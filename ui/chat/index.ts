// What other features use of the chat.
export { ChatPage } from "./ChatPage";
export { sessionStore, type SessionState } from "./sessionStore";
export { chatStore, type ChatState } from "./chatStore";
export { chatService, estimateTokens } from "./chatService";
export { useChat } from "./useChat";
export type { ChatDrawApi, DrawToolName } from "./drawResults";
export type { Feedback, Message, MessageRole, Session, ToolCall } from "./types";
