// What the sidebar and the user menu say about their entries.

/** Entries nothing in the program can stand behind yet. */
export const UNAVAILABLE = {
  files: "文件管理暂不可用：任务还没有自己的文件夹",
  messages: "消息暂不可用：还没有消息服务",
  report: "报告问题暂不可用：还没有反馈渠道",
} as const;

export const deleteTaskQuestion = (title: string) => `确定要删除任务「${title}」吗？此操作不可撤销。`;

export const archiveCategoryQuestion = (category: string, count: number) =>
  `确定要归档「${category}」中的 ${count} 个任务吗？`;

export const deleteCategoryQuestion = (category: string, count: number) =>
  `确定要删除「${category}」及其中的 ${count} 个任务吗？此操作不可撤销。`;

export const NOTHING_TO_ARCHIVE = "这个分类的任务都已归档";
