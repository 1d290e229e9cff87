import { appDataDir } from "../bridge/path";
import { DATABASE_FILE, type DatabaseProblem } from "../data";

export interface ProblemPlaces {
  /** The database file's path. */
  file: string;
  /** The folder of the timed backups. */
  backups: string;
}

// The file and the backups folder; when the folder cannot be asked for, the
// names alone still tell the student what to look for.
export async function problemPlaces(): Promise<ProblemPlaces> {
  try {
    const folder = await appDataDir();
    return { file: `${folder}/${DATABASE_FILE}`, backups: `${folder}/backups` };
  } catch {
    return { file: DATABASE_FILE, backups: "backups" };
  }
}

const UNTOUCHED = "程序不会覆盖或删除这个文件。";

/** What is wrong, where, and where the backups are, in the student's words. */
export function problemText(problem: DatabaseProblem, places: ProblemPlaces): string {
  const backups = `自动备份在 ${places.backups}。`;
  switch (problem.kind) {
    case "open":
      return `无法打开数据库文件 ${places.file}（${problem.reason}），你的数据暂时无法显示，修改也无法保存。${UNTOUCHED}请检查该文件和所在文件夹后重启应用；${backups}`;
    case "readonly":
      return `数据库文件 ${places.file} 是只读的，无法保存任何修改（${problem.reason}）。请检查该文件和所在文件夹的写入权限后重启应用。${UNTOUCHED}${backups}`;
    case "damaged":
      return `数据库文件 ${places.file} 已损坏，部分数据无法读取（${problem.reason}）。${UNTOUCHED}请退出应用，保留该文件的副本，再用备份替换它；${backups}`;
  }
}
