export { BaseRepository } from "./baseRepository";
export {
  buildPartialUpdate,
  countOrZero,
  enumOrDefault,
  epochOrZero,
  finiteEpochOrZero,
  flagIsSet,
  isValidTableName,
  jsonList,
  jsonObject,
  newId,
  nowIso,
  numberOr,
  parsedJson,
  presentFields,
  readRows,
  type RowReader,
  TABLE_NAME_PATTERN,
  textOr,
  textOrEmpty,
  toSqlValue,
  type Statement,
  type UpdateField,
} from "./conventions";
export {
  loadDatabase,
  PIPELINE_DEPTH,
  type Database,
  type ExecuteResult,
  type Row,
  type SqlCell,
  type SqlExecutor,
  type SqlValue,
  type StatementOutcome,
  type TableFileRequest,
  type TableFileResult,
  type Transaction,
  type TransactionHooks,
} from "./database";
export { announceDataReplaced, onDataReplaced } from "./dataReplaced";
export {
  clearDatabaseProblem,
  currentDatabaseProblem,
  noteDatabaseError,
  onDatabaseProblem,
  problemOf,
  reportDatabaseProblem,
  type DatabaseProblem,
  type DatabaseProblemKind,
} from "./databaseProblem";
export { DATABASE_FILE, DB_OPEN_FAILED, getDb } from "./getDb";
export { runMigrations, SCHEMA_VERSION } from "./migrations";
export { createSerialQueue, type SerialQueue } from "./serialQueue";
export { markTriggerNames, type MigrationStep } from "./schema";
export { declaredTable, TABLES, type DeclaredTable, type SyncedTable, type TableDeclaration } from "./tables";
export {
  fileValue,
  insertStatement,
  parseRow,
  readStatements,
  tableColumns,
  toSqlLiteral,
  upsertManyStatement,
  upsertStatement,
  type FileRow,
  type FileValue,
  type ParsedRow,
  type RowRejection,
} from "./tableFile";
