import { invoke } from "../bridge/invoke";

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

// The one handle to the database for the page's life (see getDb).
export interface Database {
  // The database URL: "sqlite:" and the file's absolute path.
  readonly path: string;
  select<T = Row>(sql: string, values?: readonly SqlValue[]): Promise<T[]>;
  execute(sql: string, values?: readonly SqlValue[]): Promise<ExecuteResult>;
  close(): Promise<void>;
}

// Opens (creating when absent) the database at `url` through the host and
// answers its handle. The host's error text is raised unchanged.
export async function loadDatabase(url: string): Promise<Database> {
  const path = await invoke<string>("plugin:sql|load", { db: url });
  return {
    path,
    select: <T = Row>(query: string, values: readonly SqlValue[] = []) =>
      invoke<T[]>("plugin:sql|select", { db: path, query, values }),
    async execute(query: string, values: readonly SqlValue[] = []) {
      const [rowsAffected, lastInsertId] = await invoke<[number, number]>("plugin:sql|execute", {
        db: path,
        query,
        values,
      });
      return { rowsAffected, lastInsertId };
    },
    close: () => invoke<void>("plugin:sql|close", { db: path }),
  };
}
