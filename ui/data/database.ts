// The page's one handle to the database, and its transactions.
//
//   const db = await getDb();
//   await db.execute("UPDATE settings SET value = $1 WHERE key = $2", [value, key]);
//   const rows = await db.select("SELECT * FROM tasks");
//
//   const id = await db.transaction(async (tx) => {
//     await tx.execute("INSERT INTO notes ...", [...]);
//     await tx.execute("INSERT INTO note_versions ...", [...]);
//     return noteId;
//   });
//
//   await db.transaction((tx) => tx.executeMany(rows.map((row) => ({ sql: INSERT, values: row }))));
//
// How a transaction holds the connection:
// - `transaction(work)` sends BEGIN IMMEDIATE, runs `work(tx)` and sends
//   COMMIT; when the work, one of its statements or the COMMIT fails, it sends
//   ROLLBACK and raises that error (a failing ROLLBACK never hides it). A
//   failing BEGIN is raised unchanged and nothing is rolled back.
// - The transaction takes the file's write lock at its BEGIN (waiting for
//   another program's write to end, as every statement does). Begun without
//   it, a transaction that reads before it writes could not write once another
//   program had written in between: its write would fail "database is locked".
// - Only statements sent through `tx` run inside. Every other statement, and
//   every other transaction, waits until the transaction has ended, then goes in
//   the order it was asked for. So inside the work, never use `db` (or a
//   repository that uses it) for a statement the work waits on: it would wait
//   for the work itself. After the work has ended, `tx` refuses statements.
// - The host runs one file's statements in arrival order, so statements
//   through `tx` need not be awaited one by one. `tx.executeMany(statements)`
//   keeps many of them in flight, stops sending at the first failure, raises it
//   and makes the transaction roll back (even when the work catches the error).
//   A statement still running when the work ends is waited for before COMMIT;
//   when it fails, the transaction rolls back.
// - `tx.executeEach(statements)` pipelines the same way but sends every
//   statement and answers each one's outcome; a failed statement is only
//   reported (SQLite undoes that statement alone) and the transaction goes on.
// - `hooks` let a caller write its own lines when the transaction fails
//   (before the ROLLBACK is sent) and when the ROLLBACK itself fails.
import { invoke } from "../bridge/invoke";
import type { Statement } from "./conventions";
import { noteDatabaseError } from "./databaseProblem";

// What a statement may be given for $1 .. $n. Repositories turn booleans into
// 0/1 and lists or objects into JSON text before they bind them.
export type SqlValue = string | number | null | boolean | Uint8Array;

// A cell as the page receives it: INTEGER and REAL cells are numbers, TEXT is
// text, NULL is null and a BLOB arrives as bytes.
export type SqlCell = string | number | null | Uint8Array;

// One row, keyed by the column names SQLite reports (aliases included), in
// column order.
export type Row = Record<string, SqlCell>;

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

// What both the database and a transaction's handle can run.
export interface SqlExecutor {
  select<T = Row>(sql: string, values?: readonly SqlValue[]): Promise<T[]>;
  execute(sql: string, values?: readonly SqlValue[]): Promise<ExecuteResult>;
}

// The handle a transaction's work is given.
export interface Transaction extends SqlExecutor {
  // Runs the statements in order with many in flight and answers their
  // results in the same order. The first failure stops the sending, is raised
  // and rolls the whole transaction back.
  executeMany(statements: readonly Statement[]): Promise<ExecuteResult[]>;
  // Runs every statement in order with many in flight and answers each one's
  // outcome in the same order. A failure does not stop the others nor roll
  // the transaction back.
  executeEach(statements: readonly Statement[]): Promise<StatementOutcome[]>;
}

export type StatementOutcome = { result: ExecuteResult } | { error: unknown };

export interface TransactionHooks {
  // The transaction failed after its BEGIN; called before the ROLLBACK is sent.
  onFailure?(error: unknown): void;
  // The ROLLBACK failed too; the transaction's own error is raised all the same.
  onRollbackFailure?(error: unknown): void;
}

// A table file of an export folder written by the host straight from the
// rows of `query` (a statement that only reads): one
// "INSERT OR REPLACE INTO <table> (<columns>) VALUES (<literals>);" a row,
// joined by line feeds, the columns as the query names them. `path` must lie
// where the page may write files.
export interface TableFileRequest {
  table: string;
  query: string;
  values?: readonly SqlValue[];
  path: string;
}

// `statements`: rows written; with none, the file is left as it was. When the
// rows could not be read, `unreadable` says why and nothing was written.
export interface TableFileResult {
  statements: number;
  unreadable?: string;
}

// The one handle to the database for the page's life (see getDb).
export interface Database extends SqlExecutor {
  // The database URL: "sqlite:" and the file's absolute path.
  readonly path: string;
  transaction<T>(work: (tx: Transaction) => Promise<T>, hooks?: TransactionHooks): Promise<T>;
  // Waits for the transactions asked for before it, as a select does.
  writeTableFile(request: TableFileRequest): Promise<TableFileResult>;
  close(): Promise<void>;
}

// How many statements of one executeMany are sent before the first reply is
// needed; enough to keep the host busy, few enough that little is sent after a
// failure.
export const PIPELINE_DEPTH = 256;

// A statement that has waited this long for a transaction is most likely sent
// from inside that transaction's work through the database instead of `tx`.
const LONG_WAIT_MS = 10_000;

const TRANSACTION_ENDED = "the transaction has already ended; its handle takes no more statements";

// A statement that fails because the file is damaged or cannot be written
// says so to the shell (databaseProblem.ts); its caller gets the error as usual.
async function watched<T>(sent: Promise<T>): Promise<T> {
  try {
    return await sent;
  } catch (error) {
    noteDatabaseError(error);
    throw error;
  }
}

function sender(path: string): SqlExecutor {
  return {
    select: <T = Row>(query: string, values: readonly SqlValue[] = []) =>
      watched(invoke<T[]>("plugin:sql|select", { db: path, query, values })),
    async execute(query: string, values: readonly SqlValue[] = []) {
      const [rowsAffected, lastInsertId] = await watched(
        invoke<[number, number]>("plugin:sql|execute", { db: path, query, values }),
      );
      return { rowsAffected, lastInsertId };
    },
  };
}

// The handle of one transaction: statements go straight to the host while the
// work runs; `end` shuts the handle and tells what must roll it back.
function openTransaction(raw: SqlExecutor) {
  let open = true;
  let failure: { error: unknown } | null = null;
  const running = new Set<Promise<unknown>>();

  function track<T>(statement: Promise<T>): Promise<T> {
    running.add(statement);
    const settled = () => running.delete(statement);
    statement.then(settled, settled);
    return statement;
  }

  const tx: Transaction = {
    select<T = Row>(sql: string, values: readonly SqlValue[] = []) {
      if (!open) return Promise.reject(new Error(TRANSACTION_ENDED));
      return track(raw.select<T>(sql, values));
    },
    execute(sql: string, values: readonly SqlValue[] = []) {
      if (!open) return Promise.reject(new Error(TRANSACTION_ENDED));
      return track(raw.execute(sql, values));
    },
    async executeMany(statements) {
      if (!open) throw new Error(TRANSACTION_ENDED);
      const outcomes = await pipeline(statements, true, (statement) => track(raw.execute(statement.sql, statement.values)));
      const failed = outcomes.find((outcome) => "error" in outcome);
      if (failed && "error" in failed) {
        failure ??= { error: failed.error };
        throw failed.error;
      }
      return outcomes.map((outcome) => (outcome as { result: ExecuteResult }).result);
    },
    async executeEach(statements) {
      if (!open) throw new Error(TRANSACTION_ENDED);
      // The outcomes are the caller's: a failed statement must not count
      // against the transaction when the work ends, but one still running
      // is waited for before COMMIT all the same.
      return pipeline(statements, false, (statement) => {
        const sent = raw.execute(statement.sql, statement.values);
        track(sent.then(() => undefined, () => undefined));
        return sent;
      });
    },
  };

  // Shuts the handle, waits for the statements still running, and answers the
  // failure that must roll the transaction back, if any.
  async function end(): Promise<{ error: unknown } | null> {
    open = false;
    const unfinished = await Promise.allSettled([...running]);
    const rejected = unfinished.find((outcome) => outcome.status === "rejected");
    return failure ?? (rejected ? { error: rejected.reason } : null);
  }

  return { tx, end };
}

// Sends the statements in order, at most PIPELINE_DEPTH unanswered, and
// answers each one's outcome. With `stopAtFailure`, no new one is sent once one
// has failed; the outcomes then end at the first failure.
function pipeline(
  statements: readonly Statement[],
  stopAtFailure: boolean,
  send: (statement: Statement) => Promise<ExecuteResult>,
): Promise<StatementOutcome[]> {
  return new Promise((resolve) => {
    const outcomes: StatementOutcome[] = new Array(statements.length);
    let next = 0;
    let inFlight = 0;
    let firstFailure = -1;

    const settle = () => {
      if (inFlight > 0) return;
      if (firstFailure >= 0 && stopAtFailure) resolve(outcomes.slice(0, firstFailure + 1));
      else if (next === statements.length) resolve(outcomes);
    };
    const pump = () => {
      while (!(stopAtFailure && firstFailure >= 0) && inFlight < PIPELINE_DEPTH && next < statements.length) {
        const index = next++;
        inFlight++;
        send(statements[index]).then(
          (result) => {
            outcomes[index] = { result };
          },
          (error: unknown) => {
            outcomes[index] = { error };
            if (firstFailure < 0 || index < firstFailure) firstFailure = index;
          },
        ).finally(() => {
          inFlight--;
          pump();
          settle();
        });
      }
    };
    pump();
    settle();
  });
}

async function attempt<T>(run: () => Promise<T>): Promise<{ value: T } | { error: unknown }> {
  try {
    return { value: await run() };
  } catch (error) {
    return { error };
  }
}

// Opens (creating when absent) the database at `url` through the host and
// answers its handle. The host's error text is raised unchanged.
export async function loadDatabase(url: string): Promise<Database> {
  const path = await invoke<string>("plugin:sql|load", { db: url });
  const raw = sender(path);
  // Settles when the last transaction asked for so far has ended; null while
  // none is open or waiting.
  let queueEnd: Promise<void> | null = null;
  let waiting = 0;

  // Runs `send` now, or once every transaction asked for before it has ended.
  // The callbacks of one promise run in the order they were added, and each
  // sends its statement at once, so the host receives them in the order asked.
  function afterTransactions<T>(send: () => Promise<T>): Promise<T> {
    if (!queueEnd) return send();
    waiting++;
    return queueEnd.then(() => {
      waiting--;
      return send();
    });
  }

  async function runTransaction<T>(
    begun: Promise<unknown>,
    work: (tx: Transaction) => Promise<T>,
    hooks: TransactionHooks,
  ): Promise<T> {
    await begun;
    const { tx, end } = openTransaction(raw);
    const warnWhenStuck = setTimeout(() => {
      if (waiting > 0) {
        console.warn(
          `[database] statements have waited ${LONG_WAIT_MS / 1000} s for a transaction to end; ` +
            "inside a transaction's work, statements must go through its handle",
        );
      }
    }, LONG_WAIT_MS);
    try {
      const outcome = await attempt(() => work(tx));
      // The work's own error wins over the failures of its statements.
      const failure = await end();
      if ("error" in outcome) throw outcome.error;
      if (failure) throw failure.error;
      await raw.execute("COMMIT");
      return outcome.value;
    } catch (error) {
      hooks.onFailure?.(error);
      try {
        await raw.execute("ROLLBACK");
      } catch (rollbackError) {
        hooks.onRollbackFailure?.(rollbackError);
      }
      throw error;
    } finally {
      clearTimeout(warnWhenStuck);
    }
  }

  return {
    path,
    select<T = Row>(sql: string, values?: readonly SqlValue[]) {
      return afterTransactions(() => raw.select<T>(sql, values));
    },
    execute: (sql, values) => afterTransactions(() => raw.execute(sql, values)),
    close: () => afterTransactions(() => invoke<void>("plugin:sql|close", { db: path })),
    writeTableFile: ({ table, query, values = [], path: file }) =>
      afterTransactions(() =>
        watched(invoke<TableFileResult>("plugin:sql|export_table", { db: path, table, query, values, path: file })),
      ),
    transaction<T>(work: (tx: Transaction) => Promise<T>, hooks: TransactionHooks = {}): Promise<T> {
      const ended = runTransaction(
        afterTransactions(() => raw.execute("BEGIN IMMEDIATE TRANSACTION")),
        work,
        hooks,
      );
      const untilEnded = ended.then(
        () => undefined,
        () => undefined,
      );
      queueEnd = untilEnded;
      void untilEnded.then(() => {
        if (queueEnd === untilEnded) queueEnd = null;
      });
      return ended;
    },
  };
}
