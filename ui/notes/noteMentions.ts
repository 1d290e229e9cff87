// Which stored notes may mention a search text, decided in SQL before any
// content reaches the page. A note is found when its title, subject, a tag or
// the text of its content contains the search text in any case (noteSearch.ts
// decides that on the note itself); the stored HTML can split a word with
// markup ("二次<strong>函数</strong>") or hold a character as an entity, so
// the text itself is never looked for. Instead every character of it that
// must stand in the stored text as it is (or as one of a few known forms)
// has to be there: a note without one of them cannot be a match.

import type { SqlValue } from "../data/database";

// Characters looked for, at most; more narrow the candidates little.
const MOST_CHECKED = 8;

// Characters of the text that need not stand in the stored row as they are:
// white space (collapsed, or an &nbsp;), markup's own characters (escaped in
// the content), control characters (escaped in the tags' JSON) and
// combining marks (which lower-casing a letter can produce).
const UNCHECKED = /[\s<>&\p{Cc}\p{M}]/u;

// The stored characters that read as an ASCII letter once lower-cased: the
// letter in both cases, and the two signs that lower-case to i and k.
function formsOf(char: string): string[] | null {
  if (UNCHECKED.test(char)) return null;
  const lower = char.toLowerCase();
  if (/^[a-z]$/.test(lower)) {
    const forms = [lower, lower.toUpperCase()];
    if (lower === "i") forms.push("\u0130");
    if (lower === "k") forms.push("\u212A");
    return forms;
  }
  // Another letter with cases may stand in a form its lower case does not tell.
  return lower === char.toUpperCase() ? [char] : null;
}

/**
 * The condition on the text `columns` that every note mentioning `search`
 * meets, with its values bound from `$firstParam` on; an empty condition when
 * nothing in the search text narrows the notes.
 */
export function mayMention(search: string, columns: readonly string[], firstParam: number): { sql: string; values: SqlValue[] } {
  const values: SqlValue[] = [];
  const clauses: string[] = [];
  const checked = new Set<string>();
  for (const char of search) {
    const forms = formsOf(char);
    const key = char.toLowerCase();
    if (!forms || checked.has(key) || checked.size === MOST_CHECKED) continue;
    checked.add(key);
    const tests = forms.flatMap((form) => {
      values.push(form);
      const param = `$${firstParam + values.length - 1}`;
      return columns.map((column) => `instr(${column}, ${param}) > 0`);
    });
    clauses.push(`(${tests.join(" OR ")})`);
  }
  return { sql: clauses.join(" AND "), values };
}
