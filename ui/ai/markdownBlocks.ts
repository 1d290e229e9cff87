// Cuts a Markdown text into its top-level blocks at blank lines that lie
// outside fenced code and display math. Replies are shown block by block, so
// that a streaming reply parses only its last, growing block again when a
// piece arrives.

const FENCE_OPEN = /^(`{3,}|~{3,})/;

function closesFence(line: string, fence: string): boolean {
  return line.startsWith(fence) && new RegExp(`^\\${fence[0]}+$`).test(line);
}

function opensMath(line: string): boolean {
  return line.startsWith("$$") && !(line.length >= 4 && line.endsWith("$$"));
}

export function splitMarkdownBlocks(text: string): string[] {
  const blocks: string[] = [];
  let start = 0;
  let fence: string | null = null;
  let math = false;
  let pos = 0;
  while (pos < text.length) {
    const newline = text.indexOf("\n", pos);
    const end = newline === -1 ? text.length : newline;
    const line = text.slice(pos, end).trim();
    if (fence !== null) {
      if (closesFence(line, fence)) fence = null;
    } else if (math) {
      if (line.endsWith("$$")) math = false;
    } else if (line === "") {
      if (pos > start) blocks.push(text.slice(start, pos));
      start = end + 1;
    } else {
      const open = FENCE_OPEN.exec(line);
      if (open) fence = open[1];
      else if (opensMath(line)) math = true;
    }
    pos = end + 1;
  }
  if (start < text.length) blocks.push(text.slice(start));
  return blocks;
}
