// Splits a table file into its statements, each without its semicolon: a
// semicolon outside a single-quoted literal ends one ('' inside a literal is a
// quote, not its end). Statements are trimmed, empty ones dropped; text after
// the last semicolon is a last statement. Line breaks mean nothing of their own.
const SPACE = /^[ \t\n\r]+|[ \t\n\r]+$/g;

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
