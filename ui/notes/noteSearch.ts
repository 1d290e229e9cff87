// The notes that mention a search text, read from the table a batch at a
// time so that no more than one batch of content is held at once, however
// many notes are stored.
import { noteRepository } from "./noteRepository";
import type { Note } from "./types";

const BATCH = 50;

/** A note's text without its markup, its white space collapsed. The HTML is parsed into an inert document. */
export function plainText(html: string): string {
  const text = new DOMParser().parseFromString(html, "text/html").body.textContent ?? "";
  return text.replace(/\s+/g, " ").trim();
}

type NoteFields = Omit<Note, "content" | "versions">;

function mentions(note: NoteFields, text: string, search: string): boolean {
  const wanted = search.toLowerCase();
  return [note.title, note.subject, ...note.tags, text].some((part) => part.toLowerCase().includes(wanted));
}

export interface NoteText {
  note: NoteFields;
  text: string;
}

export interface FoundNotes {
  /** How many notes mention the search text (all notes without one). */
  total: number;
  /** The `wanted` most recently changed of them, with their text. */
  shown: NoteText[];
}

/**
 * The notes whose title, subject, a tag or text contains `search` in any
 * case (every note when it is undefined), the most recently changed first.
 */
export async function findNoteTexts(search: string | undefined, wanted: number): Promise<FoundNotes> {
  // Without a search text every note counts: only the shown ones are read.
  if (search === undefined) {
    const notes = await noteRepository.findMentioning(undefined, wanted, 0);
    const shown = notes.map(({ content, versions: _versions, ...note }) => ({ note, text: plainText(content) }));
    return { total: await noteRepository.count(), shown };
  }
  const shown: NoteText[] = [];
  let total = 0;
  for (let offset = 0; ; offset += BATCH) {
    const batch = await noteRepository.findMentioning(search, BATCH, offset);
    if (batch.length === 0) return { total, shown };
    for (const { content, versions: _versions, ...note } of batch) {
      const text = plainText(content);
      if (!mentions(note, text, search)) continue;
      total += 1;
      if (shown.length < wanted) shown.push({ note, text });
    }
  }
}
