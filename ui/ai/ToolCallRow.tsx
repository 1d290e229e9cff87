// One tool call under an answer: the tool's name with "..." while it runs,
// " ✓" once it ran, and what became of it otherwise (refused, timed out,
// stopped, no such tool, failed); expanded, the start of its result or error.
import { ChevronDown, ChevronRight, Wrench } from "lucide-react";
import { useState } from "react";
import type { ToolOutcome } from "./agentRunner";

export interface ShownToolCall {
  id: string;
  name: string;
  args: Record<string, unknown>;
  status: "running" | "done" | "error";
  result?: string;
  error?: string;
  /** Why the call did not run, when it did not. */
  outcome?: ToolOutcome;
}

const OUTCOME_LABELS: Readonly<Record<ToolOutcome, string>> = {
  denied: "已被权限规则禁止",
  refused: "已拒绝",
  timed_out: "确认超时，未执行",
  stopped: "已停止",
  unknown_tool: "没有这个工具",
};

/** The row's ending after the name: "...", " ✓", or " ✗ " and what happened. */
export function toolCallSuffix(call: Pick<ShownToolCall, "status" | "outcome">): string {
  if (call.status === "running") return "...";
  if (call.outcome) return ` ✗ ${OUTCOME_LABELS[call.outcome]}`;
  return call.status === "done" ? " ✓" : " ✗ 失败";
}

/**
 * The call as it ends, from a `tool_result` or `tool_error` event: a result
 * with an outcome is not the tool's own and does not count as done.
 */
export function endedCall<T extends ShownToolCall>(
  call: T,
  ending: { result: string; outcome?: ToolOutcome } | { error: string; outcome?: ToolOutcome },
): T {
  const { outcome } = ending;
  if ("error" in ending) return { ...call, result: "", error: ending.error, status: "error", ...(outcome ? { outcome } : {}) };
  if (outcome) return { ...call, result: ending.result, error: OUTCOME_LABELS[outcome], status: "error", outcome };
  return { ...call, result: ending.result, status: "done" };
}

export function ToolCallRow({ call }: { call: ShownToolCall }) {
  const [open, setOpen] = useState(false);
  const failed = call.status === "error";
  return (
    <div className="w-full rounded-md border border-border-light text-xs" data-tool-call={call.name} data-tool-status={call.outcome ?? call.status}>
      <button
        type="button"
        className={`flex w-full items-center gap-1.5 px-2 py-1 ${failed ? "text-error" : "text-text-secondary"}`}
        onClick={() => setOpen(!open)}
      >
        <Wrench className="size-3" aria-hidden="true" />
        <span className="flex-1 text-left">{(call.name || "（未命名工具）") + toolCallSuffix(call)}</span>
        {open ? <ChevronDown className="size-3" aria-hidden="true" /> : <ChevronRight className="size-3" aria-hidden="true" />}
      </button>
      {open && (
        <pre className="max-h-32 overflow-auto px-2 pb-1 whitespace-pre-wrap text-text-tertiary">
          {(call.error ?? call.result ?? "").slice(0, 300)}
        </pre>
      )}
    </div>
  );
}
