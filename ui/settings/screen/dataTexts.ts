import dayjs from "dayjs";
import relativeTime from "dayjs/plugin/relativeTime";
import "dayjs/locale/zh-cn";
import { DUMP_TABLES, type DataCounts } from "../../backup";
import { errorText } from "../../bridge/errorText";

dayjs.extend(relativeTime);

// How the import's choice dialog names the tables; other tables go by their own name.
const TABLE_LABELS: Partial<Record<string, string>> = {
  tasks: "任务",
  subtasks: "子任务",
  sessions: "会话",
  messages: "消息",
  notes: "笔记",
  mindmaps: "思维导图",
  exercise_records: "练习记录",
  knowledge_nodes: "知识节点",
  weak_points: "薄弱点",
  draw_tabs: "绘图",
  models: "模型配置",
  todos: "待办",
};

/** One line per table that holds rows, in table order: "任务：3 条". */
export function countLines(counts: DataCounts): string[] {
  return DUMP_TABLES.filter((table) => counts[table] > 0).map(
    (table) => `${TABLE_LABELS[table] ?? table}：${counts[table]} 条`,
  );
}

/** The backup status line: the time since the last backup in words, and how many backups there are. */
export function backupStatus(lastBackupAt: string | null, backupCount: number, now = Date.now()): string {
  const last = lastBackupAt ? dayjs(lastBackupAt) : null;
  const since = last?.isValid() ? `最近备份：${last.locale("zh-cn").from(dayjs(now))}` : "暂无备份记录";
  return backupCount > 0 ? `${since} 共 ${backupCount} 份` : since;
}

/** A failure as the panel shows it: the prefix and the error's message, or the fallback when it has none. */
export function failureText(prefix: string, fallback: string, error: unknown): string {
  const message = errorText(error, { textOnly: true });
  return message ? `${prefix}${message}` : fallback;
}
