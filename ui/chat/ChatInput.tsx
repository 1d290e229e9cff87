// The chat screen's input: the microphone button, the growing text box, and
// the send or stop button.
import { Mic, Send, Square } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";

/** What the microphone says: the program has no speech recognition to listen with. */
export const SPEECH_UNAVAILABLE = "语音输入暂不可用：还没有语音识别服务";
const NOTICE_MS = 4000;
const MAX_HEIGHT_REM = 8;

export interface ChatInputProps {
  isStreaming: boolean;
  /** Resolves with whether the question was taken; one that was not comes back into the box. */
  onSend: (text: string) => Promise<boolean>;
  onStop: () => void;
}

export function ChatInput({ isStreaming, onSend, onStop }: ChatInputProps) {
  const [text, setText] = useState("");
  const [speechNotice, setSpeechNotice] = useState(false);
  const box = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    if (!speechNotice) return;
    const timer = setTimeout(() => setSpeechNotice(false), NOTICE_MS);
    return () => clearTimeout(timer);
  }, [speechNotice]);

  useLayoutEffect(() => {
    const area = box.current;
    if (!area) return;
    const rem = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
    area.style.height = "auto";
    area.style.height = `${Math.min(area.scrollHeight, MAX_HEIGHT_REM * rem)}px`;
  }, [text]);

  const send = () => {
    const trimmed = text.trim();
    if (trimmed === "" || isStreaming) return;
    const typed = text;
    void onSend(trimmed).then((taken) => {
      if (!taken) setText((shown) => (shown === "" ? typed : shown));
    });
    setText("");
    requestAnimationFrame(() => box.current?.focus());
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      send();
    }
  };

  return (
    <div className="shrink-0 border-t border-border px-4 py-3">
      <div className="mx-auto flex max-w-3xl items-end gap-2 rounded-xl border border-border bg-bg-secondary p-2 focus-within:border-brand-500 focus-within:ring-2 focus-within:ring-brand-500/20">
        <button
          type="button"
          title={SPEECH_UNAVAILABLE}
          aria-label="语音输入"
          className="flex size-8 shrink-0 items-center justify-center rounded-lg text-text-tertiary hover:bg-bg-tertiary"
          onClick={() => setSpeechNotice(true)}
        >
          <Mic className="size-4" aria-hidden="true" />
        </button>
        <textarea
          ref={box}
          rows={1}
          className="max-h-32 min-h-8 flex-1 resize-none bg-transparent py-1.5 text-sm text-text-primary outline-none placeholder:text-text-muted disabled:opacity-60"
          placeholder="输入消息... (Enter 发送, Shift+Enter 换行)"
          value={text}
          disabled={isStreaming}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onKeyDown}
        />
        {isStreaming ? (
          <button
            type="button"
            title="停止生成"
            aria-label="停止生成"
            className="flex size-8 shrink-0 items-center justify-center rounded-lg bg-error text-white"
            onClick={onStop}
          >
            <Square className="size-4" aria-hidden="true" />
          </button>
        ) : (
          <button
            type="button"
            title="发送"
            aria-label="发送"
            className="flex size-8 shrink-0 items-center justify-center rounded-lg bg-brand-solid text-white disabled:opacity-50"
            disabled={text.trim() === ""}
            onClick={send}
          >
            <Send className="size-4" aria-hidden="true" />
          </button>
        )}
      </div>
      {speechNotice && (
        <p role="status" className="mx-auto mt-1 max-w-3xl text-xs text-text-secondary" data-speech-notice="">
          {SPEECH_UNAVAILABLE}
        </p>
      )}
    </div>
  );
}
