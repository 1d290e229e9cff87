// Push and pull of the local data through the sync repository.
//
// The repository's files at the last commit this computer synced with are the
// base of every merge: a row changed on one side only takes that side's
// value, so a pull never reverts local changes that were not pushed yet and a
// push never writes over rows that another computer pushed meanwhile. Where
// the remote moved on, a push first merges the remote head into the database,
// then writes the merged tables on top of that head.
import { createSerialQueue, getDb, SCHEMA_VERSION, tableColumns, upsertStatement, type Database, type Row, type Statement } from "../data";
import { decodeKey } from "../settings";
import { checkConnection, commitAndPush, ensureRepo, fetchBranch, readFileAt, resetTo, type GitTarget } from "./gitRepo";
import { mergeRecords, type SyncStrategy } from "./mergeRecords";
import { recordsFromRows, recordsFromText, tableText, type SyncRecord } from "./syncRecord";
import { keyColumn, SYNC_TABLES } from "./syncTables";
import { makeFolders, workingCopy, type WorkingCopy } from "./workingCopy";

export interface SyncConfig {
  repoUrl: string;
  tokenEncoded: string;
  branch: string;
  deviceName: string;
  autoIntervalMin: number;
}

export interface SyncResult {
  success: boolean;
  message: string;
  /** When the operation started, ISO-8601 UTC. */
  timestamp: string;
}

/** Where a sync reads and writes: the program's database and working copy unless a test gives others. */
export interface SyncSite {
  db: Database;
  copy: WorkingCopy;
}

interface Run {
  target: GitTarget;
  site: SyncSite;
}

const DATA_DIR = "data";
const SYNCED_FILE = ".git/quenlow-synced.json";

// One sync at a time: a second run waits for the one in flight.
const queue = createSerialQueue();

function message(error: unknown): string {
  return error instanceof Error ? error.message || error.name : String(error);
}

// Error texts are shown and logged; the token never stands in them.
function redact(text: string, token: string): string {
  return token ? text.split(token).join("***") : text;
}

/** Refuses addresses that are not https or that carry a user name or password. */
export function checkRepoUrl(repoUrl: string): void {
  let url: URL;
  try {
    url = new URL(repoUrl);
  } catch {
    throw new Error("仓库地址无效");
  }
  if (url.protocol !== "https:") throw new Error("仓库地址必须以 https:// 开头");
  if (url.username || url.password) throw new Error("仓库地址不能包含用户名或密码，请把令牌填在“访问令牌”中");
}

async function openRun(config: SyncConfig, site?: Partial<SyncSite>): Promise<Run> {
  checkRepoUrl(config.repoUrl);
  const token = await decodeKey(config.tokenEncoded);
  return {
    target: { repoUrl: config.repoUrl, branch: config.branch || "main", deviceName: config.deviceName, token },
    site: { db: site?.db ?? (await getDb()), copy: site?.copy ?? workingCopy() },
  };
}

function filePath(run: Run, name: string): string {
  return `${run.site.copy.dir}/${name}`;
}

// The commit this computer last synced with, for this address and branch.
async function readBase(run: Run): Promise<string | null> {
  try {
    const text = await run.site.copy.fs.promises.readFile(filePath(run, SYNCED_FILE), "utf8");
    const synced = JSON.parse(text) as { repoUrl?: unknown; branch?: unknown; commit?: unknown };
    const same = synced.repoUrl === run.target.repoUrl && synced.branch === run.target.branch;
    return same && typeof synced.commit === "string" ? synced.commit : null;
  } catch {
    return null;
  }
}

async function writeBase(run: Run, commit: string): Promise<void> {
  const { repoUrl, branch } = run.target;
  await run.site.copy.fs.promises.writeFile(filePath(run, SYNCED_FILE), JSON.stringify({ repoUrl, branch, commit }), "utf8");
}

async function remoteSchemaVersion(run: Run, commit: string): Promise<number> {
  try {
    const text = await readFileAt(run.site.copy, commit, `${DATA_DIR}/metadata.json`);
    if (text === null) throw new Error("missing");
    const version = (JSON.parse(text) as { schemaVersion?: unknown }).schemaVersion;
    return typeof version === "number" ? version : 0;
  } catch {
    console.warn("[sync-engine] metadata.json not found in remote — using fallback");
    return 0;
  }
}

function newerSchemaText(version: number): string {
  return `远程数据版本 (v${version}) 高于本地 (v${SCHEMA_VERSION})，请先更新应用`;
}

// The writes that bring a model in: an empty key keeps the stored one, but
// only for the same server; a model that now points elsewhere loses its key.
function modelWrite(record: SyncRecord, stored: Row | undefined): Record<string, SyncRecord["fields"][string]> {
  const fields = { ...record.fields };
  if (fields.api_key_encoded !== "" && fields.api_key_encoded !== null && fields.api_key_encoded !== undefined) return fields;
  if (stored && stored.base_url === fields.base_url) delete fields.api_key_encoded;
  else fields.api_key_encoded = "";
  return fields;
}

interface ForeignKey {
  table: string;
  from: string;
  to: string | null;
}

/**
 * The keys of the records whose parent rows are not in the database. The
 * parent tables merge first, so a parent missing now was deleted on this
 * computer (deletion wins) or left out as an orphan itself; storing such a
 * child would fail its foreign key, and leaving it out makes the next push
 * remove it from the repository as well. (A local row that the remote moved
 * under such a parent keeps its local value.)
 */
async function orphans(db: Database, table: string, records: readonly SyncRecord[]): Promise<Set<string>> {
  const found = new Set<string>();
  if (records.length === 0) return found;
  const keys = await db.select<ForeignKey>(`PRAGMA foreign_key_list(${table})`);
  for (const { table: parent, from, to } of keys) {
    const parentKey = to ?? keyColumn(parent);
    const present = new Set((await db.select<Row>(`SELECT ${parentKey} AS k FROM ${parent}`)).map((row) => String(row.k)));
    for (const record of records) {
      const value = record.fields[from];
      if (value !== null && value !== undefined && !present.has(String(value))) found.add(record.id);
    }
  }
  return found;
}

function mergeStatements(table: string, localRows: readonly Row[], write: SyncRecord[], remove: string[]): Statement[] {
  const key = keyColumn(table);
  const stored = new Map(localRows.map((row) => [String(row[key]), row]));
  const statements: Statement[] = remove.map((id) => ({ sql: `DELETE FROM ${table} WHERE ${key} = $1`, values: [id] }));
  for (const record of write) {
    const fields = table === "models" ? modelWrite(record, stored.get(record.id)) : record.fields;
    const columns = Object.keys(fields);
    statements.push(upsertStatement(table, { columns, values: columns.map((column) => fields[column] ?? null) }));
  }
  return statements;
}

/** Merges the tables of commit `remote` into the database; `base` makes the merge three-way. */
async function mergeIntoDatabase(run: Run, remote: string, strategy: SyncStrategy, base: string | null): Promise<void> {
  const { db, copy } = run.site;
  for (const { name, hasUpdatedAt } of SYNC_TABLES) {
    const text = await readFileAt(copy, remote, `${DATA_DIR}/${name}.sql`);
    if (text === null) continue;
    const known = new Set(await tableColumns(db, name));
    const theirs = recordsFromText(name, hasUpdatedAt, text, known);
    const before = base === null ? undefined : recordsFromText(name, hasUpdatedAt, (await readFileAt(copy, base, `${DATA_DIR}/${name}.sql`)) ?? "", known);
    const localRows = await db.select<Row>(`SELECT * FROM ${name}`);
    const merged = mergeRecords(recordsFromRows(name, hasUpdatedAt, localRows), theirs, strategy, before);
    const orphaned = await orphans(db, name, merged.write);
    if (orphaned.size > 0) console.warn(`[sync-engine] leaving out ${orphaned.size} rows of ${name} whose parent row is gone`);
    const write = merged.write.filter((record) => !orphaned.has(record.id));
    const { remove } = merged;
    if (write.length === 0 && remove.length === 0) continue;
    try {
      await db.transaction(async (tx) => {
        await tx.executeMany(mergeStatements(name, localRows, write, remove));
      });
    } catch (error) {
      console.error(`[sync-engine] failed to import table ${name}:`, message(error));
      throw error;
    }
  }
}

/** Writes every table's file and the metadata from the database. */
async function writeTables(run: Run, deviceName: string, startedAt: string): Promise<void> {
  const { db, copy } = run.site;
  await makeFolders(copy, filePath(run, DATA_DIR));
  const written: string[] = [];
  for (const { name, hasUpdatedAt } of SYNC_TABLES) {
    try {
      const rows = await db.select<Row>(`SELECT * FROM ${name}`);
      const text = tableText(name, recordsFromRows(name, hasUpdatedAt, rows).values());
      await copy.fs.promises.writeFile(filePath(run, `${DATA_DIR}/${name}.sql`), text, "utf8");
      written.push(name);
    } catch (error) {
      console.error(`[sync-engine] failed to dump table ${name}:`, message(error));
    }
  }
  const metadata = { schemaVersion: SCHEMA_VERSION, deviceName, exportedAt: startedAt, tables: written };
  await copy.fs.promises.writeFile(filePath(run, `${DATA_DIR}/metadata.json`), JSON.stringify(metadata, null, 2), "utf8");
}

/**
 * One attempt at a push: fetch, merge what the remote gained since the base
 * (all of it two ways, local values first, when there is no base yet), write
 * the tables on top of the remote head, commit and push.
 */
async function pushOnce(run: Run, startedAt: string, mergeFirst: boolean): Promise<string> {
  const head = await fetchBranch(run.target, run.site.copy);
  const base = await readBase(run);
  if (head && mergeFirst && head !== base) {
    const version = await remoteSchemaVersion(run, head);
    if (version > SCHEMA_VERSION) throw new Error(newerSchemaText(version));
    if (base) await mergeIntoDatabase(run, head, "merge", base);
    else await mergeIntoDatabase(run, head, "local-overwrite", null);
  }
  await resetTo(run.target, run.site.copy, head);
  await writeTables(run, run.target.deviceName, startedAt);
  const commit = await commitAndPush(run.target, run.site.copy, `sync: ${run.target.deviceName} ${startedAt}`);
  await writeBase(run, commit);
  return commit;
}

async function pushWithRetry(run: Run, startedAt: string, mergeFirst: boolean): Promise<void> {
  try {
    await pushOnce(run, startedAt, mergeFirst);
  } catch (error) {
    console.warn("[sync-engine] push failed, attempting pull-then-push:", redact(message(error), run.target.token));
    await pushOnce(run, startedAt, mergeFirst);
  }
}

type Operation = { kind: "push"; failure: "推送失败" } | { kind: "pull"; failure: "拉取失败" };

// Runs one sync operation after the one in flight, with the working copy
// ready; any failure becomes a result whose text holds no token.
function guarded(
  operation: Operation,
  config: SyncConfig,
  site: Partial<SyncSite> | undefined,
  work: (run: Run, startedAt: string) => Promise<SyncResult>,
): Promise<SyncResult> {
  const startedAt = new Date().toISOString();
  return queue(async () => {
    let token = "";
    try {
      const run = await openRun({ ...config, deviceName: config.deviceName || "default-device" }, site);
      token = run.target.token;
      await ensureRepo(run.target, run.site.copy);
      return await work(run, startedAt);
    } catch (error) {
      const text = redact(message(error), token);
      console.error(`[sync-engine] ${operation.kind} failed:`, text);
      return { success: false, message: `${operation.failure}: ${text}`, timestamp: startedAt };
    }
  });
}

export function syncPush(config: SyncConfig, site?: Partial<SyncSite>): Promise<SyncResult> {
  return guarded({ kind: "push", failure: "推送失败" }, config, site, async (run, startedAt) => {
    await pushWithRetry(run, startedAt, true);
    return { success: true, message: "推送成功", timestamp: startedAt };
  });
}

export function syncPull(config: SyncConfig, strategy: SyncStrategy = "merge", site?: Partial<SyncSite>): Promise<SyncResult> {
  return guarded({ kind: "pull", failure: "拉取失败" }, config, site, async (run, startedAt) => {
    if (strategy === "local-overwrite") {
      // The local tables replace the repository's, with nothing taken from it.
      await pushWithRetry(run, startedAt, false);
      return { success: true, message: "拉取成功", timestamp: startedAt };
    }
    const head = await fetchBranch(run.target, run.site.copy);
    if (head) {
      const version = await remoteSchemaVersion(run, head);
      if (version > SCHEMA_VERSION) return { success: false, message: newerSchemaText(version), timestamp: startedAt };
      const base = strategy === "merge" ? await readBase(run) : null;
      await mergeIntoDatabase(run, head, strategy, base);
      await resetTo(run.target, run.site.copy, head);
      await writeBase(run, head);
    }
    return { success: true, message: "拉取成功", timestamp: startedAt };
  });
}

export async function testGitConnection(config: SyncConfig): Promise<boolean> {
  try {
    checkRepoUrl(config.repoUrl);
  } catch (error) {
    console.warn("[git-client] connection test failed:", message(error));
    return false;
  }
  return checkConnection({ repoUrl: config.repoUrl, token: await decodeKey(config.tokenEncoded) });
}
