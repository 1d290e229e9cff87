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

const BLANK = /^[ \t\n\r]*$/;

/** Splits a file's text into statements at the semicolons outside quoted literals. */
export function readStatements(text: string): string[] {
  const statements: string[] = [];
  let start = 0;
  let quoted = false;
  for (let at = 0; at < text.length; at++) {
    const char = text[at];
    if (char === "'") {
      if (quoted && text[at + 1] === "'") at++;
      else quoted = !quoted;
    } else if (char === ";" && !quoted) {
      statements.push(text.slice(start, at + 1));
      start = at + 1;
    }
  }
  statements.push(text.slice(start));
  return statements.map((statement) => statement.replace(/^[ \t\n\r]+|[ \t\n\r]+$/g, "")).filter((s) => !BLANK.test(s));
}

const COLUMN_NAME = /^[a-zA-Z_][a-zA-Z0-9_]*$/;

type Token = { kind: "word"; text: string } | { kind: "punct"; text: string } | { kind: "value"; value: FileValue };

// Values in a statement: NULL (as a word), numbers and quoted texts.
const NUMBER = /^-?\d+(\.\d+)?([eE][+-]?\d+)?/;
const WORD = /^[a-zA-Z_][a-zA-Z0-9_]*/;

function tokenize(statement: string): Token[] | string {
  const tokens: Token[] = [];
  let at = 0;
  while (at < statement.length) {
    const rest = statement.slice(at);
    const space = /^\s+/.exec(rest);
    if (space) {
      at += space[0].length;
      continue;
    }
    const char = rest[0];
    if ("(),;".includes(char)) {
      tokens.push({ kind: "punct", text: char });
      at += 1;
    } else if (char === "'") {
      let text = "";
      let end = at + 1;
      for (;;) {
        if (end >= statement.length) return "unterminated text literal";
        if (statement[end] === "'") {
          if (statement[end + 1] === "'") {
            text += "'";
            end += 2;
            continue;
          }
          break;
        }
        text += statement[end];
        end += 1;
      }
      tokens.push({ kind: "value", value: text });
      at = end + 1;
    } else if (NUMBER.test(rest)) {
      const number = (NUMBER.exec(rest) as RegExpExecArray)[0];
      tokens.push({ kind: "value", value: Number(number) });
      at += number.length;
    } else if (WORD.test(rest)) {
      const word = (WORD.exec(rest) as RegExpExecArray)[0];
      tokens.push({ kind: "word", text: word });
      at += word.length;
    } else {
      return `unexpected character ${JSON.stringify(char)}`;
    }
  }
  return tokens;
}

/** Why a statement was rejected; a statement whose counts differ also says them. */
export interface RowRejection {
  reason: string;
  counts?: { columns: number; values: number };
}

export type ParsedRow = { row: FileRow } | { rejected: RowRejection };

/**
 * Reads `INSERT [OR REPLACE] INTO table (columns) VALUES (values)` for the
 * file's own table and its known columns; anything else is rejected.
 */
export function parseRow(statement: string, table: string, knownColumns: ReadonlySet<string>): ParsedRow {
  const tokens = tokenize(statement);
  const reject = (reason: string): ParsedRow => ({ rejected: { reason } });
  if (typeof tokens === "string") return reject(tokens);
  let at = 0;
  const word = (expected: string) => {
    const token = tokens[at];
    if (token?.kind === "word" && token.text.toUpperCase() === expected) {
      at++;
      return true;
    }
    return false;
  };
  const punct = (expected: string) => {
    const token = tokens[at];
    if (token?.kind === "punct" && token.text === expected) {
      at++;
      return true;
    }
    return false;
  };
  if (!word("INSERT")) return reject("not an INSERT statement");
  if (word("OR") && !word("REPLACE")) return reject("expected REPLACE after OR");
  if (!word("INTO")) return reject("expected INTO");
  const name = tokens[at++];
  if (name?.kind !== "word" || name.text !== table) return reject(`not a statement for table ${table}`);
  if (!punct("(")) return reject("expected a column list");
  const columns: string[] = [];
  do {
    const column = tokens[at++];
    if (column?.kind !== "word" || !COLUMN_NAME.test(column.text)) return reject("expected a column name");
    if (!knownColumns.has(column.text)) return reject(`unknown column ${column.text}`);
    if (columns.includes(column.text)) return reject(`column ${column.text} given twice`);
    columns.push(column.text);
  } while (punct(","));
  if (!punct(")")) return reject("expected ) after the columns");
  if (!word("VALUES")) return reject("expected VALUES");
  if (!punct("(")) return reject("expected a value list");
  const values: FileValue[] = [];
  do {
    const token = tokens[at++];
    if (token?.kind === "value") values.push(token.value);
    else if (token?.kind === "word" && token.text.toUpperCase() === "NULL") values.push(null);
    else return reject("expected a value");
  } while (punct(","));
  if (!punct(")")) return reject("expected ) after the values");
  punct(";");
  if (at !== tokens.length) return reject("text after the statement");
  if (values.length !== columns.length) {
    return {
      rejected: {
        reason: `${columns.length} columns but ${values.length} values`,
        counts: { columns: columns.length, values: values.length },
      },
    };
  }
  return { row: { columns, values } };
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
  return { sql: upsertText(table, row.columns), values: [...row.values] };
}

// The rows of one table file mostly name the same columns: their text is made once.
const upsertTexts = new Map<string, string>();

function upsertText(table: string, columns: readonly string[]): string {
  const key = `${table}(${columns.join(",")})`;
  let text = upsertTexts.get(key);
  if (text === undefined) {
    const placeholders = columns.map((_, index) => `$${index + 1}`);
    const updates = columns.map((column) => `${column} = excluded.${column}`);
    text =
      `INSERT INTO ${table} (${columns.join(", ")}) VALUES (${placeholders.join(", ")}) ` +
      `ON CONFLICT DO UPDATE SET ${updates.join(", ")}`;
    upsertTexts.set(key, text);
  }
  return text;
}

/** A stored cell in the form a file carries it (bytes have no literal and read as NULL). */
export function fileValue(cell: SqlCell): FileValue {
  return cell instanceof Uint8Array ? null : cell;
}
