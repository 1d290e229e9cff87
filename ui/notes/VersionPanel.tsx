import { RotateCcw } from "lucide-react";
import type { NoteVersion } from "./types";

export interface VersionPanelProps {
  versions: readonly NoteVersion[];
  onRestore: (versionId: string) => void;
}

/** The note's saved versions, newest first, each with a button that puts it back. */
export function VersionPanel({ versions, onRestore }: VersionPanelProps) {
  return (
    <section aria-label="版本历史" className="shrink-0 border-b border-border bg-bg-secondary px-4 py-3">
      <h2 className="mb-2 text-xs font-semibold text-text-secondary">版本历史</h2>
      <ul className="max-h-[8rem] overflow-y-auto">
        {versions.map((version) => (
          <li key={version.id} data-version-id={version.id} className="flex items-center gap-3 py-1 text-xs">
            <span className="font-medium text-text-primary">{version.label}</span>
            <span className="flex-1 text-text-tertiary">{new Date(version.savedAt).toLocaleString("zh-CN")}</span>
            <button
              type="button"
              title="恢复此版本"
              aria-label="恢复此版本"
              onClick={() => onRestore(version.id)}
              className="inline-flex size-6 cursor-pointer items-center justify-center rounded-md text-text-secondary hover:bg-bg-tertiary hover:text-text-primary"
            >
              <RotateCcw size={12} />
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
