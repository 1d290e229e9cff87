// The open conversation's messages in their scrolling view. Only a window of
// them is rendered (messageWindow.ts): it opens at the newest, and moves
// towards older or newer ones as the reader nears its top or bottom, keeping
// in place what the reader sees.
import { Bot } from "lucide-react";
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { PermissionAsk, type PendingAsk } from "../ai/PermissionAsk";
import { MessageDrawCards } from "../draw";
import { chatStore } from "./chatStore";
import { errorLine } from "./errorLine";
import { MessageBubble } from "./MessageBubble";
import { clampWindow, earlierWindow, isTail, laterWindow, tailWindow, type MessageWindow } from "./messageWindow";
import { answerPermission } from "./sendFlow";
import type { Feedback, Message } from "./types";

function EmptyState() {
  return (
    <div className="flex h-full flex-col items-center justify-center gap-3 text-center text-text-tertiary">
      <Bot size={48} className="text-brand-500" aria-hidden="true" />
      <h2 className="text-lg font-semibold text-text-primary">AI 助手</h2>
      <p className="text-sm">开始一段新对话吧。我可以帮你解题、生成练习、总结笔记。</p>
    </div>
  );
}

// Within this distance of the end, the view counts as being at the end.
const END_SLACK_PX = 24;
// Within this distance of the rendered messages' top or bottom, the window
// moves on, so that the reader scrolls on into messages already there.
const WINDOW_EDGE_PX = 1000;

/** A window the reader moved to, for the list it was moved in. */
interface MovedWindow {
  window: MessageWindow;
  length: number;
  firstId: string | undefined;
}

/** A message that stays rendered across a move of the window, and where it was. */
interface Anchor {
  id: string;
  top: number;
}

function messageElement(content: HTMLElement | null, id: string): HTMLElement | undefined {
  if (!content) return undefined;
  for (const child of content.children) {
    if (child instanceof HTMLElement && child.dataset.messageId === id) return child;
  }
  return undefined;
}

export interface MessageListProps {
  messages: Message[];
  ask: PendingAsk | null;
  error: string | null;
  onCloseError: () => void;
  onOpenDrawing: (tabId: string) => void;
}

export function MessageList({ messages, ask, error, onCloseError, onOpenDrawing }: MessageListProps) {
  const view = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const count = useRef(messages.length);
  // Whether the view follows the end: it does until the reader scrolls away
  // from it (a scroll that follows their wheel, touch, key or press), and
  // again once they are back at the end of the newest messages. The page's
  // own scrolling (following, keeping the place while blocks above are
  // rendered or the window moves) never stops it.
  const following = useRef(true);
  const readerMoved = useRef(false);
  // The height of the content as last laid out. A scroll is seen a frame
  // after it was made, and a streaming reply may have grown in between: a
  // reader who went to the end of what they saw is at the end.
  const laidOutHeight = useRef(Infinity);
  const rate = useCallback((id: string, feedback: Feedback | null) => {
    void chatStore.getState().updateMessageFeedback(id, feedback);
  }, []);

  // A new message, or another conversation, brings the window back to the newest.
  const [moved, setMoved] = useState<MovedWindow | null>(null);
  const firstId = messages[0]?.id;
  const shown =
    moved && moved.length === messages.length && moved.firstId === firstId ? clampWindow(moved.window, messages.length) : tailWindow(messages.length);
  const anchor = useRef<Anchor | null>(null);
  const lastTop = useRef(0);

  const moveWindow = (next: MessageWindow, keep: Message) => {
    const element = messageElement(content.current, keep.id);
    anchor.current = element ? { id: keep.id, top: element.getBoundingClientRect().top } : null;
    setMoved({ window: next, length: messages.length, firstId });
  };

  const onReader = () => {
    readerMoved.current = true;
  };
  const onScroll = () => {
    const element = view.current!;
    const end = Math.min(element.scrollHeight, laidOutHeight.current);
    const tail = isTail(shown, messages.length);
    if (tail && element.scrollTop + element.clientHeight >= end - END_SLACK_PX) following.current = true;
    else if (readerMoved.current) following.current = false;
    readerMoved.current = false;
    // The window moves only the way the view went, so that the view's own
    // correction after a move never moves it back.
    const up = element.scrollTop < lastTop.current;
    lastTop.current = element.scrollTop;
    if (anchor.current) return;
    if (up && shown.start > 0 && element.scrollTop < WINDOW_EDGE_PX) moveWindow(earlierWindow(shown), messages[shown.start]);
    else if (!up && !tail && element.scrollHeight - element.scrollTop - element.clientHeight < WINDOW_EDGE_PX) {
      moveWindow(laterWindow(shown, messages.length), messages[shown.end - 1]);
    }
  };

  // After a move the message kept is put back where the reader saw it.
  useLayoutEffect(() => {
    const kept = anchor.current;
    anchor.current = null;
    const element = view.current;
    const now = kept && messageElement(content.current, kept.id);
    if (!element || !now) return;
    element.scrollTop += now.getBoundingClientRect().top - kept.top;
    lastTop.current = element.scrollTop;
  }, [shown.start, shown.end]);

  // The list opens at its end, and a new message glides into view and the
  // view follows the end again.
  const opened = useRef(false);
  useLayoutEffect(() => {
    const element = view.current;
    if (!element) return;
    const added = messages.length !== count.current;
    count.current = messages.length;
    if (added) following.current = true;
    else if (opened.current) return;
    opened.current = true;
    if (following.current) element.scrollTo?.({ top: element.scrollHeight, behavior: added ? "smooth" : "auto" });
  }, [messages]);

  // Any other change of the height (a growing reply, a block rendered late,
  // an error shown) is followed once the engine has laid it out, so that an
  // update of a streaming reply needs no layout of its own.
  const hasContent = messages.length > 0 || !!error;
  useEffect(() => {
    const element = view.current;
    if (!element || !content.current || typeof ResizeObserver !== "function") return;
    const observer = new ResizeObserver(() => {
      if (following.current) element.scrollTop = element.scrollHeight;
      laidOutHeight.current = element.scrollHeight;
    });
    observer.observe(content.current);
    return () => observer.disconnect();
  }, [hasContent]);

  return (
    <div
      ref={view}
      className="min-h-0 flex-1 overflow-y-auto px-4 py-4"
      data-message-view=""
      onScroll={onScroll}
      onWheel={onReader}
      onTouchMove={onReader}
      onPointerDown={onReader}
      onKeyDown={onReader}
    >
      {messages.length === 0 && !error ? (
        <EmptyState />
      ) : (
        <div ref={content} className="mx-auto flex max-w-3xl flex-col gap-4">
          {messages.slice(shown.start, shown.end).map((message) => (
            <MessageBubble
              key={message.id}
              message={message}
              onRate={rate}
              footer={
                message.role === "assistant" && message.drawTabIds && message.drawTabIds.length > 0 ? (
                  <MessageDrawCards tabIds={message.drawTabIds} onOpen={onOpenDrawing} />
                ) : undefined
              }
            />
          ))}
          {ask && <PermissionAsk ask={ask} onAnswer={answerPermission} />}
          {error && (
            <div className="flex items-start gap-3 rounded-lg border border-error-200 bg-error-50 px-3 py-2 text-sm text-error" role="alert">
              <span className="flex-1 whitespace-pre-wrap">{errorLine(error)}</span>
              <button type="button" className="shrink-0 text-xs underline" onClick={onCloseError}>
                关闭
              </button>
            </div>
          )}
        </div>
      )}
    </div>
  );
}
