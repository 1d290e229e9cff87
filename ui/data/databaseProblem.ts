// What is wrong with the database file, when something is: it could not be
// opened, it cannot be written, or SQLite found it damaged. Any statement that
// fails for one of these reasons reports it here, at start-up or later, so
// that the shell can say what is wrong instead of showing empty screens.
import { errorText } from "../bridge/errorText";

export type DatabaseProblemKind = "open" | "readonly" | "damaged";

export interface DatabaseProblem {
  kind: DatabaseProblemKind;
  /** SQLite's or the host's own words. */
  reason: string;
}

// SQLite's texts for a file it cannot write, and for one whose contents are
// not what a database file holds.
const READ_ONLY = /readonly|read-only|read only/i;
const DAMAGED = /malformed|not a database|corrupt/i;

/** The kind of problem a failed statement's error shows, or null for an ordinary failure. */
export function problemOf(error: unknown): DatabaseProblemKind | null {
  const text = causeText(error);
  if (READ_ONLY.test(text)) return "readonly";
  if (DAMAGED.test(text)) return "damaged";
  return null;
}

// The error's own text and its causes', innermost last.
function causeText(error: unknown): string {
  const texts: string[] = [];
  for (let current = error, depth = 0; current !== undefined && current !== null && depth < 5; depth++) {
    texts.push(errorText(current));
    current = current instanceof Error ? current.cause : undefined;
  }
  return texts.join(" / ");
}

let current: DatabaseProblem | null = null;
const listeners = new Set<(problem: DatabaseProblem) => void>();

// A damaged file outweighs a read-only one, which outweighs one not opened
// yet: the first report of the heaviest kind is kept.
const WEIGHT: Record<DatabaseProblemKind, number> = { open: 1, readonly: 2, damaged: 3 };

/** Notes a problem; listeners hear of it when it is new or heavier than the one held. */
export function reportDatabaseProblem(problem: DatabaseProblem): void {
  if (current && WEIGHT[current.kind] >= WEIGHT[problem.kind]) return;
  current = problem;
  for (const listener of listeners) listener(problem);
}

/** Reports the error's problem when it shows one; answers whether it did. */
export function noteDatabaseError(error: unknown): boolean {
  const kind = problemOf(error);
  if (kind) reportDatabaseProblem({ kind, reason: causeText(error) });
  return kind !== null;
}

export function currentDatabaseProblem(): DatabaseProblem | null {
  return current;
}

/** Calls `listener` with every new problem; answers the function that stops it. */
export function onDatabaseProblem(listener: (problem: DatabaseProblem) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Forgets the problem held; for tests that start over. */
export function clearDatabaseProblem(): void {
  current = null;
}
