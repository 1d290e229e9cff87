import { GitFork, GitGraph } from "lucide-react";
import { useState } from "react";
import { cx } from "../../kit/cx";
import { MindmapTab } from "../mindmap/MindmapTab";
import { KnowledgeGraphView, type KnowledgeGraphViewProps } from "./KnowledgeGraphView";

type KnowledgeTab = "graph" | "mindmap";

const TABS = [
  { key: "graph", label: "知识图谱", Icon: GitGraph },
  { key: "mindmap", label: "思维导图", Icon: GitFork },
] as const;

/** The knowledge screen: the graph (shown first each time) and the mind maps. */
export function KnowledgePage({ graph }: { graph?: KnowledgeGraphViewProps }) {
  const [tab, setTab] = useState<KnowledgeTab>("graph");
  return (
    <div className="flex h-full flex-col">
      <div role="tablist" className="flex gap-1 border-b border-border px-4 py-2">
        {TABS.map(({ key, label, Icon }) => (
          <button
            key={key}
            type="button"
            role="tab"
            aria-selected={tab === key}
            onClick={() => setTab(key)}
            className={cx(
              "inline-flex cursor-pointer items-center gap-1.5 rounded-lg px-3 py-1.5 text-sm",
              tab === key ? "bg-brand-solid text-white" : "text-text-secondary hover:bg-bg-secondary",
            )}
          >
            <Icon size={14} />
            {label}
          </button>
        ))}
      </div>
      <div className="min-h-0 flex-1">{tab === "graph" ? <KnowledgeGraphView {...graph} /> : <MindmapTab />}</div>
    </div>
  );
}
