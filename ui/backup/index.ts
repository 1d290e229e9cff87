// Backups, export, import and integrity: what other features use.
export {
  backupName,
  backupsFolder,
  createBackup,
  createdAtOf,
  DEFAULT_POLICY,
  listBackups,
  pruneBackups,
  type BackupInfo,
  type BackupPolicy,
} from "./backupFiles";
export { DUMP_TABLES, isDumpTable, SYNC_TOKEN_SETTING, type DumpTable } from "./dumpTables";
export { dumpTables, exportToDirectory, inFolder, metadataText, type ExportMetadata } from "./exportFolder";
export { importFromDirectory, type ImportMode } from "./importFolder";
export { incomingModelKey, isComputerSetting, type StoredModelKey } from "./localValues";
export { clearAllData, countRows, hasData, validateDatabase, type DataCounts } from "./integrity";
export { rowStatement, tableText } from "./tableText";
