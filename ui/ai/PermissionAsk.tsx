// The confirmation a tool call waits for: the tool's name, its arguments in
// short, and "允许" / "拒绝". An ask left unanswered is refused by the agent
// loop after its timeout; the screen then drops the confirmation.
import { ShieldQuestionMark } from "lucide-react";
import type { ToolArgs } from "./toolRegistry";

const ARGS_SHOWN = 160;

/** A permission ask waiting for the user. */
export interface PendingAsk {
  toolCallId: string;
  toolName: string;
  args: ToolArgs;
  resolve: (allowed: boolean) => void;
}

export function argsInShort(args: ToolArgs): string {
  const text = JSON.stringify(args) ?? "";
  return text.length > ARGS_SHOWN ? `${text.slice(0, ARGS_SHOWN)}…` : text;
}

export function PermissionAsk({ ask, onAnswer }: { ask: PendingAsk; onAnswer: (allowed: boolean) => void }) {
  return (
    <div
      className="flex flex-col gap-2 rounded-lg border border-brand-200 bg-brand-50 px-3 py-2 text-sm text-text-primary"
      role="group"
      aria-label="工具调用确认"
      data-permission-ask={ask.toolName}
    >
      <div className="flex items-center gap-1.5">
        <ShieldQuestionMark className="size-4 shrink-0 text-brand-500" aria-hidden="true" />
        <span>
          AI 想要调用工具 <code className="font-mono">{ask.toolName}</code>，是否允许？
        </span>
      </div>
      <code className="block truncate font-mono text-xs text-text-tertiary" title={JSON.stringify(ask.args)}>
        {argsInShort(ask.args)}
      </code>
      <div className="flex gap-2">
        <button type="button" className="rounded-md bg-brand-solid px-3 py-1 text-xs text-white hover:bg-brand-solid-hover" onClick={() => onAnswer(true)}>
          允许
        </button>
        <button
          type="button"
          className="rounded-md border border-border-light px-3 py-1 text-xs text-text-secondary hover:bg-bg-secondary"
          onClick={() => onAnswer(false)}
        >
          拒绝
        </button>
      </div>
    </div>
  );
}
