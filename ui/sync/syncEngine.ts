// Push and pull of the local data through the sync repository.
//
// The repository's files at the last commit this computer synced with are the
// base of every merge: a row changed on one side only takes that side's
// value, so a pull never reverts local changes that were not pushed yet and a
// push never writes over rows that another computer pushed meanwhile. Where
// the remote moved on, a push first merges the remote head into the database,
// then writes the merged tables on top of that head. A base that the branch's
// history no longer holds (a force-push) is no base: the sides then merge two
// ways, local values first, and nothing is deleted. A table file that does
// not read as rows from end to end is left alone, on both sides, and named in
// the result.
//
// The work goes table by table: a pull reads only the files that changed
// since the base, a push reads only the tables written to since its last push
// (changeMarks.ts) and writes only the files whose text differs from the
// remote head's, and only one table's rows are held at a time.
import { errorText } from "../bridge/errorText";
import {
  createSerialQueue,
  getDb,
  SCHEMA_VERSION,
  tableColumns,
  upsertStatement,
  type Database,
  type FileValue,
  type Row,
  type Statement,
} from "../data";
import { incomingModelKey } from "../backup";
import { decodeKey } from "../data/keyCodec";
import {
  checkConnection,
  commitAndPush,
  ensureRepo,
  fetchBranch,
  folderIds,
  hasAncestor,
  readFileAt,
  resetTo,
  textId,
  type ConnectionState,
  type GitProgress,
  type GitTarget,
} from "./gitRepo";
import { readMarks, readStamp, renewStamp, unchangedSince, writeStamp, type MarksStamp, type StampedTables } from "./changeMarks";
import { mergeRecords, type SyncStrategy } from "./mergeRecords";
import { readTableFile, recordsFromRows, tableText, type RecordMap, type SyncRecord } from "./syncRecord";
import { keyColumn, SYNC_TABLES, type SyncTable } from "./syncTables";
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

/** How far a sync is, for its status line. */
export type SyncProgress = (text: string) => void;

/** The site (the program's own unless given) and who hears of the progress. */
export interface SyncOptions extends Partial<SyncSite> {
  onProgress?: SyncProgress;
}

interface Run {
  target: GitTarget;
  site: SyncSite;
  progress: SyncProgress;
}

const DATA_DIR = "data";
const SYNCED_FILE = ".git/quenlow-synced.json";

// One sync at a time: a second run waits for the one in flight.
const queue = createSerialQueue();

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

async function openRun(config: SyncConfig, options: SyncOptions): Promise<Run> {
  checkRepoUrl(config.repoUrl);
  const token = await decodeKey(config.tokenEncoded);
  // The git client's cache lives as long as the run.
  const copy = { ...(options.copy ?? workingCopy()), cache: {} };
  return {
    target: { repoUrl: config.repoUrl, branch: config.branch || "main", deviceName: config.deviceName, token },
    site: { db: options.db ?? (await getDb()), copy },
    progress: options.onProgress ?? (() => undefined),
  };
}

// The git client's progress as a line of the status: "下载 3 / 12" and the like.
const GIT_PHASES: Record<string, string> = {
  "Counting objects": "正在统计",
  "Compressing objects": "正在压缩",
  "Receiving objects": "正在下载",
  "Resolving deltas": "正在解析",
  "Analyzing workdir": "正在检出",
  "Updating workdir": "正在检出",
};

function gitProgress(run: Run): GitProgress {
  return (phase, loaded, total) => {
    const name = GIT_PHASES[phase] ?? phase;
    run.progress(total ? `${name} ${loaded} / ${total}` : name);
  };
}

// "第 3 / 18 张表：tasks" and what is done with it.
function tableStep(run: Run, doing: string, name: string): void {
  const index = SYNC_TABLES.findIndex((table) => table.name === name);
  run.progress(`${doing}（${index + 1} / ${SYNC_TABLES.length}）：${name}`);
}

function filePath(run: Run, name: string): string {
  return `${run.site.copy.dir}/${name}`;
}

/** Keys per table of the rows a merge left out because their parent row was missing. */
type LeftOut = Record<string, string[]>;

/**
 * The commit this computer last synced with, and the rows of it that were
 * left out here: those are no part of the base, so a later pull offers them
 * again (once their parent has arrived) instead of taking them for deleted.
 */
interface Base {
  commit: string;
  leftOut: LeftOut;
  /** Tables whose file in that commit could not be read: pushes leave those files as they are. */
  unreadable: Unreadable;
}

/** Per table whose file could not be read, where. */
type Unreadable = Record<string, string>;

function unreadableTables(value: unknown): Unreadable {
  if (!value || typeof value !== "object") return {};
  return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, string] => typeof entry[1] === "string"));
}

function keyLists(value: unknown): LeftOut {
  if (!value || typeof value !== "object") return {};
  return Object.fromEntries(
    Object.entries(value).filter((entry): entry is [string, string[]] => Array.isArray(entry[1]) && entry[1].every((id) => typeof id === "string")),
  );
}

// The base for this address and branch, or null when there is none.
async function readBase(run: Run): Promise<Base | null> {
  try {
    const text = await run.site.copy.fs.promises.readFile(filePath(run, SYNCED_FILE), "utf8");
    const synced = JSON.parse(text) as { repoUrl?: unknown; branch?: unknown; commit?: unknown; leftOut?: unknown; unreadable?: unknown };
    const same = synced.repoUrl === run.target.repoUrl && synced.branch === run.target.branch;
    if (!same || typeof synced.commit !== "string") return null;
    return { commit: synced.commit, leftOut: keyLists(synced.leftOut), unreadable: unreadableTables(synced.unreadable) };
  } catch {
    return null;
  }
}

async function writeBase(run: Run, base: Base): Promise<void> {
  const { repoUrl, branch } = run.target;
  const synced = { repoUrl, branch, commit: base.commit, leftOut: base.leftOut, unreadable: base.unreadable };
  await run.site.copy.fs.promises.writeFile(filePath(run, SYNCED_FILE), JSON.stringify(synced), "utf8");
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

// The writes that bring a model in, with the key it is stored with.
function modelWrite(record: SyncRecord, stored: Row | undefined): SyncRecord["fields"] {
  const { fields } = record;
  return { ...fields, api_key_encoded: incomingModelKey(fields.api_key_encoded, fields.base_url, stored) };
}

interface ForeignKey {
  table: string;
  from: string;
  to: string | null;
}

interface Orphans {
  /** The keys of the records whose parent row is not in the database. */
  keys: Set<string>;
  /** Those of them whose missing parent was in the base: it was deleted on this computer. */
  deletedHere: Set<string>;
}

// The keys of a table's rows in the base; none without a base.
async function baseKeys(run: Run, base: Base | null, table: string, column: string): Promise<Set<string>> {
  const synced = SYNC_TABLES.find((candidate) => candidate.name === table);
  if (!base || !synced) return new Set();
  const records = await baseRecords(run, base, synced, new Set(await tableColumns(run.site.db, table)));
  return new Set([...(records?.values() ?? [])].map((record) => String(record.fields[column])));
}

/**
 * The records whose parent rows are not in the database. The parent tables
 * merge first, so a parent missing now was deleted on this computer (deletion
 * wins: the child goes too), was left out as an orphan itself, or has not
 * reached the repository yet; storing such a child would fail its foreign
 * key. It is left out and kept out of the base, so that every later pull
 * offers it again, and a push carries it on unless its parent was deleted
 * here. (A local row that the remote moved under such a parent keeps its
 * local value.)
 */
async function orphans(run: Run, base: Base | null, table: string, records: readonly SyncRecord[]): Promise<Orphans> {
  const found: Orphans = { keys: new Set(), deletedHere: new Set() };
  if (records.length === 0) return found;
  const { db } = run.site;
  const keys = await db.select<ForeignKey>(`PRAGMA foreign_key_list(${table})`);
  for (const { table: parent, from, to } of keys) {
    const parentKey = to ?? keyColumn(parent);
    const present = new Set((await db.select<Row>(`SELECT ${parentKey} AS k FROM ${parent}`)).map((row) => String(row.k)));
    const known = await baseKeys(run, base, parent, parentKey);
    for (const record of records) {
      const value = record.fields[from];
      if (value === null || value === undefined || present.has(String(value))) continue;
      found.keys.add(record.id);
      if (known.has(String(value))) found.deletedHere.add(record.id);
    }
  }
  return found;
}

// Whether the key column is the table's only unique one.
async function keyIsOnlyUnique(db: Database, table: string): Promise<boolean> {
  const indexes = await db.select<{ unique: number; origin: string }>(`PRAGMA index_list(${table})`);
  return indexes.every((index) => index.unique === 0 || index.origin === "pk");
}

// The upsert of rows of a table whose only unique column is its key, all
// with the same columns, in one statement: a conflict can only be on the key,
// so the update leaves the key alone. (A key column in the update's SET list
// counts as a changed parent key, and SQLite then looks for the children of
// every row updated.)
function keyedUpsert(table: string, key: string, columns: readonly string[], rows: readonly FileValue[][]): Statement {
  const others = columns.filter((column) => column !== key);
  const action = others.length === 0 ? "NOTHING" : `UPDATE SET ${others.map((column) => `${column} = excluded.${column}`).join(", ")}`;
  const tuples = rows.map((_, row) => `(${columns.map((_, column) => `$${row * columns.length + column + 1}`).join(", ")})`);
  return { sql: `INSERT INTO ${table} (${columns.join(", ")}) VALUES ${tuples.join(", ")} ON CONFLICT(${key}) DO ${action}`, values: rows.flat() };
}

// The most values one statement binds: SQLite's smallest limit.
const MAX_BOUND_VALUES = 999;

/**
 * The deletions and upserts of a table's merge. Rows of a table whose key is
 * its only unique column go in batches of rows with the same columns, as many
 * as one statement may bind; the others one by one, updated in place
 * whichever unique column they meet.
 */
function mergeStatements(table: string, keyed: boolean, localRows: readonly Row[], write: SyncRecord[], remove: string[]): Statement[] {
  const key = keyColumn(table);
  const stored = new Map(localRows.map((row) => [String(row[key]), row]));
  const statements: Statement[] = remove.map((id) => ({ sql: `DELETE FROM ${table} WHERE ${key} = $1`, values: [id] }));
  let batch: { columns: string[]; rows: FileValue[][] } | null = null;
  const flush = () => {
    if (batch) statements.push(keyedUpsert(table, key, batch.columns, batch.rows));
    batch = null;
  };
  for (const record of write) {
    const fields = table === "models" ? modelWrite(record, stored.get(record.id)) : record.fields;
    const columns = Object.keys(fields);
    const values = columns.map((column) => fields[column] ?? null);
    if (!keyed) {
      statements.push(upsertStatement(table, { columns, values }));
      continue;
    }
    const same: boolean = batch !== null && batch.columns.join() === columns.join() && (batch.rows.length + 1) * columns.length <= MAX_BOUND_VALUES;
    if (!same) flush();
    batch ??= { columns, rows: [] };
    batch.rows.push(values);
  }
  flush();
  return statements;
}

// The base's rows of a table, without those that were left out here; none
// when its file there could not be read (the table then merges two ways).
async function baseRecords(run: Run, base: Base, table: SyncTable, known: ReadonlySet<string>): Promise<RecordMap | undefined> {
  const text = (await readFileAt(run.site.copy, base.commit, `${DATA_DIR}/${table.name}.sql`)) ?? "";
  const file = readTableFile(table.name, table.hasUpdatedAt, text, known);
  if ("unreadable" in file) return undefined;
  for (const id of base.leftOut[table.name] ?? []) file.records.delete(id);
  return file.records;
}

/**
 * What a merge left out: the keys of every orphan, per table the records
 * still waiting for their parent, and the tables whose file could not be read.
 */
interface Merged {
  leftOut: LeftOut;
  waiting: Map<string, SyncRecord[]>;
  unreadable: Unreadable;
}

/** What a merge of the remote head starts from. */
interface Footing {
  /** The last synced commit, when the head's history still holds it: it makes the merge three-way. */
  base: Base | null;
  /** The history was rewritten since the last sync: the merge is two-way with local values first. */
  rewritten: boolean;
}

// The base for a merge with `head`. A base that the head's history no longer
// holds (a force-push rewrote it) would turn every row added since into a
// deletion and revert every edit: the merge then compares the two sides only.
async function footing(run: Run, head: string): Promise<Footing> {
  const base = await readBase(run);
  if (!base || (await hasAncestor(run.target, run.site.copy, head, base.commit))) return { base, rewritten: false };
  console.warn("[sync-engine] the branch's history no longer holds the last synced commit; merging both sides without deletions");
  return { base: null, rewritten: true };
}

/**
 * Merges the tables of commit `remote` into the database; a base makes the
 * merge three-way.
 */
async function mergeIntoDatabase(run: Run, remote: string, strategy: SyncStrategy, { base, rewritten }: Footing): Promise<Merged> {
  const { db, copy } = run.site;
  const leftOut: LeftOut = {};
  const waiting = new Map<string, SyncRecord[]>();
  const unreadable: Unreadable = {};
  const theirIds = await folderIds(copy, remote, DATA_DIR);
  const baseIds = base && strategy === "merge" ? await folderIds(copy, base.commit, DATA_DIR) : new Map<string, string>();
  for (const table of SYNC_TABLES) {
    const { name, hasUpdatedAt } = table;
    const file = `${name}.sql`;
    // A file the same as at the last sync brings nothing: only this
    // computer changed the table since, unless rows wait for their parent.
    if (base && baseIds.has(file) && baseIds.get(file) === theirIds.get(file) && !base.leftOut[name]?.length) {
      if (name in base.unreadable) unreadable[name] = base.unreadable[name];
      continue;
    }
    tableStep(run, "正在合并", name);
    const text = await readFileAt(copy, remote, `${DATA_DIR}/${file}`);
    if (text === null) continue;
    const known = new Set(await tableColumns(db, name));
    const theirs = readTableFile(name, hasUpdatedAt, text, known);
    if ("unreadable" in theirs) {
      // Nothing of the table is merged or deleted.
      unreadable[name] = theirs.unreadable;
      continue;
    }
    const before = base === null ? undefined : await baseRecords(run, base, table, known);
    const localRows = await db.select<Row>(`SELECT * FROM ${name}`);
    const merged = mergeRecords(recordsFromRows(name, hasUpdatedAt, localRows), theirs.records, strategy, before, rewritten);
    const orphaned = await orphans(run, base, name, merged.write);
    if (orphaned.keys.size > 0) {
      console.warn(`[sync-engine] leaving out ${orphaned.keys.size} rows of ${name} whose parent row is missing`);
      leftOut[name] = [...orphaned.keys];
      waiting.set(name, merged.write.filter((record) => orphaned.keys.has(record.id) && !orphaned.deletedHere.has(record.id)));
    }
    const write = merged.write.filter((record) => !orphaned.keys.has(record.id));
    const { remove } = merged;
    if (write.length === 0 && remove.length === 0) continue;
    const keyed = await keyIsOnlyUnique(db, name);
    try {
      await db.transaction(async (tx) => {
        await tx.executeMany(mergeStatements(name, keyed, localRows, write, remove));
      });
    } catch (error) {
      console.error(`[sync-engine] failed to import table ${name}:`, errorText(error, { emptyAsName: true }));
      throw error;
    }
  }
  return { leftOut, waiting, unreadable };
}

/** What a push wrote: the paths, and the marks behind the table files. */
interface Written {
  paths: string[];
  token: string;
  tables: StampedTables;
}

/**
 * The text of a table that has not changed since the last push's commit
 * wrote it: null when that commit's file is the remote head's too (nothing
 * to write), undefined when it is no longer at hand.
 */
async function unchangedText(
  run: Run,
  stamp: MarksStamp,
  stampIds: ReadonlyMap<string, string>,
  headIds: ReadonlyMap<string, string>,
  file: string,
): Promise<string | null | undefined> {
  const id = stampIds.get(file);
  if (id === undefined) return undefined;
  if (headIds.get(file) === id) return null;
  return (await readFileAt(run.site.copy, stamp.commit, `${DATA_DIR}/${file}`)) ?? undefined;
}

/**
 * Writes the file of every table, and the metadata, from the database and the
 * rows waiting for their parent. The tables are read in one transaction: the
 * page's writes wait until every table is read, so a parent and the child
 * saved with it are both in the files or neither is. A table that has not
 * changed since the last push (changeMarks.ts) is not read: its file is that
 * push's. Each table's text is made, and written when it differs from the
 * remote head's file, before the next is read. A table that cannot be read is
 * left out, and so are the tables in `keep` (the remote's file could not be
 * read): their files stay as they are.
 */
async function writeTables(
  run: Run,
  startedAt: string,
  head: string | null,
  waiting: ReadonlyMap<string, SyncRecord[]>,
  keep: Unreadable,
): Promise<Written> {
  const { db, copy } = run.site;
  const { deviceName } = run.target;
  await makeFolders(copy, filePath(run, DATA_DIR));
  const headIds = head ? await folderIds(copy, head, DATA_DIR) : new Map<string, string>();
  const stamp = await readStamp(copy);
  const stampIds = stamp ? await folderIds(copy, stamp.commit, DATA_DIR).catch(() => new Map<string, string>()) : new Map<string, string>();
  const tables: string[] = [];
  const paths: string[] = [];
  const stamped: StampedTables = {};
  const token = crypto.randomUUID();
  await db.transaction(async (tx) => {
    const marks = await readMarks(tx);
    if (marks.size > 0) await renewStamp(tx, token);
    for (const { name, hasUpdatedAt } of SYNC_TABLES) {
      if (name in keep) continue;
      tableStep(run, "正在写入", name);
      try {
        const file = `${name}.sql`;
        const path = `${DATA_DIR}/${file}`;
        const mark = marks.get(name);
        const carried = waiting.get(name) ?? [];
        const columns = mark ? await tableColumns(tx, name) : [];
        const unchanged = stamp !== null && carried.length === 0 && unchangedSince(stamp, mark, name, columns);
        let text = unchanged ? await unchangedText(run, stamp, stampIds, headIds, file) : undefined;
        if (text === undefined) {
          const rows = await tx.select<Row>(`SELECT * FROM ${name}`);
          text = tableText(name, [...recordsFromRows(name, hasUpdatedAt, rows).values(), ...carried]);
          if (headIds.get(file) === (await textId(text))) text = null;
        }
        if (text !== null) {
          await copy.fs.promises.writeFile(filePath(run, path), text, "utf8");
          paths.push(path);
        }
        // The file of a table with rows that are not in the database says
        // nothing of the database: the next push reads the table again.
        if (mark && carried.length === 0) stamped[name] = { changes: mark.changes, columns };
        tables.push(name);
      } catch (error) {
        console.error(`[sync-engine] failed to dump table ${name}:`, errorText(error, { emptyAsName: true }));
      }
    }
  });
  const metadata = { schemaVersion: SCHEMA_VERSION, deviceName, exportedAt: startedAt, tables };
  const metadataPath = `${DATA_DIR}/metadata.json`;
  await copy.fs.promises.writeFile(filePath(run, metadataPath), JSON.stringify(metadata, null, 2), "utf8");
  return { paths: [...paths, metadataPath], token, tables: stamped };
}

/**
 * One attempt at a push: fetch, merge what the remote gained since the base
 * (all of it two ways, local values first, when there is no base yet), write
 * the tables on top of the remote head, commit and push. Answers the tables
 * whose remote file could not be read, left as they were.
 */
async function pushOnce(run: Run, startedAt: string, mergeFirst: boolean): Promise<Unreadable> {
  run.progress("正在获取远程数据");
  const head = await fetchBranch(run.target, run.site.copy, gitProgress(run));
  const { base, rewritten } = head ? await footing(run, head) : { base: null, rewritten: false };
  let waiting = new Map<string, SyncRecord[]>();
  let keep: Unreadable = {};
  // Rows left out at the last sync are looked at again, even when the remote
  // has not moved: they are carried on until their parent arrives.
  const leftBehind = base !== null && Object.keys(base.leftOut).length > 0;
  if (head && (head !== base?.commit || leftBehind)) {
    // Not even "local-overwrite" writes over the tables of a newer version.
    const version = await remoteSchemaVersion(run, head);
    if (version > SCHEMA_VERSION) throw new Error(newerSchemaText(version));
    if (mergeFirst) {
      const strategy = base || rewritten ? "merge" : "local-overwrite";
      ({ waiting, unreadable: keep } = await mergeIntoDatabase(run, head, strategy, { base, rewritten }));
    }
  } else if (mergeFirst && base) {
    keep = base.unreadable;
  }
  await resetTo(run.target, run.site.copy, head);
  const written = await writeTables(run, startedAt, head, waiting, keep);
  run.progress("正在上传");
  // The commit holds the tables at the counts read, whether or not the push
  // then goes through: the next push starts from it either way.
  const committed = (commit: string) => writeStamp(run.site.copy, { commit, token: written.token, tables: written.tables });
  const message = `sync: ${run.target.deviceName} ${startedAt}`;
  const commit = await commitAndPush(run.target, run.site.copy, message, written.paths, gitProgress(run), committed);
  // The commit holds this computer's rows and the waiting ones, which are not here.
  const leftOut = Object.fromEntries([...waiting].map(([table, records]) => [table, records.map((record) => record.id)]));
  await writeBase(run, { commit, leftOut, unreadable: keep });
  return keep;
}

async function pushWithRetry(run: Run, startedAt: string, mergeFirst: boolean): Promise<Unreadable> {
  try {
    return await pushOnce(run, startedAt, mergeFirst);
  } catch (error) {
    console.warn("[sync-engine] push failed, attempting pull-then-push:", redact(errorText(error, { emptyAsName: true }), run.target.token));
    return pushOnce(run, startedAt, mergeFirst);
  }
}

/**
 * The result of a sync that left tables alone because their remote file
 * could not be read: a failure naming each file, so that nothing reads as
 * done while part of the data is not in step.
 */
function syncResult(done: string, unreadable: Unreadable, startedAt: string): SyncResult {
  const files = Object.entries(unreadable).map(([table, where]) => `${DATA_DIR}/${table}.sql（${where}）`);
  if (files.length === 0) return { success: true, message: done, timestamp: startedAt };
  const message = `远程仓库中的 ${files.join("、")} 无法读取，本次同步未更改这些表的任何数据；其余数据已同步。请修复这些文件后再同步`;
  return { success: false, message, timestamp: startedAt };
}

type Operation = { kind: "push"; failure: "推送失败" } | { kind: "pull"; failure: "拉取失败" };

// Runs one sync operation after the one in flight, with the working copy
// ready; any failure becomes a result whose text holds no token.
function guarded(
  operation: Operation,
  config: SyncConfig,
  options: SyncOptions,
  work: (run: Run, startedAt: string) => Promise<SyncResult>,
): Promise<SyncResult> {
  return queue(async () => {
    // A run that waited for the one before it starts now.
    const startedAt = new Date().toISOString();
    let token = "";
    try {
      const run = await openRun({ ...config, deviceName: config.deviceName || "default-device" }, options);
      token = run.target.token;
      await ensureRepo(run.target, run.site.copy);
      return await work(run, startedAt);
    } catch (error) {
      const text = redact(errorText(error, { emptyAsName: true }), token);
      console.error(`[sync-engine] ${operation.kind} failed:`, text);
      return { success: false, message: `${operation.failure}: ${text}`, timestamp: startedAt };
    }
  });
}

export function syncPush(config: SyncConfig, options: SyncOptions = {}): Promise<SyncResult> {
  return guarded({ kind: "push", failure: "推送失败" }, config, options, async (run, startedAt) => {
    return syncResult("推送成功", await pushWithRetry(run, startedAt, true), startedAt);
  });
}

export function syncPull(config: SyncConfig, strategy: SyncStrategy = "merge", options: SyncOptions = {}): Promise<SyncResult> {
  return guarded({ kind: "pull", failure: "拉取失败" }, config, options, async (run, startedAt) => {
    if (strategy === "local-overwrite") {
      // The local tables replace the repository's, with nothing taken from it.
      return syncResult("拉取成功", await pushWithRetry(run, startedAt, false), startedAt);
    }
    run.progress("正在获取远程数据");
    const head = await fetchBranch(run.target, run.site.copy, gitProgress(run));
    if (head) {
      const version = await remoteSchemaVersion(run, head);
      if (version > SCHEMA_VERSION) return { success: false, message: newerSchemaText(version), timestamp: startedAt };
      const start = strategy === "merge" ? await footing(run, head) : { base: null, rewritten: false };
      const { leftOut, unreadable } = await mergeIntoDatabase(run, head, strategy, start);
      await resetTo(run.target, run.site.copy, head);
      await writeBase(run, { commit: head, leftOut, unreadable });
      return syncResult("拉取成功", unreadable, startedAt);
    }
    return { success: true, message: "拉取成功", timestamp: startedAt };
  });
}

export async function testGitConnection(config: SyncConfig): Promise<ConnectionState> {
  try {
    checkRepoUrl(config.repoUrl);
  } catch (error) {
    console.warn("[git-client] connection test failed:", errorText(error, { emptyAsName: true }));
    return "failed";
  }
  return checkConnection({ repoUrl: config.repoUrl, token: await decodeKey(config.tokenEncoded) });
}
