import type { Database, Row, SqlValue } from "./database";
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

  async execute(sql: string, params: readonly SqlValue[] = []): Promise<void> {
    const db = await this.db();
    await db.execute(sql, params);
  }

  // Runs `work` between BEGIN and COMMIT on the one connection. The first
  // failure wins: when the work or the COMMIT fails, the ROLLBACK is tried and
  // the original error is raised whatever the ROLLBACK does. Statements other
  // page code sends meanwhile run inside the same transaction.
  async transaction<T>(work: () => Promise<T>): Promise<T> {
    const db = await this.db();
    await db.execute("BEGIN TRANSACTION");
    try {
      const result = await work();
      await db.execute("COMMIT");
      return result;
    } catch (error) {
      try {
        await db.execute("ROLLBACK");
      } catch {
        // The work's error is the one the caller must see.
      }
      throw error;
    }
  }
}
