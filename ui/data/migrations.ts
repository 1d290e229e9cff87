import type { Database, Transaction } from "./database";
import { isValidTableName, nowIso } from "./conventions";
import { MIGRATIONS, SCHEMA_VERSION, type MigrationStep } from "./schema";

export { SCHEMA_VERSION } from "./schema";

interface TableColumn {
  name: string;
}

// The highest applied version; 0 for a file without the migrations table.
async function currentVersion(db: Database): Promise<number> {
  const table = await db.select("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'migrations'");
  if (table.length === 0) return 0;
  const rows = await db.select<{ version: number | null }>("SELECT MAX(version) as version FROM migrations");
  return rows[0]?.version ?? 0;
}

async function runStep(tx: Transaction, step: MigrationStep): Promise<void> {
  if (step.kind === "alter") {
    if (!isValidTableName(step.table)) throw new Error(`[migrations] invalid table name: ${step.table}`);
    const columns = await tx.select<TableColumn>(`PRAGMA table_info(${step.table})`);
    if (columns.some((column) => column.name === step.column)) return;
  }
  await tx.execute(step.sql);
}

// One version in one transaction: its steps and its row in `migrations`
// commit together or not at all. A failure is logged, rolled back and raised.
export function applyVersion(db: Database, version: number, steps: readonly MigrationStep[]): Promise<void> {
  return db.transaction(
    async (tx) => {
      for (const step of steps) await runStep(tx, step);
      await tx.execute("INSERT INTO migrations (version, applied_at) VALUES ($1, $2)", [version, nowIso()]);
    },
    {
      onFailure: (error) => console.warn("[migrations] migration version", version, "failed:", error),
      onRollbackFailure: (error) => console.warn("[migrations] rollback failed for version", version, ":", error),
    },
  );
}

// Brings the database up to SCHEMA_VERSION, one version at a time. A failed
// version is rolled back, stops the run and is raised; the versions before it
// stay applied and the next start tries it again.
export async function runMigrations(db: Database): Promise<void> {
  const current = await currentVersion(db);
  for (let version = current + 1; version <= SCHEMA_VERSION; version++) {
    const steps = MIGRATIONS.get(version);
    if (steps) await applyVersion(db, version, steps);
  }
}
