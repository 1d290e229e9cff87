import dayjs from "dayjs";
import relativeTime from "dayjs/plugin/relativeTime";
import "dayjs/locale/zh-cn";
import { DUMP_TABLES, type DataCounts, type ImportReport, type SkipReason, type TransferProgress } from "../../backup";
import { isRefusal } from "../../bridge/bridgeError";
import { errorText } from "../../bridge/errorText";
import { TABLES } from "../../data";

dayjs.extend(relativeTime);

// How the panel names the tables, as they are declared (ui/data/tables.ts); a
// name that is no table of ours is shown as it stands.
const TABLE_LABELS: ReadonlyMap<string, string> = new Map(TABLES.filter((table) => table.exported).map((table) => [table.name, table.label]));

const tableLabel = (table: string) => TABLE_LABELS.get(table) ?? table;

/** One line per table that holds rows, in table order: "任务：3 条". */
export function countLines(counts: DataCounts): string[] {
  return DUMP_TABLES.filter((table) => counts[table] > 0).map(
    (table) => `${tableLabel(table)}：${counts[table]} 条`,
  );
}

/** The backup status line: the time since the last backup in words, and how many backups there are. */
export function backupStatus(lastBackupAt: string | null, backupCount: number, now = Date.now()): string {
  const last = lastBackupAt ? dayjs(lastBackupAt) : null;
  const since = last?.isValid() ? `最近备份：${last.locale("zh-cn").from(dayjs(now))}` : "暂无备份记录";
  return backupCount > 0 ? `${since} 共 ${backupCount} 份` : since;
}

/** The folders an export or import may use, as the refusal of any other names them. */
export interface AllowedFolders {
  documents: string;
  appData: string;
}

/**
 * A failure as the panel shows it: the prefix and the error's message, or the
 * fallback when it has none. A folder outside the program's reach is said in
 * Chinese with the folders it may use.
 */
export function dataFailureText(prefix: string, fallback: string, error: unknown, allowed?: AllowedFolders): string {
  const message = errorText(error, { textOnly: true });
  if (allowed && isRefusal(error))
    return `${prefix}程序不能使用这个目录。请选择“文档”文件夹（${allowed.documents}）或应用数据文件夹（${allowed.appData}）中的目录`;
  return message ? `${prefix}${message}` : fallback;
}

// Why rows were left out, as the student reads it.
const SKIP_REASONS: Record<SkipReason, string> = {
  malformed: "格式无效",
  unknownColumn: "含本版本没有的列",
  encoding: "不是有效的 UTF-8 文本",
  missingParent: "所属的记录不存在",
  missingValue: "缺少必填的值",
  refused: "数据库拒绝写入",
};

/**
 * The toast after an import: "数据导入成功", then for a merge the tables it
 * merged into, and every row that was left out, by table and reason, with
 * the listed files that were missing and the names that are no table.
 */
export function importSuccessText(report: ImportReport): string {
  let text = "数据导入成功";
  if (report.mode === "merge") {
    const merged = report.tables.filter((table) => table.imported > 0);
    text += merged.length > 0
      ? `：已合并 ${merged.map((table) => `${tableLabel(table.table)} ${table.imported} 条`).join("、")}`
      : "：没有可合并的记录";
  }
  const skipped = report.tables.flatMap((table) => {
    const reasons = Object.entries(table.skipped) as [SkipReason, number][];
    const count = reasons.reduce((sum, [, n]) => sum + n, 0);
    if (count === 0) return [];
    const why = reasons.length === 1
      ? SKIP_REASONS[reasons[0][0]]
      : reasons.map(([reason, n]) => `${SKIP_REASONS[reason]} ${n} 条`).join("、");
    return [{ count, line: `${tableLabel(table.table)} ${count} 条（${why}）` }];
  });
  const total = skipped.reduce((sum, item) => sum + item.count, 0);
  if (total > 0) text += `；跳过 ${total} 条：${skipped.map((item) => item.line).join("、")}`;
  if (report.missingFiles.length > 0) text += `；缺少文件 ${report.missingFiles.map((table) => `${table}.sql`).join("、")}`;
  if (report.unknownTables.length > 0) text += `；忽略未知的表 ${report.unknownTables.join("、")}`;
  return text;
}

/**
 * The status line while an export or import works through the tables: the
 * table at work, its place among them, and the rows done so far once there are any.
 */
export function transferStatus(verb: "导出" | "导入", progress: TransferProgress): string {
  const line = `正在${verb}：${tableLabel(progress.table)}（${progress.index}/${progress.total}）`;
  return progress.rows > 0 ? `${line}，已${verb} ${progress.rows} 条` : line;
}
