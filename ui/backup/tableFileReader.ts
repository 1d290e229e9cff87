// Reads a table file a piece at a time and hands out its statements as they
// complete, so that a file of any size passes through a bounded buffer.
//
// The statements are split as readStatements splits a whole text: a
// semicolon outside a single-quoted literal ends one ('' inside a literal is
// a quote), each is trimmed, empty ones are dropped, and text after the last
// semicolon is a last statement.
//
// Bytes that are not UTF-8 are never replaced silently: a statement that
// holds them is marked. A file that also holds the replacement character
// U+FFFD itself cannot be told apart that way and is refused whole.
import { readFileRange } from "../bridge/fs";

export interface FileStatement {
  text: string;
  /** The statement's bytes were not valid UTF-8. */
  badEncoding: boolean;
}

// One read of the file; the host answers at most 16 MiB.
export const CHUNK_BYTES = 1024 * 1024;

const SPACE = /^[ \t\n\r]+|[ \t\n\r]+$/g;
const REPLACEMENT = "\uFFFD";

/** Splits text that arrives in pieces into statements. */
export class StatementSplitter {
  private text = "";
  private start = 0;
  private scanned = 0;
  private inLiteral = false;

  /** The statements that the text so far completes. */
  push(piece: string): string[] {
    this.text = this.text.slice(this.start) + piece;
    this.scanned -= this.start;
    this.start = 0;
    return this.scan(false);
  }

  /** The last statement, once the text has ended. */
  end(): string[] {
    const statements = this.scan(true);
    this.keep(this.text.length, statements);
    this.text = "";
    this.start = this.scanned = 0;
    return statements;
  }

  private keep(end: number, into: string[]): void {
    const statement = this.text.slice(this.start, end).replace(SPACE, "");
    if (statement !== "") into.push(statement);
  }

  // Scans from where the last scan stopped. A quote at the very end of a
  // literal may be the first of a doubled pair: unless the text has ended,
  // the scan waits there for the next piece.
  private scan(final: boolean): string[] {
    const statements: string[] = [];
    const { text } = this;
    let at = this.scanned;
    while (at < text.length) {
      if (this.inLiteral) {
        const quote = text.indexOf("'", at);
        if (quote < 0) {
          at = text.length;
          break;
        }
        if (quote + 1 === text.length && !final) {
          at = quote;
          break;
        }
        if (text[quote + 1] === "'") {
          at = quote + 2;
        } else {
          this.inLiteral = false;
          at = quote + 1;
        }
        continue;
      }
      const quote = text.indexOf("'", at);
      const semicolon = text.indexOf(";", at);
      if (semicolon >= 0 && (quote < 0 || semicolon < quote)) {
        this.keep(semicolon, statements);
        this.start = semicolon + 1;
        at = semicolon + 1;
      } else if (quote >= 0) {
        this.inLiteral = true;
        at = quote + 1;
      } else {
        at = text.length;
      }
    }
    this.scanned = at;
    return statements;
  }
}

// How many times the bytes EF BF BD (U+FFFD itself) occur.
function replacementBytes(bytes: Uint8Array): number {
  let count = 0;
  for (let at = bytes.indexOf(0xef); at >= 0 && at + 2 < bytes.length; at = bytes.indexOf(0xef, at + 1)) {
    if (bytes[at + 1] === 0xbf && bytes[at + 2] === 0xbd) count++;
  }
  return count;
}

function replacementChars(text: string): number {
  let count = 0;
  for (let at = text.indexOf(REPLACEMENT); at >= 0; at = text.indexOf(REPLACEMENT, at + 1)) count++;
  return count;
}

/**
 * The statements of the table file at `path`, read CHUNK_BYTES at a time.
 * Raises when the file cannot be read, and when it holds bytes that are not
 * UTF-8 beside the replacement character itself.
 */
export async function* readTableFile(path: string, table: string, chunkBytes = CHUNK_BYTES): AsyncGenerator<FileStatement> {
  const decoder = new TextDecoder("utf-8");
  const splitter = new StatementSplitter();
  // Replacement characters the decoder made beyond those the bytes hold
  // themselves mean bytes that are not UTF-8.
  let genuine = 0;
  let decoded = 0;
  let tail = new Uint8Array(0);
  const statementsOf = (texts: string[]): FileStatement[] => {
    const invalid = decoded > genuine;
    if (invalid && genuine > 0) throw new Error(`${table}.sql 不是有效的 UTF-8 文本，未做任何更改`);
    return texts.map((text) => ({ text, badEncoding: invalid && text.includes(REPLACEMENT) }));
  };
  for (let offset = 0; ; ) {
    const bytes = await readFileRange(path, offset, chunkBytes);
    offset += bytes.length;
    const last = bytes.length < chunkBytes;
    const joined = new Uint8Array(tail.length + bytes.length);
    joined.set(tail);
    joined.set(bytes, tail.length);
    genuine += replacementBytes(joined);
    tail = joined.slice(Math.max(0, joined.length - 2));
    const text = decoder.decode(bytes, { stream: !last });
    decoded += replacementChars(text);
    yield* statementsOf(splitter.push(text));
    if (last) break;
  }
  yield* statementsOf(splitter.end());
}
