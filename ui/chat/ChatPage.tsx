// The chat screen at "/chat": talk with the AI tutor, usually about one task.
import { Sparkles, X } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { useLocation, useNavigate, useSearchParams } from "react-router";
import { MarkdownWarmUp } from "../ai/MarkdownWarmUp";
import { errorText } from "../bridge/errorText";
import { chatDrawApi, DrawFullscreenPanel } from "../draw";
import { settingsStore } from "../settings";
import { ChatHeader } from "./ChatHeader";
import { ChatInput } from "./ChatInput";
import { estimateTokens } from "./chatService";
import { chatStore } from "./chatStore";
import { MessageList } from "./MessageList";
import { startNewChat } from "./sendFlow";
import { SessionHistory } from "./SessionHistory";
import { sessionStore } from "./sessionStore";
import { openTaskSession, taskSystemPrompt } from "./taskSession";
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

/** What the tutor's tools let it do; web search has no service here and is not offered. */
const TUTOR_ABILITIES = "生成练习 · 批改答案 · 规划任务 · 绘制图形 · 查找知识点 · 总结笔记";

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
