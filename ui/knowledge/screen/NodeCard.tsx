import { X } from "lucide-react";
import { Card } from "../../kit";
import type { KnowledgeNode } from "../types";

function masteryBarClass(mastery: number): string {
  if (mastery >= 80) return "bg-success";
  if (mastery >= 60) return "bg-warning";
  return "bg-error";
}

/** The selected node's details, at the right of the graph. */
export function NodeCard({ node, onClose }: { node: KnowledgeNode; onClose: () => void }) {
  return (
    <Card className="w-64 shrink-0 overflow-y-auto rounded-none border-y-0 border-r-0 border-l">
      <div data-node-card="" className="flex flex-col gap-3 text-sm">
        <div className="flex items-start justify-between gap-2">
          <h3 className="text-base font-semibold text-text-primary">{node.label}</h3>
          <button
            type="button"
            aria-label="关闭"
            onClick={onClose}
            className="cursor-pointer rounded p-1 text-text-tertiary hover:bg-bg-secondary"
          >
            <X size={14} />
          </button>
        </div>
        <div className="flex justify-between">
          <span className="text-text-tertiary">科目</span>
          <span className="text-text-primary">{node.subject}</span>
        </div>
        <div className="flex justify-between">
          <span className="text-text-tertiary">类别</span>
          <span className="text-text-primary">{node.category}</span>
        </div>
        <div className="flex flex-col gap-1">
          <span className="text-text-tertiary">掌握度</span>
          <div className="flex items-center gap-2">
            <div className="h-2 flex-1 rounded-full bg-bg-tertiary">
              <div
                data-mastery-bar=""
                className={`h-2 rounded-full ${masteryBarClass(node.mastery)}`}
                style={{ width: `${node.mastery}%` }}
              />
            </div>
            <span className="text-text-secondary">{node.mastery}%</span>
          </div>
        </div>
        {node.description !== "" && <p className="text-text-secondary">{node.description}</p>}
      </div>
    </Card>
  );
}
