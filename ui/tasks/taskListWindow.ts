// Which rows of the tasks screen's list are drawn: the list is laid out as
// groups of fixed-height rows (a header, then the tasks of an open group), and
// only the rows within the scrolled view and a margin around it are drawn, so
// that the screen costs the same whatever the number of stored tasks.
import type { CategoryGroup } from "./taskList";

export interface ListMetrics {
  headerHeight: number;
  rowHeight: number;
  /** The scroll offset and height of the view, in px. */
  scrollTop: number;
  viewHeight: number;
  /** How far beyond the view rows are still drawn, in px. */
  margin: number;
}

export interface GroupWindow<T> {
  category: string;
  tasks: T[];
  open: boolean;
  top: number;
  height: number;
  /** The drawn tasks: indexes first (inclusive) to end (exclusive) of `tasks`. */
  first: number;
  end: number;
}

export function listWindow<T>(
  groups: readonly CategoryGroup<T>[],
  collapsed: ReadonlySet<string>,
  { headerHeight, rowHeight, scrollTop, viewHeight, margin }: ListMetrics,
): { groups: GroupWindow<T>[]; height: number } {
  const from = scrollTop - margin;
  const to = scrollTop + viewHeight + margin;
  let top = 0;
  const laid = groups.map(({ category, tasks }) => {
    const open = !collapsed.has(category);
    const rowsTop = top + headerHeight;
    const height = headerHeight + (open ? tasks.length * rowHeight : 0);
    const first = open ? Math.min(tasks.length, Math.max(0, Math.floor((from - rowsTop) / rowHeight))) : 0;
    const end = open ? Math.max(first, Math.min(tasks.length, Math.ceil((to - rowsTop) / rowHeight))) : 0;
    const group = { category, tasks, open, top, height, first, end };
    top += height;
    return group;
  });
  return { groups: laid, height: top };
}
