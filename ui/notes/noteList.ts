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

/**
 * The first 120 characters of a note's text, without its markup. The HTML is
 * parsed into an inert document: nothing in it runs or loads. The list hands
 * it only the start of each note (its excerpt), so a list of many long notes
 * opens at once.
 */
export function notePreview(html: string): string {
  if (html === "") return "";
  const body = new DOMParser().parseFromString(html, "text/html").body;
  const parts: string[] = [];
  collectText(body, parts);
  return Array.from(parts.join("").replace(/\s+/g, " ").trim()).slice(0, PREVIEW_LENGTH).join("");
}
