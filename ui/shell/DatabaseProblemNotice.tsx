import { TriangleAlert, X } from "lucide-react";
import { useEffect, useState, useSyncExternalStore } from "react";
import { currentDatabaseProblem, onDatabaseProblem } from "../data";
import { problemPlaces, problemText, type ProblemPlaces } from "./databaseProblemText";

const subscribe = (changed: () => void) => onDatabaseProblem(changed);

/**
 * A band above the screen while the database cannot be opened, written or
 * read: what is wrong and where the backups are. Closing it hides that
 * problem; a heavier one shows again.
 */
export function DatabaseProblemNotice() {
  const problem = useSyncExternalStore(subscribe, currentDatabaseProblem);
  const [places, setPlaces] = useState<ProblemPlaces | null>(null);
  const [closed, setClosed] = useState<typeof problem>(null);

  useEffect(() => {
    if (!problem) return;
    let current = true;
    void problemPlaces().then((found) => {
      if (current) setPlaces(found);
    });
    return () => {
      current = false;
    };
  }, [problem]);

  if (!problem || !places || closed === problem) return null;
  return (
    <div role="alert" className="flex shrink-0 items-start gap-2 border-b border-error-200 bg-error-50 px-4 py-2 text-sm text-text-primary">
      <TriangleAlert size={16} className="mt-0.5 shrink-0 text-error" aria-hidden />
      <p className="min-w-0 flex-1 break-all">{problemText(problem, places)}</p>
      <button
        type="button"
        aria-label="关闭提示"
        title="关闭提示"
        onClick={() => setClosed(problem)}
        className="inline-flex size-6 shrink-0 cursor-pointer items-center justify-center rounded-md text-text-secondary hover:bg-bg-tertiary"
      >
        <X size={14} />
      </button>
    </div>
  );
}
