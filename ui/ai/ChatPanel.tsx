// A self-contained chat box for any screen: inline, as a drawer behind a
// floating button, or as a popover. The conversation lives in memory only;
// each turn is run by the embedding screen's runner.
import { Bot, Send, Square, User, X } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { maxStepsText, type AgentEvent, type AgentEventHandler } from "./agentRunner";
import { aiErrorText } from "./aiErrorMessage";
import { MarkdownContent } from "./MarkdownContent";
import { PermissionAsk, type PendingAsk } from "./PermissionAsk";
import { ReplyNotes } from "./ReplyNotes";
import { endedCall, ToolCallRow, type ShownToolCall } from "./ToolCallRow";
import type { ToolArgs, ToolContext } from "./toolRegistry";

export interface PanelMessage {
  id: string;
  sessionId: "";
  role: "user" | "assistant";
  content: string;
  timestamp: number;
  isStreaming?: boolean;
  toolCalls?: ShownToolCall[];
  /** The reply was stopped before it was complete. */
  cancelled?: boolean;
  /** Why the service ended the reply (such as "length"). */
  finishReason?: string;
}

export interface ChatPanelRunRequest {
  systemPrompt?: string;
  messages: { role: "user" | "assistant"; content: string }[];
  apiBaseUrl: string;
  apiKey: string;
  modelName: string;
  toolContext?: ToolContext;
  onEvent: AgentEventHandler;
  signal: AbortSignal;
}

export type ChatPanelRunner = (request: ChatPanelRunRequest) => Promise<void>;

export interface ChatPanelProps {
  systemPrompt?: string;
  initialMessage?: string;
  mode?: "inline" | "drawer" | "popover";
  placeholder?: string;
  title?: string;
  apiBaseUrl?: string;
  apiKey?: string;
  modelName?: string;
  agentRunner?: ChatPanelRunner;
  toolContext?: ToolContext;
  onMathDrawResult?: (result: unknown) => void;
  onOmniDrawResult?: (result: unknown) => void;
}

export const NO_CONNECTION_ERROR = "请配置 API 连接信息";

function opening(initialMessage: string | undefined): PanelMessage[] {
  if (!initialMessage) return [];
  return [{ id: "init", sessionId: "", role: "assistant", content: initialMessage, timestamp: Date.now() }];
}

// Each turn changes only its own reply, so that the late events of a stopped
// turn never reach the reply of the next one.
function withMessage(list: PanelMessage[], id: string, change: (message: PanelMessage) => PanelMessage): PanelMessage[] {
  return list.map((m) => (m.id === id ? change(m) : m));
}

function withCall(list: PanelMessage[], id: string, change: (call: ShownToolCall) => ShownToolCall): PanelMessage[] {
  return list.map((m) =>
    m.toolCalls?.some((c) => c.id === id) ? { ...m, toolCalls: m.toolCalls.map((c) => (c.id === id ? change(c) : c)) } : m,
  );
}

function TypingDots() {
  return (
    <span className="inline-flex gap-1 py-1" aria-label="正在输入">
      {[0, 0.2, 0.4].map((delay) => (
        <span
          key={delay}
          className="size-1.5 rounded-full bg-text-tertiary"
          style={{ animation: `typing-dot 1.4s ease-in-out ${delay}s infinite` }}
        />
      ))}
    </span>
  );
}

function PanelBubble({ message }: { message: PanelMessage }) {
  const mine = message.role === "user";
  return (
    <div className={`flex gap-2 ${mine ? "flex-row-reverse" : ""}`}>
      <div
        className={`flex size-6 shrink-0 items-center justify-center rounded ${mine ? "bg-brand-solid text-white" : "bg-bg-tertiary text-brand-500"}`}
      >
        {mine ? <User className="size-3.5" aria-hidden="true" /> : <Bot className="size-3.5" aria-hidden="true" />}
      </div>
      <div className={`flex max-w-[85%] flex-col gap-1 ${mine ? "items-end" : ""}`}>
        <div
          className={`rounded-lg px-3 py-2 text-sm ${mine ? "bg-brand-solid whitespace-pre-wrap text-white" : "bg-bg-secondary text-text-primary"}`}
        >
          {mine ? (
            message.content
          ) : message.content === "" && message.isStreaming ? (
            <TypingDots />
          ) : (
            <MarkdownContent text={message.content} streaming={message.isStreaming} />
          )}
        </div>
        {message.toolCalls?.map((call) => <ToolCallRow key={call.id} call={call} />)}
        {!mine && <ReplyNotes reply={message} />}
        {message.cancelled && (
          <p className="text-xs text-text-tertiary" data-stopped="">
            已停止生成
          </p>
        )}
      </div>
    </div>
  );
}

function parsed(result: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(result) };
  } catch {
    return { ok: false };
  }
}

export function ChatPanel(props: ChatPanelProps) {
  const { mode = "inline", placeholder = "输入消息...", title, modelName = "gpt-3.5-turbo" } = props;
  const [messages, setMessages] = useState<PanelMessage[]>(() => opening(props.initialMessage));
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [open, setOpen] = useState(mode !== "drawer");
  const [input, setInput] = useState("");
  const [ask, setAsk] = useState<PendingAsk | null>(null);
  const controller = useRef<AbortController | null>(null);
  const listEnd = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  // The arguments of the turn's tool calls, for the confirmation that may
  // follow a call's start before the list has been rendered again.
  const callArgs = useRef(new Map<string, ToolArgs>());
  useEffect(() => {
    latest.current = props;
  });

  useEffect(() => () => controller.current?.abort(), []);
  useEffect(() => {
    listEnd.current?.scrollIntoView?.({ behavior: "smooth" });
  }, [messages, ask]);

  // A call that has ended (answered, refused or timed out) asks nothing any more.
  const dropAsk = (toolCallId?: string) => setAsk((current) => (!current || (toolCallId && current.toolCallId !== toolCallId) ? current : null));

  const eventsOf = (turn: AbortController, replyId: string) => (event: AgentEvent) => {
    const reply = (change: (message: PanelMessage) => PanelMessage) => setMessages((list) => withMessage(list, replyId, change));
    const mine = controller.current === turn;
    switch (event.type) {
      case "text":
        reply((last) => ({ ...last, content: last.content + event.content }));
        break;
      case "tool_start":
        callArgs.current.set(event.toolCallId, event.args);
        reply((last) => ({
          ...last,
          toolCalls: [...(last.toolCalls ?? []), { id: event.toolCallId, name: event.toolName, args: event.args, status: "running" }],
        }));
        break;
      case "permission_ask":
        if (!mine) {
          event.resolve(false);
          break;
        }
        setAsk({ toolCallId: event.toolCallId, toolName: event.toolName, args: callArgs.current.get(event.toolCallId) ?? {}, resolve: event.resolve });
        break;
      case "tool_result": {
        dropAsk(event.toolCallId);
        setMessages((list) => withCall(list, event.toolCallId, (call) => endedCall(call, event)));
        const handler =
          event.outcome !== undefined
            ? undefined
            : event.toolName === "math_draw"
              ? latest.current.onMathDrawResult
              : event.toolName === "omnidraw_draw"
                ? latest.current.onOmniDrawResult
                : undefined;
        const value = handler ? parsed(event.result) : { ok: false as const };
        if (handler && value.ok) handler(value.value);
        break;
      }
      case "tool_error":
        dropAsk(event.toolCallId);
        setMessages((list) => withCall(list, event.toolCallId, (call) => endedCall(call, event)));
        break;
      case "error":
        if (mine) setError(aiErrorText(event.error));
        break;
      case "max_steps":
        if (mine) setError(maxStepsText(event.steps));
        break;
      case "done":
        if (event.finishReason) reply((last) => ({ ...last, finishReason: event.finishReason }));
        break;
      default:
        break;
    }
  };

  const send = async () => {
    const text = input.trim();
    if (text === "" || busy) return;
    const { apiBaseUrl, apiKey, agentRunner, systemPrompt, toolContext } = latest.current;
    if (!apiBaseUrl || !apiKey) {
      setError(NO_CONNECTION_ERROR);
      return;
    }
    setInput("");
    setError(null);
    setBusy(true);
    const history = messages.filter((m) => m.content !== "").map(({ role, content }) => ({ role, content }));
    const now = Date.now();
    const replyId = crypto.randomUUID();
    setMessages((list) => [
      ...list,
      { id: crypto.randomUUID(), sessionId: "", role: "user", content: text, timestamp: now },
      { id: replyId, sessionId: "", role: "assistant", content: "", timestamp: now, isStreaming: true },
    ]);
    const turn = new AbortController();
    controller.current = turn;
    try {
      if (!agentRunner) throw new Error("no agent runner");
      await agentRunner({
        systemPrompt,
        messages: [...history, { role: "user", content: text }],
        apiBaseUrl,
        apiKey,
        modelName,
        toolContext,
        onEvent: eventsOf(turn, replyId),
        signal: turn.signal,
      });
    } catch (failure) {
      if (controller.current === turn) setError(aiErrorText(failure));
    } finally {
      if (controller.current === turn) {
        controller.current = null;
        setBusy(false);
        dropAsk();
        callArgs.current.clear();
      }
      setMessages((list) => withMessage(list, replyId, (last) => ({ ...last, isStreaming: false })));
    }
  };

  // Stops the turn at once, as the chat's stop does: the reply so far stays,
  // marked as stopped, and the input is free again.
  const stop = () => {
    const turn = controller.current;
    if (!turn) return;
    controller.current = null;
    turn.abort();
    setBusy(false);
    dropAsk();
    callArgs.current.clear();
    setMessages((list) => {
      const last = list.at(-1);
      return last?.role === "assistant" && last.isStreaming
        ? withMessage(list, last.id, (reply) => ({ ...reply, isStreaming: false, cancelled: true }))
        : list;
    });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      void send();
    }
  };

  if (mode === "drawer" && !open) {
    return (
      <button
        type="button"
        aria-label="打开 AI 助手"
        className="fixed right-4 bottom-4 z-40 flex size-12 items-center justify-center rounded-full bg-bg-primary text-brand-500 shadow-lg border border-border"
        onClick={() => setOpen(true)}
      >
        <Bot className="size-6" aria-hidden="true" />
      </button>
    );
  }

  const frame =
    mode === "drawer"
      ? "fixed right-4 bottom-4 z-40 h-96 w-96 shadow-xl"
      : mode === "popover"
        ? "w-80 h-full shadow-lg"
        : "h-full";

  return (
    <section className={`flex flex-col overflow-hidden rounded-xl border border-border bg-bg-primary ${frame}`} data-chat-panel={mode}>
      {(title || mode === "drawer") && (
        <header className="flex items-center justify-between border-b border-border px-3 py-2">
          <span className="text-sm font-medium text-text-primary">{title}</span>
          {mode === "drawer" && (
            <button type="button" aria-label="关闭" className="text-text-tertiary" onClick={() => setOpen(false)}>
              <X className="size-4" aria-hidden="true" />
            </button>
          )}
        </header>
      )}
      <div className="flex flex-1 flex-col gap-3 overflow-y-auto p-3">
        {messages.length === 0 ? (
          <div className="flex flex-1 items-center justify-center text-text-muted">
            <Bot className="size-12" aria-hidden="true" />
          </div>
        ) : (
          messages.map((message) => <PanelBubble key={message.id} message={message} />)
        )}
        {ask && (
          <PermissionAsk
            ask={ask}
            onAnswer={(allowed) => {
              ask.resolve(allowed);
              dropAsk(ask.toolCallId);
            }}
          />
        )}
        {error && <div className="rounded-md bg-error-50 px-2 py-1 text-xs text-error">{error}</div>}
        <div ref={listEnd} />
      </div>
      <div className="flex gap-2 border-t border-border p-2">
        <input
          className="min-w-0 flex-1 rounded-md border border-border bg-bg-secondary px-2 py-1 text-sm text-text-primary outline-none focus:border-brand-500"
          value={input}
          placeholder={placeholder}
          disabled={busy}
          onChange={(event) => setInput(event.target.value)}
          onKeyDown={onKeyDown}
        />
        {busy ? (
          <button
            type="button"
            title="停止生成"
            aria-label="停止生成"
            className="flex size-8 items-center justify-center rounded-md bg-error text-white"
            onClick={stop}
          >
            <Square className="size-4" aria-hidden="true" />
          </button>
        ) : (
          <button
            type="button"
            aria-label="发送"
            className="flex size-8 items-center justify-center rounded-md bg-brand-solid text-white disabled:opacity-50"
            disabled={input.trim() === ""}
            onClick={() => void send()}
          >
            <Send className="size-4" aria-hidden="true" />
          </button>
        )}
      </div>
    </section>
  );
}
