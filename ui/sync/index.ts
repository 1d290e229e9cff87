// The git synchronisation: what the settings store and its screen use.
export {
  syncPull,
  syncPush,
  testGitConnection,
  checkRepoUrl,
  type SyncConfig,
  type SyncOptions,
  type SyncProgress,
  type SyncResult,
  type SyncSite,
} from "./syncEngine";
export type { ConnectionState } from "./gitRepo";
export { mergeRecords, type MergeResult, type SyncStrategy } from "./mergeRecords";
export { SYNC_TABLES, type SyncTable } from "./syncTables";
export { workingCopy, WORKING_COPY_STORE, REPO_DIR, type WorkingCopy } from "./workingCopy";
