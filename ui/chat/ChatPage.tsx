// The chat screen at "/chat": talk with the AI tutor, usually about one task.
import { Bot, Sparkles, X } from "lucide-react";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useLocation, useNavigate, useSearchParams } from "react-router";
import { MarkdownWarmUp } from "../ai/MarkdownWarmUp";
import { PermissionAsk, type PendingAsk } from "../ai/PermissionAsk";
import { errorText } from "../bridge/errorText";
import { chatDrawApi, DrawFullscreenPanel, MessageDrawCards } from "../draw";
import { settingsStore } from "../settings";
import { ChatHeader } from "./ChatHeader";
import { ChatInput } from "./ChatInput";
import { estimateTokens } from "./chatService";
import { errorLine } from "./errorLine";
import { chatStore } from "./chatStore";
import { MessageBubble } from "./MessageBubble";
import { answerPermission, startNewChat } from "./sendFlow";
import { SessionHistory } from "./SessionHistory";
import { sessionStore } from "./sessionStore";
import { openTaskSession, taskSystemPrompt } from "./taskSession";
import type { Feedback, Message } from "./types";
import { useChat } from "./useChat";

function TaskBanner({ title, onClose }: { title: string; onClose: () => void }) {
  return (
    <div className="mx-4 mt-3 flex items-center gap-2 rounded-lg border border-brand-200 bg-brand-50 px-3 py-2 text-sm text-brand-700">
      <span className="min-w-0 flex-1 truncate">{`正在讨论任务：${title}`}</span>
      <button type="button" aria-label="关闭任务上下文" title="关闭任务上下文" className="shrink-0 opacity-70 hover:opacity-100" onClick={onClose}>
        <X className="size-4" aria-hidden="true" />
      </button>
    </div>
  );
}

function EmptyState() {
  return (
    <div className="flex h-full flex-col items-center justify-center gap-3 text-center text-text-tertiary">
      <Bot size={48} className="text-brand-500" aria-hidden="true" />
      <h2 className="text-lg font-semibold text-text-primary">AI 助手</h2>
      <p className="text-sm">开始一段新对话吧。我可以帮你解题、生成练习、总结笔记。</p>
    </div>
  );
}

/** What the tutor's tools let it do; web search has no service here and is not offered. */
const TUTOR_ABILITIES = "生成练习 · 批改答案 · 规划任务 · 绘制图形 · 查找知识点 · 总结笔记";

// Within this distance of the end, the view counts as being at the end.
const END_SLACK_PX = 24;

interface MessageListProps {
  messages: Message[];
  ask: PendingAsk | null;
  error: string | null;
  onCloseError: () => void;
  onOpenDrawing: (tabId: string) => void;
}

function MessageList({ messages, ask, error, onCloseError, onOpenDrawing }: MessageListProps) {
  const view = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const count = useRef(messages.length);
  // Whether the view follows the end: it does until the reader scrolls away
  // from it (a scroll that follows their wheel, touch, key or press), and
  // again once they are back at the end. The page's own scrolling (following,
  // keeping the place while blocks above are rendered) never stops it.
  const following = useRef(true);
  const readerMoved = useRef(false);
  // The height of the content as last laid out. A scroll is seen a frame
  // after it was made, and a streaming reply may have grown in between: a
  // reader who went to the end of what they saw is at the end.
  const laidOutHeight = useRef(Infinity);
  const rate = useCallback((id: string, feedback: Feedback | null) => {
    void chatStore.getState().updateMessageFeedback(id, feedback);
  }, []);

  const onReader = () => {
    readerMoved.current = true;
  };
  const onScroll = () => {
    const element = view.current!;
    const end = Math.min(element.scrollHeight, laidOutHeight.current);
    if (element.scrollTop + element.clientHeight >= end - END_SLACK_PX) following.current = true;
    else if (readerMoved.current) following.current = false;
    readerMoved.current = false;
  };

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
          {messages.map((message) => (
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

// "临时对话" opens the screen with this in the history entry's state.
function asksForNewChat(state: unknown): boolean {
  return typeof state === "object" && state !== null && (state as { newChat?: unknown }).newChat === true;
}

export function ChatPage() {
  const [searchParams, setSearchParams] = useSearchParams();
  const location = useLocation();
  const navigate = useNavigate();
  const taskTitle = searchParams.get("taskTitle") || null;
  const systemPrompt = taskTitle ? taskSystemPrompt(taskTitle) : undefined;
  const { sessionId, messages, isStreaming, error, send, cancel, switchSession, clearError } = useChat(chatDrawApi, { systemPrompt });
  const ask = chatStore((s) => s.permissionAsk);
  const [fullscreenTabId, setFullscreenTabId] = useState<string | null>(null);
  const activeModelId = settingsStore((s) => s.activeModelId);

  useEffect(() => {
    void sessionStore.getState().loadFromDB();
  }, []);

  useEffect(() => {
    if (taskTitle) void openTaskSession(taskTitle);
  }, [taskTitle, activeModelId, isStreaming]);

  useEffect(() => {
    if (!asksForNewChat(location.state) || chatStore.getState().isStreaming) return;
    startNewChat();
    void navigate(location.pathname + location.search, { replace: true, state: null });
  }, [location.state, location.pathname, location.search, navigate]);

  // A conversation chosen from the history is no task discussion.
  const leaveTask = () => {
    if (taskTitle) setSearchParams({}, { replace: true });
  };
  const openSession = (id: string) => {
    leaveTask();
    if (id !== sessionId) void switchSession(id);
  };
  const newChat = () => {
    leaveTask();
    startNewChat();
  };
  const deleteSession = async (id: string) => {
    try {
      await sessionStore.getState().deleteSession(id);
      if (chatStore.getState().sessionId === id) startNewChat();
    } catch (failure) {
      console.warn("[ChatPage] Delete session failed:", failure);
      chatStore.getState().setError(`删除对话失败：${errorText(failure)}`);
    }
  };

  const tokens = useMemo(() => estimateTokens(messages.map((m) => m.content).join(" ")), [messages]);

  return (
    <div className="flex h-full min-h-0" data-screen="chat">
      <SessionHistory openId={sessionId} busy={isStreaming} onOpen={openSession} onNew={newChat} onDelete={deleteSession} />
      <div className="flex min-h-0 min-w-0 flex-1 flex-col">
        <ChatHeader tokens={tokens} />
        {taskTitle && <TaskBanner title={taskTitle} onClose={() => setSearchParams({}, { replace: true })} />}
        <p className="flex items-center gap-1.5 px-4 pt-2 text-xs text-text-muted">
          <Sparkles className="size-3.5 text-brand-500" aria-hidden="true" />
          <span>AI 可以：</span>
          <span>{TUTOR_ABILITIES}</span>
        </p>
        <MessageList messages={messages} ask={ask} error={error} onCloseError={clearError} onOpenDrawing={setFullscreenTabId} />
        <ChatInput isStreaming={isStreaming} onSend={send} onStop={cancel} />
      </div>
      {fullscreenTabId && <DrawFullscreenPanel tabId={fullscreenTabId} onClose={() => setFullscreenTabId(null)} />}
      <MarkdownWarmUp />
    </div>
  );
}
