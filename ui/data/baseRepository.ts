import { readRows } from "./conventions";
import type { Database, Row, SqlValue, Transaction } from "./database";
import { getDb } from "./getDb";

// The base of every table repository: one instance per subclass for the
// page's life. Subclasses write their table names into their SQL literally;
// `tableName` says which table the repository serves.
export class BaseRepository {
  constructor(readonly tableName: string) {}

  db(): Promise<Database> {
    return getDb();
  }

  async query<T = Row>(sql: string, params: readonly SqlValue[] = []): Promise<T[]> {
    const db = await this.db();
    return db.select<T>(sql, params);
  }

  // The records of a list read: a row without a text id (an import or a
  // sync may bring one) or one `read` cannot read is left out and logged
  // with `tag`, and its neighbours read as usual.
  protected records<T>(rows: readonly Row[], tag: string, read: (row: Row) => T): T[] {
    return readRows(rows, { tag, table: this.tableName, passes: (row) => typeof row.id === "string", read });
  }

  async execute(sql: string, params: readonly SqlValue[] = []): Promise<void> {
    const db = await this.db();
    await db.execute(sql, params);
  }

  // Runs `work` in one transaction of the database (see database.ts): only
  // the statements sent through `tx` run inside it, every other statement
  // waits for its end. The first failure is raised after the ROLLBACK.
  async transaction<T>(work: (tx: Transaction) => Promise<T>): Promise<T> {
    const db = await this.db();
    return db.transaction(work);
  }
}
