// The ten example tasks shown while the tasks table is empty or cannot be
// read. They have no rows, so they cannot be changed (see taskStore).
import type { Subtask, Task, TaskPriority, TaskStatus, TaskType } from "./types";

const DAY_MS = 24 * 60 * 60 * 1000;

type DemoRow = [
  id: string,
  title: string,
  description: string,
  category: string,
  priority: TaskPriority,
  status: TaskStatus,
  dueOffsetDays: number,
  progress: number,
  taskType: TaskType,
  planningReady: boolean,
  archivedDaysAgo: number | null,
];

const DEMO_ROWS: readonly DemoRow[] = [
  ["demo-1", "数学作业 - 三角函数复习", "完成三角函数章节练习题，重点掌握正弦定理和余弦定理", "数学", "high", "doing", 2, 60, "quick", true, null],
  ["demo-2", "物理实验报告 - 牛顿第二定律", "撰写实验报告，包括实验目的、步骤、数据分析和结论", "物理", "medium", "pending", 5, 0, "preset", false, null],
  ["demo-3", "英语作文 - 议论文写作", "写一篇关于环境保护的英语议论文，300词左右", "英语", "high", "doing", 1, 30, "quick", true, null],
  ["demo-4", "化学方程式配平练习", "完成20道化学方程式配平题目", "化学", "medium", "pending", 7, 0, "custom", false, null],
  ["demo-5", "历史知识点梳理 - 中国近代史", "整理中国近代史重要事件时间线", "历史", "low", "done", -1, 100, "preset", true, 0],
  ["demo-6", "生物细胞结构思维导图", "绘制细胞结构思维导图，包含细胞膜、细胞质、细胞核等", "生物", "medium", "doing", -2, 45, "custom", true, null],
  ["demo-7", "地理气候类型分析", "分析全球主要气候类型及其分布规律", "地理", "high", "pending", 3, 0, "preset", false, null],
  ["demo-8", "语文古诗词鉴赏", "完成《红楼梦》经典诗词鉴赏笔记", "语文", "low", "done", -5, 100, "quick", true, 5],
  ["demo-9", "政治时事热点整理", "整理近期国内外重要时事热点", "政治", "medium", "pending", -1, 20, "custom", false, null],
  ["demo-10", "数学微积分预习", "预习微积分第一章极限概念", "数学", "high", "doing", 0, 75, "preset", true, null],
];

type DemoSubtaskRow = [id: string, taskId: string, title: string, done: boolean, sortOrder: number, minutes: number];

const DEMO_SUBTASK_ROWS: readonly DemoSubtaskRow[] = [
  ["st-1", "demo-1", "完成练习题 1-10", true, 0, 30],
  ["st-2", "demo-1", "完成练习题 11-20", true, 1, 30],
  ["st-3", "demo-1", "复习错题", false, 2, 20],
  ["st-4", "demo-3", "列提纲", true, 0, 10],
  ["st-5", "demo-3", "完成初稿", false, 1, 40],
];

const DEMO_IDS: ReadonlySet<string> = new Set(DEMO_ROWS.map(([id]) => id));

export function isDemoTaskId(id: string): boolean {
  return DEMO_IDS.has(id);
}

/** The example tasks as they look when the page starts at `start`. */
export function buildDemoTasks(start: Date): Task[] {
  const at = start.getTime();
  const startIso = start.toISOString();
  return DEMO_ROWS.map(
    ([id, title, description, category, priority, status, dueOffsetDays, progress, taskType, planningReady, archivedDaysAgo], index) => {
      const subtasks: Subtask[] = DEMO_SUBTASK_ROWS.filter(([, taskId]) => taskId === id).map(
        ([subtaskId, taskId, subtaskTitle, done, sortOrder, minutes]) => ({
          id: subtaskId,
          taskId,
          title: subtaskTitle,
          done,
          sortOrder,
          source: "manual",
          estimatedDuration: minutes,
        }),
      );
      return {
        id,
        title,
        description,
        category,
        priority,
        status,
        dueDate: new Date(at + dueOffsetDays * DAY_MS).toISOString().slice(0, 10),
        progress,
        sortOrder: index,
        taskType,
        planningStatus: planningReady ? "ready" : "none",
        archivedAt: archivedDaysAgo === null ? "" : new Date(at - archivedDaysAgo * DAY_MS).toISOString(),
        subtasks,
        createdAt: startIso,
        updatedAt: startIso,
      };
    },
  );
}

/** The example tasks of this page, built once when it starts. */
export const DEMO_TASKS: readonly Task[] = buildDemoTasks(new Date());
