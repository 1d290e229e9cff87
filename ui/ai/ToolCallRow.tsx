// One tool call under an answer: the tool's name with "..." while it runs and
// " ✓" once done; expanded, the start of its result or error.
import { ChevronDown, ChevronRight, Wrench } from "lucide-react";
import { useState } from "react";

export interface ShownToolCall {
  id: string;
  name: string;
  args: Record<string, unknown>;
  status: "running" | "done" | "error";
  result?: string;
  error?: string;
}

export function ToolCallRow({ call }: { call: ShownToolCall }) {
  const [open, setOpen] = useState(false);
  const suffix = call.status === "running" ? "..." : call.status === "done" ? " ✓" : "";
  return (
    <div className="w-full rounded-md border border-border-light text-xs" data-tool-call={call.name}>
      <button type="button" className="flex w-full items-center gap-1.5 px-2 py-1 text-text-secondary" onClick={() => setOpen(!open)}>
        <Wrench className="size-3" aria-hidden="true" />
        <span className="flex-1 text-left">{call.name + suffix}</span>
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
