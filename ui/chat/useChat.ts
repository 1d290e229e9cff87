// The chat screen's controller: the open conversation from chatStore and the
// operations of the send flow.
import { useCallback, useEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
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

// Showing an update may cost more than a frame once a reply is long; after
// each one the screen waits this many times its cost before the next, so that
// a streaming reply never takes more than a third of the page's time.
const PAUSE_PER_COST = 2;

// The store changes with every piece of a streaming reply; the screen takes
// the newest state at most once per animation frame, and paces itself by
// what showing the last update cost. That cost runs from the frame's start
// until the page can take its next task after the update: the engine's own
// part of the frame (style, layout, paint), rendering and committing the
// update in the task after it, and the work queued meanwhile (blocks
// rendered in later tasks).
function useChatView(): ChatView {
  const [view, setView] = useState(() => viewOf(chatStore.getState()));
  useEffect(() => {
    let frame = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let readyAt = 0;
    // Between an update and the end of its frame the cost is not known yet;
    // a change of the store meanwhile is taken once it is.
    let began: number | undefined;
    let changed = false;
    const tasks = new MessageChannel();
    let rendering = false;
    const newest = () => {
      const next = viewOf(chatStore.getState());
      setView((shown) => (sameView(shown, next) ? shown : next));
    };
    const request = () => {
      timer = undefined;
      frame = requestAnimationFrame(take);
    };
    const schedule = () => {
      const wait = readyAt - performance.now();
      if (wait > 0) timer = setTimeout(request, wait);
      else request();
    };
    // The update is rendered in a task of its own right after the frame, not
    // within it, so that the engine's part of the frame and the update are
    // two tasks rather than one long one.
    function take() {
      frame = 0;
      began = performance.now();
      rendering = true;
      tasks.port2.postMessage(0);
    }
    function render() {
      rendering = false;
      flushSync(newest);
      tasks.port2.postMessage(0);
    }
    tasks.port1.onmessage = () => {
      if (rendering) {
        render();
        return;
      }
      const ended = performance.now();
      readyAt = ended + PAUSE_PER_COST * (ended - began!);
      began = undefined;
      if (changed) {
        changed = false;
        schedule();
      }
    };
    newest();
    const unsubscribe = chatStore.subscribe(() => {
      if (frame !== 0 || timer !== undefined) return;
      if (began !== undefined) changed = true;
      else schedule();
    });
    return () => {
      unsubscribe();
      if (frame !== 0) cancelAnimationFrame(frame);
      clearTimeout(timer);
      tasks.port1.close();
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
