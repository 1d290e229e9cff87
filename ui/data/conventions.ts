import type { Row, SqlValue } from "./database";

// The rules every repository follows when it turns records into rows and back.

// A new row id: a random version-4 UUID, lower-case with hyphens.
export function newId(): string {
  return crypto.randomUUID();
}

// The current time as ISO-8601 UTC text with milliseconds and a trailing "Z",
// the form of every TEXT time column.
export function nowIso(): string {
  return new Date().toISOString();
}

// A table name put into SQL text from a variable must match this first.
export const TABLE_NAME_PATTERN = /^[a-zA-Z_][a-zA-Z0-9_]*$/;

export function isValidTableName(name: string): boolean {
  return TABLE_NAME_PATTERN.test(name);
}

// The bound form of a record field: booleans as 0/1, lists and objects as JSON
// text, everything else as it is.
export function toSqlValue(value: unknown): SqlValue {
  if (value === undefined || value === null) return null;
  if (typeof value === "boolean") return value ? 1 : 0;
  if (typeof value === "string" || typeof value === "number" || value instanceof Uint8Array) return value;
  return JSON.stringify(value);
}

// A text cell read from a row: NULL (or anything not text) reads as "".
export function textOrEmpty(value: unknown): string {
  return textOr(value, "");
}

// A text cell whose absence the record tells apart: NULL (or anything not
// text) reads as `fallback`, e.g. null for an optional time.
export function textOr<F extends string | null>(value: unknown, fallback: F): string | F {
  return typeof value === "string" ? value : fallback;
}

// A number cell read as it is; NULL or text reads as `fallback`. NaN and
// ±Infinity are numbers and pass.
export function numberOr(value: unknown, fallback: number): number {
  return typeof value === "number" ? value : fallback;
}

// A count or score cell: a finite number as it is; NULL, text, NaN and
// ±Infinity read as 0.
export function countOrZero(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

// An epoch-millisecond cell that an imported row may hold as text: a number
// reads as it is, anything else through Number(), with NaN read as 0.
export function epochOrZero(value: unknown): number {
  return typeof value === "number" ? value : Number(value) || 0;
}

// An epoch-millisecond cell read through Number(), number or text alike;
// whatever is not finite afterwards reads as 0.
export function finiteEpochOrZero(value: unknown): number {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
}

// A 0/1 flag cell, the form toSqlValue gives booleans: only 1 is set; 0,
// NULL and anything else are not.
export function flagIsSet(value: unknown): boolean {
  return value === 1;
}

// A JSON text cell parsed. Undefined when the cell is not text or its text is
// not JSON, so that one damaged cell does not keep its row from reading.
export function parsedJson(value: unknown): unknown {
  if (typeof value !== "string") return undefined;
  try {
    return JSON.parse(value);
  } catch {
    return undefined;
  }
}

// A JSON list cell: the parsed list, or undefined when the cell holds no
// readable list (NULL, bad JSON, another JSON value).
export function jsonList<T>(value: unknown): T[] | undefined {
  const parsed = parsedJson(value);
  return Array.isArray(parsed) ? (parsed as T[]) : undefined;
}

// A JSON object cell: the parsed object, or undefined when the cell holds no
// readable object (NULL, bad JSON, null, a list, a scalar).
export function jsonObject<T extends object>(value: unknown): T | undefined {
  const parsed = parsedJson(value);
  return typeof parsed === "object" && parsed !== null && !Array.isArray(parsed) ? (parsed as T) : undefined;
}

// The fields of a change that are present (not undefined) among `fields`:
// what an update built by buildPartialUpdate stores, so that memory can take
// exactly that.
export function presentFields<R>(change: Partial<R>, fields: readonly UpdateField<R>[]): Partial<R> {
  const present: Partial<R> = {};
  for (const [field] of fields) {
    if (Object.hasOwn(change, field) && change[field] !== undefined) present[field] = change[field];
  }
  return present;
}

// An enumeration read from a row: a value outside the allowed set reads as the
// enumeration's default.
export function enumOrDefault<E extends string>(value: unknown, allowed: readonly E[], fallback: E): E {
  return typeof value === "string" && (allowed as readonly string[]).includes(value) ? (value as E) : fallback;
}

// One updatable field of a record and the column it is stored in. Both are
// literals of the repository: a column never comes from the change itself.
export type UpdateField<R> = readonly [field: keyof R & string, column: string];

export interface Statement {
  sql: string;
  values: SqlValue[];
}

// The one UPDATE of a partial change: the fields present in `change` (a field
// whose value is undefined is absent), in the order of `fields`, then
// `updated_at` with `now` (left out when `now` is null, for tables without
// that column), then the id in the WHERE clause. Null when no field is
// present: then nothing is to be executed.
export function buildPartialUpdate<R>(
  table: string,
  fields: readonly UpdateField<R>[],
  id: string,
  change: Partial<R>,
  now: SqlValue = nowIso(),
): Statement | null {
  if (!isValidTableName(table)) throw new Error(`invalid table name: ${table}`);
  const assignments: string[] = [];
  const values: SqlValue[] = [];
  for (const [field, column] of fields) {
    if (!Object.hasOwn(change, field) || change[field] === undefined) continue;
    values.push(toSqlValue(change[field]));
    assignments.push(`${column} = $${values.length}`);
  }
  if (assignments.length === 0) return null;
  if (now !== null) {
    values.push(now);
    assignments.push(`updated_at = $${values.length}`);
  }
  values.push(id);
  return { sql: `UPDATE ${table} SET ${assignments.join(", ")} WHERE id = $${values.length}`, values };
}

// How a repository reads the rows of one table: `passes` tells a row that
// lacks what the record needs (left out), `read` makes the record and may
// throw on a value it cannot read (the row is left out too).
export interface RowReader<T> {
  /** The repository's bracketed tag, e.g. "[noteRepository]". */
  tag: string;
  table: string;
  passes?: (row: Row) => boolean;
  read: (row: Row) => T;
}

// The records of the rows that can be read. A row that cannot is left out
// and logged with its id, so that one damaged row, as an import or a sync may
// bring, never hides its neighbours.
export function readRows<T>(rows: readonly Row[], reader: RowReader<T>): T[] {
  const records: T[] = [];
  for (const row of rows) {
    let reason: unknown = "a column the record needs is missing or of the wrong kind";
    try {
      if (!reader.passes || reader.passes(row)) {
        records.push(reader.read(row));
        continue;
      }
    } catch (error) {
      reason = error;
    }
    console.warn(`${reader.tag} skipped an unreadable row of ${reader.table} (id ${JSON.stringify(row.id ?? null)}):`, reason);
  }
  return records;
}
