// Backups, export, import and integrity: what other features use.
export {
  backupName,
  backupsFolder,
  createBackup,
  createdAtOf,
  DEFAULT_POLICY,
  isCompleteBackup,
  listBackups,
  listCompleteBackups,
  pruneBackups,
  type BackupInfo,
  type BackupPolicy,
} from "./backupFiles";
export { DUMP_TABLES, isDumpTable, SYNC_TOKEN_SETTING, type DumpTable } from "./dumpTables";
export {
  exportToDirectory,
  inFolder,
  metadataText,
  type ExportMetadata,
  type OnProgress,
  type TransferProgress,
} from "./exportFolder";
export { importFromDirectory, type ImportMode, type ImportReport, type SkipReason, type TableImport } from "./importFolder";
export { incomingModelKey, isComputerSetting, type StoredModelKey } from "./localValues";
export { clearAllData, countRows, hasData, validateDatabase, type DataCounts } from "./integrity";
export { rowStatement, tableText } from "./tableText";
