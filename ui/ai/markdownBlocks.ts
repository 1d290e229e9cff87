// Cuts a Markdown text into top-level blocks that render alone exactly as they
// render inside the whole text. Replies are shown block by block, so that a
// streaming reply parses only its last, growing block again when a piece
// arrives, and a long finished reply can be rendered a few blocks at a time.
//
// A block ends at a blank line outside fenced code, display math and the HTML
// blocks that may hold blank lines, and only when the next line cannot carry
// on what came before: an indented line may continue a list item or an
// indented code block, and a list marker may continue a list, so neither
// starts a new block.

export interface BlockSplit {
  text: string;
  /** Where each block starts in `text`. */
  starts: number[];
  /** Where each block ends (exclusive): the blank line after it, or the end of `text`. */
  ends: number[];
}

const FENCE_OPEN = /^(`{3,}|~{3,})/;
const MATH_OPEN = /^(\${2,})[^$]*$/;
const MATH_FENCE = /^(`{3,}|~{3,})\s*math(\s|$)/;
// HTML blocks that run to a closing mark, across blank lines.
const HTML_BLOCKS: [RegExp, RegExp][] = [
  [/^<(script|pre|style|textarea)(\s|>|$)/i, /<\/(script|pre|style|textarea)>/i],
  [/^<!--/, /-->/],
  [/^<\?/, /\?>/],
  [/^<!\[CDATA\[/, /\]\]>/],
  [/^<![A-Za-z]/, />/],
];

type Open = { close: (line: string) => boolean } | null;

function closesFence(line: string, fence: string): boolean {
  return line.startsWith(fence) && new RegExp(`^\\${fence[0]}+$`).test(line);
}

function opening(line: string): Open {
  const fence = FENCE_OPEN.exec(line);
  if (fence) return { close: (next) => closesFence(next, fence[1]) };
  const math = MATH_OPEN.exec(line);
  if (math) return { close: (next) => /^\$+$/.test(next) && next.length >= math[1].length };
  for (const [start, end] of HTML_BLOCKS) {
    if (start.test(line)) return end.test(line.slice(1)) ? null : { close: (next) => end.test(next) };
  }
  return null;
}

const LIST_MARKER = /^(?:[-+*]|\d{1,9}[.)])/;

/**
 * Whether the line starting `rest` (the first after a blank line) begins a new
 * block; undefined while too little of it has arrived to tell.
 */
function startsNewBlock(rest: string): boolean | undefined {
  const first = rest[0];
  if (first === " " || first === "\t") return false;
  const marker = LIST_MARKER.exec(rest);
  if (marker) {
    const after = rest[marker[0].length];
    if (after === undefined) return undefined;
    return !(after === " " || after === "\t" || after === "\n");
  }
  if (/^\d{1,9}$/.test(rest)) return undefined;
  return true;
}

function scan(text: string, from: number, split: BlockSplit): void {
  let start = -1;
  let blank = -1;
  let open: Open = null;
  let pos = from;
  while (pos < text.length) {
    const newline = text.indexOf("\n", pos);
    const end = newline === -1 ? text.length : newline;
    const line = text.slice(pos, end).trim();
    if (open) {
      if (open.close(line)) open = null;
    } else if (line === "") {
      if (start !== -1 && blank === -1) blank = pos;
    } else {
      if (start === -1) start = pos;
      else if (blank !== -1) {
        if (startsNewBlock(text.slice(pos, Math.min(text.length, pos + 12)))) {
          split.starts.push(start);
          split.ends.push(blank);
          start = pos;
        }
      }
      blank = -1;
      open = opening(line);
    }
    pos = end + 1;
  }
  if (start !== -1) {
    split.starts.push(start);
    split.ends.push(blank === -1 ? text.length : blank);
  }
}

/**
 * Splits `text`. Given the split of an earlier text that `text` continues,
 * only its last block and what follows it are scanned again: blocks before the
 * last were closed by lines already complete and stay as they are.
 */
export function splitBlocks(text: string, previous?: BlockSplit): BlockSplit {
  const split: BlockSplit = { text, starts: [], ends: [] };
  let from = 0;
  if (previous && previous.starts.length > 0 && text.startsWith(previous.text)) {
    split.starts = previous.starts.slice(0, -1);
    split.ends = previous.ends.slice(0, -1);
    from = previous.starts[previous.starts.length - 1];
  }
  scan(text, from, split);
  return split;
}

export function blockTexts(split: BlockSplit): string[] {
  return split.starts.map((start, index) => split.text.slice(start, split.ends[index]));
}

export function splitMarkdownBlocks(text: string): string[] {
  return blockTexts(splitBlocks(text));
}

/**
 * Where a formula still being written starts at the end of a streaming block
 * (display math or a math fence not yet closed, or inline math opened on the
 * last line), or -1. The part from there on is held back until it is complete,
 * so that the reader never sees half a formula as raw TeX or as an error.
 */
export function unfinishedFormulaStart(block: string): number {
  let open: { at: number; close: (line: string) => boolean; math: boolean } | null = null;
  let pos = 0;
  let fenceLine = false;
  for (;;) {
    const newline = block.indexOf("\n", pos);
    const end = newline === -1 ? block.length : newline;
    const line = block.slice(pos, end).trim();
    fenceLine = open !== null;
    if (open) {
      if (open.close(line)) open = null;
    } else {
      const found = opening(line);
      if (found) open = { at: pos, close: found.close, math: MATH_OPEN.test(line) || MATH_FENCE.test(line) };
    }
    if (newline === -1) break;
    pos = end + 1;
  }
  if (open) return open.math ? open.at : -1;
  // The last line may close a fence or display math; only text can hold inline math.
  return fenceLine ? -1 : unclosedInlineMath(block, pos);
}

// Dollar runs of one or two open and close inline math; code spans and
// escaped dollars do not count.
function unclosedInlineMath(block: string, from: number): number {
  let openAt = -1;
  let openRun = 0;
  let code = 0;
  let index = from;
  while (index < block.length) {
    const char = block[index];
    if (char === "\\" && code === 0) {
      index += 2;
      continue;
    }
    const runEnd = runOf(block, index, char);
    const run = runEnd - index;
    if (char === "`") {
      if (openAt === -1) code = code === 0 ? run : code === run ? 0 : code;
    } else if (char === "$" && code === 0) {
      if (openAt === -1) {
        openAt = index;
        openRun = run;
      } else if (run === openRun) {
        openAt = -1;
      }
    }
    index = char === "`" || char === "$" ? runEnd : index + 1;
  }
  return openAt;
}

function runOf(text: string, index: number, char: string): number {
  let end = index;
  while (text[end] === char) end++;
  return end;
}
