import type { NoteSummary } from "./types";

const PREVIEW_LENGTH = 120;

/**
 * The notes the list shows for a search text: a title containing it in any
 * case, or a tag containing it exactly as typed; pinned notes first, then
 * the most recently changed.
 */
export function visibleNotes(notes: readonly NoteSummary[], search: string): NoteSummary[] {
  const lowered = search.toLowerCase();
  const matches = (note: NoteSummary) =>
    search === "" || note.title.toLowerCase().includes(lowered) || note.tags.some((tag) => tag.includes(search));
  return notes
    .filter(matches)
    .sort((a, b) => Number(b.pinned) - Number(a.pinned) || compareNewestFirst(a.updatedAt, b.updatedAt));
}

function compareNewestFirst(a: string, b: string): number {
  if (a === b) return 0;
  return a < b ? 1 : -1;
}

// Elements whose text stands apart from the text around it.
const BLOCKS = new Set(["P", "H1", "H2", "H3", "H4", "H5", "H6", "LI", "BLOCKQUOTE", "PRE", "BR", "HR", "DIV", "TR", "TD", "TH"]);

// Elements whose content is not text a reader sees.
const HIDDEN = new Set(["SCRIPT", "STYLE", "TEMPLATE"]);

function collectText(node: Node, parts: string[]): void {
  if (node instanceof Element && HIDDEN.has(node.tagName)) return;
  if (node.nodeType === Node.TEXT_NODE) {
    parts.push(node.textContent ?? "");
    return;
  }
  const block = node instanceof Element && BLOCKS.has(node.tagName);
  if (block) parts.push(" ");
  for (const child of node.childNodes) collectText(child, parts);
  if (block) parts.push(" ");
}

// How much of the markup is parsed first for a preview; a note whose first
// part holds too little text is read further, four times as much each time.
const PREVIEW_SOURCE = 4096;
// A cut in the markup can leave a few stray characters (half an entity) at
// the end of the text: a part counts only with this many beyond the preview.
const CUT_MARGIN = 40;

function textOf(html: string): string[] {
  const body = new DOMParser().parseFromString(html, "text/html").body;
  const parts: string[] = [];
  collectText(body, parts);
  return Array.from(parts.join("").replace(/\s+/g, " ").trim());
}

/**
 * The first 120 characters of a note's text, without its markup. The HTML is
 * parsed into an inert document: nothing in it runs or loads. Only the start
 * of a long note is parsed, so a list of many long notes opens at once.
 */
export function notePreview(html: string): string {
  if (html === "") return "";
  for (let end = PREVIEW_SOURCE; ; end *= 4) {
    const whole = end >= html.length;
    const text = textOf(whole ? html : html.slice(0, end));
    if (whole || text.length >= PREVIEW_LENGTH + CUT_MARGIN) return text.slice(0, PREVIEW_LENGTH).join("");
  }
}
