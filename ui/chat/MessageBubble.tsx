// One message of the chat screen, with copy and the two ratings under the
// tutor's answers.
import { Bot, Check, Copy, ThumbsDown, ThumbsUp, User } from "lucide-react";
import { memo, useEffect, useRef, useState, type ReactNode } from "react";
import { MarkdownContent } from "../ai/MarkdownContent";
import { ReplyNotes } from "../ai/ReplyNotes";
import { ToolCallRow } from "../ai/ToolCallRow";
import type { Feedback, Message } from "./types";

const COPIED_MS = 2000;

async function copyText(text: string): Promise<void> {
  if (navigator.clipboard?.writeText) {
    await navigator.clipboard.writeText(text);
    return;
  }
  // Pages outside a secure context have no clipboard API.
  const area = document.createElement("textarea");
  area.value = text;
  area.style.position = "fixed";
  area.style.opacity = "0";
  document.body.append(area);
  area.select();
  const copied = document.execCommand("copy");
  area.remove();
  if (!copied) throw new Error("copy refused");
}

const ACTION = "flex size-7 items-center justify-center rounded-md hover:bg-bg-secondary";
const IDLE = "text-text-tertiary";

function AnswerActions({ message, onRate }: { message: Message; onRate: (id: string, feedback: Feedback | null) => void }) {
  const [copied, setCopied] = useState(false);
  const [rating, setRating] = useState<Feedback | null>(message.feedback ?? null);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = () => {
    copyText(message.content).then(
      () => {
        setCopied(true);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopied(false), COPIED_MS);
      },
      () => undefined,
    );
  };
  const rate = (choice: Feedback) => {
    const next = rating === choice ? null : choice;
    setRating(next);
    onRate(message.id, next);
  };

  return (
    <div className="flex gap-0.5 opacity-0 transition-opacity group-hover:opacity-100 focus-within:opacity-100" data-answer-actions="">
      <button type="button" className={`${ACTION} ${IDLE}`} title="复制" aria-label="复制" onClick={copy}>
        {copied ? <Check className="size-3.5 text-success" aria-hidden="true" data-copied="" /> : <Copy className="size-3.5" aria-hidden="true" />}
      </button>
      <button
        type="button"
        className={`${ACTION} ${rating === "up" ? "text-brand-500" : IDLE}`}
        title="有用"
        aria-label="有用"
        aria-pressed={rating === "up"}
        onClick={() => rate("up")}
      >
        <ThumbsUp className="size-3.5" aria-hidden="true" />
      </button>
      <button
        type="button"
        className={`${ACTION} ${rating === "down" ? "text-error" : IDLE}`}
        title="没用"
        aria-label="没用"
        aria-pressed={rating === "down"}
        onClick={() => rate("down")}
      >
        <ThumbsDown className="size-3.5" aria-hidden="true" />
      </button>
    </div>
  );
}

export interface MessageBubbleProps {
  message: Message;
  onRate: (id: string, feedback: Feedback | null) => void;
  /** Shown under an answer's actions (its drawing cards). */
  footer?: ReactNode;
}

export const MessageBubble = memo(function MessageBubble({ message, onRate, footer }: MessageBubbleProps) {
  const mine = message.role === "user";
  return (
    <div className={`group flex gap-3 ${mine ? "flex-row-reverse" : ""}`} data-role={message.role} data-message-id={message.id}>
      <div
        className={`flex size-8 shrink-0 items-center justify-center rounded-full ${mine ? "bg-brand-solid text-white" : "bg-bg-secondary text-brand-500"}`}
      >
        {mine ? <User className="size-4" aria-hidden="true" /> : <Bot className="size-4" aria-hidden="true" />}
      </div>
      <div className={`flex min-w-0 max-w-[85%] flex-col gap-1 ${mine ? "items-end" : "items-start"}`}>
        <div
          className={`min-h-9 min-w-12 rounded-xl px-4 py-2.5 text-sm ${mine ? "bg-brand-solid whitespace-pre-wrap text-white" : "bg-bg-secondary text-text-primary"}`}
          data-bubble=""
        >
          {mine ? message.content : <MarkdownContent text={message.content} streaming={message.isStreaming} />}
        </div>
        {message.toolCalls?.map((call) => <ToolCallRow key={call.id} call={call} />)}
        {!mine && <ReplyNotes reply={message} />}
        {message.cancelled && (
          <p className="text-xs text-text-tertiary" data-stopped="">
            已停止生成
          </p>
        )}
        {!mine && <AnswerActions message={message} onRate={onRate} />}
        {footer}
      </div>
    </div>
  );
});
