// The chat screen's controller: the open conversation from chatStore and the
// operations of the send flow.
import { useCallback, useEffect, useRef, useState } from "react";
import { chatStore, type ChatState } from "./chatStore";
import type { ChatDrawApi } from "./drawResults";
import { cancelTurn, clearError, sendMessage, switchSession } from "./sendFlow";

export interface UseChatOptions {
  systemPrompt?: string;
}

type ChatView = Pick<ChatState, "sessionId" | "messages" | "isStreaming" | "error">;

const viewOf = ({ sessionId, messages, isStreaming, error }: ChatState): ChatView => ({ sessionId, messages, isStreaming, error });

const sameView = (a: ChatView, b: ChatView) =>
  a.sessionId === b.sessionId && a.messages === b.messages && a.isStreaming === b.isStreaming && a.error === b.error;

// The store changes with every piece of a streaming reply; the screen takes
// the newest state at most once per animation frame.
function useChatView(): ChatView {
  const [view, setView] = useState(() => viewOf(chatStore.getState()));
  useEffect(() => {
    let frame = 0;
    const take = () => {
      frame = 0;
      const next = viewOf(chatStore.getState());
      setView((shown) => (sameView(shown, next) ? shown : next));
    };
    take();
    const unsubscribe = chatStore.subscribe(() => {
      if (frame === 0) frame = requestAnimationFrame(take);
    });
    return () => {
      unsubscribe();
      if (frame !== 0) cancelAnimationFrame(frame);
    };
  }, []);
  return view;
}

export function useChat(drawApi: ChatDrawApi | undefined, options: UseChatOptions = {}) {
  const view = useChatView();
  // The latest options, read when a message is sent.
  const latest = useRef({ drawApi, systemPrompt: options.systemPrompt });
  useEffect(() => {
    latest.current = { drawApi, systemPrompt: options.systemPrompt };
  });
  const send = useCallback((text: string) => sendMessage(text, latest.current), []);
  return { ...view, send, cancel: cancelTurn, switchSession, clearError };
}
