// The text form of table rows that export folders and the sync repository
// share: one INSERT statement per row, the value literals, the statement
// reader and the row parser that reads such text back, and the upsert that
// writes a parsed row.
import { isValidTableName, type Statement } from "./conventions";
import type { SqlCell, SqlExecutor } from "./database";

/** A value as it stands in a table file: NULL, a number or a text. */
export type FileValue = string | number | null;

export interface FileRow {
  columns: string[];
  values: FileValue[];
}

/** The literal of one cell: NULL, a number's shortest text, 1/0, or a quoted text. */
export function toSqlLiteral(value: unknown): string {
  if (value === null || value === undefined) return "NULL";
  if (typeof value === "number") return Number.isFinite(value) ? String(value) : "NULL";
  if (typeof value === "boolean") return value ? "1" : "0";
  if (typeof value === "string") return `'${value.replaceAll("'", "''")}'`;
  return "NULL";
}

/** One row's statement; the columns must already be known names of the table. */
export function insertStatement(table: string, columns: readonly string[], values: readonly unknown[]): string {
  return `INSERT OR REPLACE INTO ${table} (${columns.join(", ")}) VALUES (${values.map(toSqlLiteral).join(", ")});`;
}

// A semicolon outside a single-quoted literal ends a statement ('' inside a
// literal is a quote, not its end); text after the last semicolon is a last
// statement. Line breaks mean nothing of their own.
const SPACE = /^[ \t\n\r]+|[ \t\n\r]+$/g;

/** Splits a file's text into its statements, each trimmed and without its semicolon; empty ones are dropped. */
export function readStatements(text: string): string[] {
  const statements: string[] = [];
  let inLiteral = false;
  let start = 0;
  const keep = (end: number) => {
    const statement = text.slice(start, end).replace(SPACE, "");
    if (statement !== "") statements.push(statement);
  };
  for (let index = 0; index < text.length; index++) {
    const char = text[index];
    if (inLiteral) {
      if (char !== "'") continue;
      if (text[index + 1] === "'") index++;
      else inLiteral = false;
    } else if (char === "'") {
      inLiteral = true;
    } else if (char === ";") {
      keep(index);
      start = index + 1;
    }
  }
  keep(text.length);
  return statements;
}

type Token =
  | { kind: "word"; text: string }
  | { kind: "mark"; text: "(" | ")" | "," | ";" }
  | { kind: "value"; value: FileValue }
  | { kind: "other"; text: string };

const WORD = /[A-Za-z_][A-Za-z0-9_]*/y;
const NUMBER = /-?[0-9]+(\.[0-9]+)?([eE][+-]?[0-9]+)?(?![A-Za-z0-9_.])/y;
const WHITE = /[ \t\n\r\f\v]+/y;
const MARKS = new Set(["(", ")", ",", ";"]);

// Reads `pattern` (sticky) at `at`; the match or null.
function matchAt(pattern: RegExp, text: string, at: number): RegExpExecArray | null {
  pattern.lastIndex = at;
  return pattern.exec(text);
}

// The index of the quote that closes the literal opened at `open`, or -1. A
// scan, not a pattern: a pattern's backtracking runs out of stack on a
// literal of some megabytes, and the row would be lost.
function literalEnd(text: string, open: number): number {
  let at = open + 1;
  for (;;) {
    const quote = text.indexOf("'", at);
    if (quote < 0 || text[quote + 1] !== "'") return quote;
    at = quote + 2;
  }
}

function tokenize(text: string): Token[] | string {
  const tokens: Token[] = [];
  let at = 0;
  while (at < text.length) {
    const char = text[at];
    let match: RegExpExecArray | null;
    if ((match = matchAt(WHITE, text, at))) {
      at += match[0].length;
    } else if (MARKS.has(char)) {
      tokens.push({ kind: "mark", text: char as "(" | ")" | "," | ";" });
      at++;
    } else if (char === "'") {
      const end = literalEnd(text, at);
      if (end < 0) return "unterminated text literal";
      tokens.push({ kind: "value", value: text.slice(at + 1, end).replaceAll("''", "'") });
      at = end + 1;
    } else if ((match = matchAt(NUMBER, text, at))) {
      tokens.push({ kind: "value", value: Number(match[0]) });
      at += match[0].length;
    } else if ((match = matchAt(WORD, text, at))) {
      tokens.push({ kind: "word", text: match[0] });
      at += match[0].length;
    } else {
      tokens.push({ kind: "other", text: char });
      at++;
    }
  }
  return tokens;
}

class Cursor {
  private at = 0;
  constructor(private readonly tokens: Token[]) {}

  keyword(word: string): boolean {
    const token = this.tokens[this.at];
    if (token?.kind !== "word" || token.text.toUpperCase() !== word) return false;
    this.at++;
    return true;
  }

  mark(text: string): boolean {
    const token = this.tokens[this.at];
    if (token?.kind !== "mark" || token.text !== text) return false;
    this.at++;
    return true;
  }

  name(): string | null {
    const token = this.tokens[this.at];
    if (token?.kind !== "word") return null;
    this.at++;
    return token.text;
  }

  value(): { value: FileValue } | null {
    const token = this.tokens[this.at];
    if (token?.kind === "value") {
      this.at++;
      return { value: token.value };
    }
    if (token?.kind === "word" && token.text.toUpperCase() === "NULL") {
      this.at++;
      return { value: null };
    }
    return null;
  }

  atEnd(): boolean {
    return this.at === this.tokens.length;
  }
}

// A parenthesised list read with `item`; null when it is not well formed.
function list<T>(cursor: Cursor, item: () => T | null): T[] | null {
  if (!cursor.mark("(")) return null;
  const items: T[] = [];
  do {
    const next = item();
    if (next === null) return null;
    items.push(next);
  } while (cursor.mark(","));
  return cursor.mark(")") ? items : null;
}

/** Why a statement was refused; a statement whose counts differ also says them. */
export interface RowRejection {
  reason: string;
  counts?: { columns: number; values: number };
}

export type ParsedRow = { row: FileRow } | { rejected: RowRejection };

/**
 * The row a statement of `table`'s file carries, or why it is refused. Only
 *   INSERT [OR REPLACE] INTO <table> (<column>, ...) VALUES (<value>, ...) [;]
 * is accepted, keywords in any case and any white space between tokens, with
 * the file's own table, columns the table has (each once) and literal values:
 * NULL, a number, or a single-quoted text. The statement's text is never run;
 * only the values it carries are bound later.
 */
export function parseRow(statement: string, table: string, knownColumns: ReadonlySet<string>): ParsedRow {
  const refuse = (reason: string): ParsedRow => ({ rejected: { reason } });
  const tokens = tokenize(statement);
  if (typeof tokens === "string") return refuse(tokens);
  const cursor = new Cursor(tokens);
  if (!cursor.keyword("INSERT")) return refuse("not an INSERT statement");
  if (cursor.keyword("OR") && !cursor.keyword("REPLACE")) return refuse("only INSERT OR REPLACE is accepted");
  if (!cursor.keyword("INTO")) return refuse("INTO expected");
  const name = cursor.name();
  if (name !== table) return refuse(`the statement is for table ${name ?? "(none)"}, not ${table}`);
  const columns = list(cursor, () => cursor.name());
  if (!columns) return refuse("malformed column list");
  const seen = new Set<string>();
  for (const column of columns) {
    if (!knownColumns.has(column)) return refuse(`unknown column ${column}`);
    if (seen.has(column)) return refuse(`column ${column} named twice`);
    seen.add(column);
  }
  if (!cursor.keyword("VALUES")) return refuse("VALUES expected");
  const values = list(cursor, () => cursor.value());
  if (!values) return refuse("malformed value list: only NULL, numbers and quoted text are accepted");
  cursor.mark(";");
  if (!cursor.atEnd()) return refuse("unexpected text after the statement");
  if (values.length !== columns.length) {
    return {
      rejected: {
        reason: `${columns.length} columns but ${values.length} values`,
        counts: { columns: columns.length, values: values.length },
      },
    };
  }
  return { row: { columns, values: values.map((item) => item.value) } };
}

/** The columns a table has, as PRAGMA table_info lists them. */
export async function tableColumns(db: SqlExecutor, table: string): Promise<string[]> {
  if (!isValidTableName(table)) throw new Error(`invalid table name: ${table}`);
  const rows = await db.select<{ name: string }>(`PRAGMA table_info(${table})`);
  return rows.map((row) => row.name);
}

/**
 * The upsert of one row: an existing row with the same key (or the same value
 * of another unique column) is updated in place, never deleted, so the
 * cascades to its children do not fire. The table and the columns must have
 * passed parseRow's checks.
 */
export function upsertStatement(table: string, row: FileRow): Statement {
  return upsertManyStatement(table, row.columns, [row.values]);
}

/**
 * The upsert of several rows that name the same columns, in one statement:
 * each row as upsertStatement would write it, in order (a later row with the
 * same key updates the earlier one). One failing row fails the whole
 * statement, and SQLite undoes all of it.
 */
export function upsertManyStatement(table: string, columns: readonly string[], rows: readonly (readonly FileValue[])[]): Statement {
  return { sql: upsertText(table, columns, rows.length), values: rows.flat() };
}

// The rows of one table file mostly name the same columns: their text is made once.
const upsertTexts = new Map<string, string>();

function upsertText(table: string, columns: readonly string[], rowCount: number): string {
  const key = `${table}(${columns.join(",")})x${rowCount}`;
  let text = upsertTexts.get(key);
  if (text === undefined) {
    const tuples = Array.from(
      { length: rowCount },
      (_, row) => `(${columns.map((_, index) => `$${row * columns.length + index + 1}`).join(", ")})`,
    );
    const updates = columns.map((column) => `${column} = excluded.${column}`);
    text =
      `INSERT INTO ${table} (${columns.join(", ")}) VALUES ${tuples.join(", ")} ` +
      `ON CONFLICT DO UPDATE SET ${updates.join(", ")}`;
    upsertTexts.set(key, text);
  }
  return text;
}

/** A stored cell in the form a file carries it (bytes have no literal and read as NULL). */
export function fileValue(cell: SqlCell): FileValue {
  return cell instanceof Uint8Array ? null : cell;
}
