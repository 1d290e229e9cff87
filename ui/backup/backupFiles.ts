// Timed backups: complete copies of the database in the backups folder of the
// application-data folder, named after the local time they were made.
//
//   const name = await createBackup();        // "quenlow-20250314-090502.db", then pruned
//   const backups = await listBackups();      // newest first
//   const deleted = await pruneBackups();     // DEFAULT_POLICY: 5 kept, 7 days
import { exists, mkdir, readDir, remove, stat } from "../bridge/fs";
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
 * those still in the write-ahead log included. Raises the failure of any step
 * (a file of the same name fails the snapshot). Then prunes by the default
 * policy, so that it holds after every backup whoever made it; a failed
 * pruning is logged and the backup stands.
 */
export async function createBackup(): Promise<string> {
  const name = backupName(new Date());
  const folder = await backupsFolder();
  if (!(await exists(folder))) await mkdir(folder, { recursive: true });
  const db = await getDb();
  await db.execute("VACUUM INTO $1", [`${folder}/${name}`]);
  try {
    await pruneBackups(DEFAULT_POLICY);
  } catch (error) {
    console.warn("[backup-engine] pruning after a backup failed:", error);
  }
  return name;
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
 * Deletes the backups older than the policy's age, then the oldest beyond its
 * count (those without a time in their name first). Answers how many files
 * were deleted; a file that cannot be deleted is logged and stays.
 */
export async function pruneBackups(policy: BackupPolicy = DEFAULT_POLICY): Promise<number> {
  const now = Date.now();
  const ageLimit = policy.maxAgeDays * DAY_MS;
  const folder = await backupsFolder();
  let deleted = 0;
  for (const backup of await listBackups()) {
    const made = localMoment(backup.createdAt);
    if (made === null || now - made <= ageLimit) continue;
    if (await deleteBackup(folder, backup.filename, "[backup-engine] deleted expired backup:")) deleted++;
  }
  for (const backup of (await listBackups()).slice(policy.maxBackups)) {
    if (await deleteBackup(folder, backup.filename, "[backup-engine] deleted excess backup:")) deleted++;
  }
  return deleted;
}
