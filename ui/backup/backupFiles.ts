// Timed backups: complete copies of the database in the backups folder of the
// application-data folder, named after the local time they were made.
//
//   const name = await createBackup();        // "quenlow-20250314-090502.db", then pruned
//   const backups = await listBackups();      // newest first
//   const deleted = await pruneBackups();     // DEFAULT_POLICY: 5 kept, 7 days
import { exists, mkdir, readDir, remove, rename, stat } from "../bridge/fs";
import { appDataDir } from "../bridge/path";
import { getDb } from "../data";

export interface BackupPolicy {
  /** At most this many backups remain after pruning. */
  maxBackups: number;
  /** Backups older than this many days are deleted. */
  maxAgeDays: number;
  /** Minutes between automatic backups. */
  autoBackupIntervalMin: number;
}

export const DEFAULT_POLICY: BackupPolicy = { maxBackups: 5, maxAgeDays: 7, autoBackupIntervalMin: 30 };

export interface BackupInfo {
  filename: string;
  /** YYYY-MM-DDTHH:MM:SS in local time from the name; "" when the name has no time. */
  createdAt: string;
  sizeBytes: number;
}

const BACKUPS_FOLDER = "backups";
const DAY_MS = 86_400_000;
const TIMED_NAME = /^quenlow-(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})\.db$/;
// A snapshot is written under its name with this ending, which no backup name
// has, and renamed once complete: a failed or interrupted one is never listed.
const PARTIAL = ".partial";
// The schema name a backup is attached under while it is checked.
const CHECKED = "backup_check";

export async function backupsFolder(): Promise<string> {
  return `${await appDataDir()}/${BACKUPS_FOLDER}`;
}

const twoDigits = (value: number) => String(value).padStart(2, "0");

/** The backup file name for a moment, in local time: quenlow-YYYYMMDD-HHMMSS.db. */
export function backupName(moment: Date): string {
  const date = `${String(moment.getFullYear()).padStart(4, "0")}${twoDigits(moment.getMonth() + 1)}${twoDigits(moment.getDate())}`;
  const time = `${twoDigits(moment.getHours())}${twoDigits(moment.getMinutes())}${twoDigits(moment.getSeconds())}`;
  return `quenlow-${date}-${time}.db`;
}

export function isBackupName(name: string): boolean {
  return name.startsWith("quenlow-") && name.endsWith(".db");
}

/** The local time a backup's name carries, as YYYY-MM-DDTHH:MM:SS; "" when it carries none. */
export function createdAtOf(name: string): string {
  const parts = TIMED_NAME.exec(name);
  if (!parts) return "";
  const [, year, month, day, hours, minutes, seconds] = parts;
  return `${year}-${month}-${day}T${hours}:${minutes}:${seconds}`;
}

// The moment a createdAt text stands for in local time; null when it names no real moment.
function localMoment(createdAt: string): number | null {
  const parts = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})$/.exec(createdAt);
  if (!parts) return null;
  const [year, month, day, hours, minutes, seconds] = parts.slice(1).map(Number);
  const moment = new Date(year, month - 1, day, hours, minutes, seconds);
  const roundTrips =
    moment.getFullYear() === year &&
    moment.getMonth() === month - 1 &&
    moment.getDate() === day &&
    moment.getHours() === hours &&
    moment.getMinutes() === minutes &&
    moment.getSeconds() === seconds;
  return roundTrips ? moment.getTime() : null;
}

/**
 * Writes a consistent snapshot of the database into the backups folder and
 * answers its file name. The snapshot holds every committed transaction,
 * those still in the write-ahead log included. It is written under a
 * temporary name and renamed only when complete, so a failed one (a full
 * disk) leaves nothing behind. Raises the failure of any step (a file of the
 * same name fails it). Then prunes by the default policy, so that it holds
 * after every backup whoever made it; a failed pruning is logged and the
 * backup stands.
 */
export async function createBackup(): Promise<string> {
  const name = backupName(new Date());
  const folder = await backupsFolder();
  if (!(await exists(folder))) await mkdir(folder, { recursive: true });
  const path = `${folder}/${name}`;
  if (await exists(path)) throw new Error(`备份文件 ${name} 已存在`);
  const partial = `${path}${PARTIAL}`;
  const db = await getDb();
  try {
    // What an earlier attempt in the same second left, had the program died during it.
    if (await exists(partial)) await remove(partial);
    await db.execute("VACUUM INTO $1", [partial]);
    await rename(partial, path);
  } catch (error) {
    await removePartial(partial);
    throw error;
  }
  try {
    await pruneBackups(DEFAULT_POLICY);
  } catch (error) {
    console.warn("[backup-engine] pruning after a backup failed:", error);
  }
  return name;
}

async function removePartial(partial: string): Promise<void> {
  try {
    if (await exists(partial)) await remove(partial);
  } catch (error) {
    console.warn("[backup-engine] failed to delete an incomplete backup:", partial, error);
  }
}

/**
 * Whether a backup opens as a complete database of this program: SQLite's
 * quick check passes and it holds the schema's record of migrations. An empty
 * file, a cut-off one or one that is not a database does not.
 */
export async function isCompleteBackup(filename: string): Promise<boolean> {
  const path = `${await backupsFolder()}/${filename}`;
  // A backup is never written again once made: a file of the same size and
  // time as one already checked is not read through again.
  let key: string | null = null;
  try {
    const { size, mtime } = await stat(path);
    if (mtime !== null) key = `${filename}|${size}|${mtime}`;
  } catch (error) {
    console.warn("[backup-engine] failed to stat backup file:", filename, error);
    return false;
  }
  const known = key === null ? undefined : checkedBackups.get(key);
  if (known !== undefined) return known;
  const complete = await checkBackup(path, filename);
  if (key !== null) checkedBackups.set(key, complete);
  return complete;
}

const checkedBackups = new Map<string, boolean>();

async function checkBackup(path: string, filename: string): Promise<boolean> {
  const db = await getDb();
  // The host admits an attached file only by the name written in the
  // statement; the quote doubling keeps the name a literal whatever it holds.
  try {
    await db.execute(`ATTACH DATABASE '${path.replaceAll("'", "''")}' AS ${CHECKED}`);
  } catch (error) {
    console.warn("[backup-engine] backup cannot be opened:", filename, error);
    return false;
  }
  try {
    const check = await db.select<{ quick_check: unknown }>(`PRAGMA ${CHECKED}.quick_check`);
    if (check.length !== 1 || check[0].quick_check !== "ok") {
      console.warn("[backup-engine] backup is damaged:", filename, check.map((row) => row.quick_check).join("; "));
      return false;
    }
    const schema = await db.select<{ n: number }>(
      `SELECT COUNT(*) AS n FROM ${CHECKED}.sqlite_master WHERE type = 'table' AND name = 'migrations'`,
    );
    if (schema[0]?.n !== 1) console.warn("[backup-engine] backup holds no database of this program:", filename);
    return schema[0]?.n === 1;
  } catch (error) {
    console.warn("[backup-engine] backup cannot be read:", filename, error);
    return false;
  } finally {
    await db.execute(`DETACH DATABASE ${CHECKED}`).catch((error: unknown) => {
      console.warn("[backup-engine] failed to detach a checked backup:", filename, error);
    });
  }
}

/** The backups that open as complete databases, newest first. */
export async function listCompleteBackups(): Promise<BackupInfo[]> {
  const complete: BackupInfo[] = [];
  for (const backup of await listBackups()) if (await isCompleteBackup(backup.filename)) complete.push(backup);
  return complete;
}

/** The backups, newest first (names without a time last); empty when the folder does not exist. */
export async function listBackups(): Promise<BackupInfo[]> {
  const folder = await backupsFolder();
  if (!(await exists(folder))) return [];
  const backups: BackupInfo[] = [];
  for (const entry of await readDir(folder)) {
    if (!entry.isFile || !isBackupName(entry.name)) continue;
    try {
      const { size } = await stat(`${folder}/${entry.name}`);
      backups.push({ filename: entry.name, createdAt: createdAtOf(entry.name), sizeBytes: size });
    } catch (error) {
      console.warn("[backup-engine] failed to stat backup file:", entry.name, error);
    }
  }
  return backups.sort((a, b) => (a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0));
}

async function deleteBackup(folder: string, name: string, reason: string): Promise<boolean> {
  try {
    await remove(`${folder}/${name}`);
    console.warn(reason, name);
    return true;
  } catch (error) {
    console.warn("[backup-engine] failed to delete backup:", name, error);
    return false;
  }
}

/**
 * Deletes the backups older than the policy's age, then the oldest complete
 * ones beyond its count (those without a time in their name first). Only
 * backups that open as complete databases count towards the policy's number,
 * and the newest of them is never deleted, however old: a damaged file never
 * pushes a good one out, and days of failed backups never leave none. A
 * damaged backup goes by age alone. Answers how many files were deleted; a
 * file that cannot be deleted is logged and stays.
 */
export async function pruneBackups(policy: BackupPolicy = DEFAULT_POLICY): Promise<number> {
  const now = Date.now();
  const ageLimit = policy.maxAgeDays * DAY_MS;
  const folder = await backupsFolder();
  if (!(await exists(folder))) return 0;
  const expired = (createdAt: string) => {
    const made = localMoment(createdAt);
    return made !== null && now - made > ageLimit;
  };
  const backups = await listBackups();
  const complete = new Set<string>();
  for (const backup of backups) if (await isCompleteBackup(backup.filename)) complete.add(backup.filename);
  const lastGood = backups.find((backup) => complete.has(backup.filename))?.filename;
  let deleted = 0;
  const kept: BackupInfo[] = [];
  for (const backup of backups) {
    const goes =
      backup.filename !== lastGood &&
      expired(backup.createdAt) &&
      (await deleteBackup(folder, backup.filename, "[backup-engine] deleted expired backup:"));
    if (goes) deleted++;
    else kept.push(backup);
  }
  const excess = kept.filter((backup) => complete.has(backup.filename)).slice(Math.max(1, policy.maxBackups));
  for (const backup of excess) {
    if (await deleteBackup(folder, backup.filename, "[backup-engine] deleted excess backup:")) deleted++;
  }
  deleted += await deleteExpiredPartials(folder, expired);
  return deleted;
}

// Snapshots a program that died while writing them left under their temporary name.
async function deleteExpiredPartials(folder: string, expired: (createdAt: string) => boolean): Promise<number> {
  let deleted = 0;
  for (const entry of await readDir(folder)) {
    if (!entry.isFile || !entry.name.endsWith(PARTIAL)) continue;
    const name = entry.name.slice(0, -PARTIAL.length);
    if (!isBackupName(name) || !expired(createdAtOf(name))) continue;
    if (await deleteBackup(folder, entry.name, "[backup-engine] deleted incomplete backup:")) deleted++;
  }
  return deleted;
}
