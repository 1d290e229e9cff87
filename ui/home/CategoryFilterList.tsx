// The category list beside the home board: "全部" and one entry per category.
import type { Task } from "../tasks";
import { cx } from "../kit/cx";
import { categoryColor, categoryOf } from "./categoryColor";

/** Task counts per category, in order of first appearance. */
export function countByCategory(tasks: readonly Task[]): { category: string; count: number }[] {
  const counts = new Map<string, number>();
  for (const task of tasks) {
    const category = categoryOf(task);
    counts.set(category, (counts.get(category) ?? 0) + 1);
  }
  return [...counts].map(([category, count]) => ({ category, count }));
}

export interface CategoryFilterListProps {
  tasks: readonly Task[];
  selected: string | null;
  onSelect: (category: string | null) => void;
}

export function CategoryFilterList({ tasks, selected, onSelect }: CategoryFilterListProps) {
  const entry = (active: boolean) =>
    cx("flex w-full cursor-pointer items-center gap-1.5 rounded-md px-2 py-1 text-left text-xs", active ? "bg-brand-500/10 text-text-primary" : "text-text-secondary hover:bg-bg-secondary");
  return (
    <nav aria-label="分类" className="flex w-24 shrink-0 flex-col gap-0.5 overflow-y-auto">
      <button type="button" className={entry(selected === null)} aria-pressed={selected === null} onClick={() => onSelect(null)} data-category-entry="全部">
        <span className="min-w-0 flex-1 truncate">全部</span>
        <span className="text-text-muted">{tasks.length}</span>
      </button>
      {countByCategory(tasks).map(({ category, count }) => (
        <button
          key={category}
          type="button"
          className={entry(selected === category)}
          aria-pressed={selected === category}
          onClick={() => onSelect(selected === category ? null : category)}
          data-category-entry={category}
        >
          <span className="size-2 shrink-0 rounded-full" style={{ background: categoryColor(category) }} />
          <span className="min-w-0 flex-1 truncate">{category}</span>
          <span className="text-text-muted">{count}</span>
        </button>
      ))}
    </nav>
  );
}
