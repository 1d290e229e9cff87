// Reads one statement of a table file as a row. Only the shape
//   INSERT [OR REPLACE] INTO <table> (<column>, ...) VALUES (<value>, ...) [;]
// is accepted, keywords in any case and any white space between tokens, with
// the file's own table, columns the table has (each once) and literal values:
// NULL, a number, or a single-quoted text. The statement's text is never run;
// only the values it carries are bound later.
export type ImportValue = string | number | null;

export interface ImportRow {
  columns: string[];
  values: ImportValue[];
}

export type ParsedRow = { row: ImportRow } | { reason: string };

type Token =
  | { kind: "word"; text: string }
  | { kind: "mark"; text: "(" | ")" | "," | ";" }
  | { kind: "value"; value: ImportValue }
  | { kind: "other"; text: string };

const WORD = /[A-Za-z_][A-Za-z0-9_]*/y;
const NUMBER = /-?[0-9]+(\.[0-9]+)?([eE][+-]?[0-9]+)?(?![A-Za-z0-9_.])/y;
const TEXT = /'((?:[^']|'')*)'/y;
const WHITE = /[ \t\n\r\f\v]+/y;
const MARKS = new Set(["(", ")", ",", ";"]);

// Reads `pattern` (sticky) at `at`; the match or null.
function matchAt(pattern: RegExp, text: string, at: number): RegExpExecArray | null {
  pattern.lastIndex = at;
  return pattern.exec(text);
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
      match = matchAt(TEXT, text, at);
      if (!match) return "unterminated text literal";
      tokens.push({ kind: "value", value: match[1].replaceAll("''", "'") });
      at += match[0].length;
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

  value(): { value: ImportValue } | null {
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

/** The row a statement of `table`'s file carries, or why it is refused. */
export function parseRow(statement: string, table: string, knownColumns: ReadonlySet<string>): ParsedRow {
  const tokens = tokenize(statement);
  if (typeof tokens === "string") return { reason: tokens };
  const cursor = new Cursor(tokens);
  if (!cursor.keyword("INSERT")) return { reason: "not an INSERT statement" };
  if (cursor.keyword("OR") && !cursor.keyword("REPLACE")) return { reason: "only INSERT OR REPLACE is accepted" };
  if (!cursor.keyword("INTO")) return { reason: "INTO expected" };
  const name = cursor.name();
  if (name !== table) return { reason: `the statement is for table ${name ?? "(none)"}, not ${table}` };
  const columns = list(cursor, () => cursor.name());
  if (!columns) return { reason: "malformed column list" };
  const seen = new Set<string>();
  for (const column of columns) {
    if (!knownColumns.has(column)) return { reason: `unknown column ${column}` };
    if (seen.has(column)) return { reason: `column ${column} named twice` };
    seen.add(column);
  }
  if (!cursor.keyword("VALUES")) return { reason: "VALUES expected" };
  const values = list(cursor, () => cursor.value());
  if (!values) return { reason: "malformed value list: only NULL, numbers and quoted text are accepted" };
  cursor.mark(";");
  if (!cursor.atEnd()) return { reason: "unexpected text after the statement" };
  if (values.length !== columns.length) {
    return { reason: `${columns.length} columns but ${values.length} values` };
  }
  return { row: { columns, values: values.map((item) => item.value) } };
}
