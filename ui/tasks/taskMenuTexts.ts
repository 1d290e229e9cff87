// What the sidebar's task and category menus say about the changes they make.

export const NAME_REQUIRED = "名称不能为空";
// Pinning a task that already stands first in its category leaves the list as it was.
export const PINNED_ALREADY = "已置顶：该任务已在所属分类的最前面";

export const archivedCount = (count: number) => `已归档 ${count} 个任务`;
