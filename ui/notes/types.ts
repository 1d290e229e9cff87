// A saved version as the history shows it. The HTML saved with it stays in
// the table (noteRepository.getVersionContent) until it is put back.
export interface NoteVersion {
  id: string;
  savedAt: string;
  /** "Initial" for the version made at creation, "Snapshot" for later ones. */
  label: string;
}

export interface Note {
  id: string;
  title: string;
  /** The editor's HTML. */
  content: string;
  tags: string[];
  subject: string;
  pinned: boolean;
  createdAt: string;
  updatedAt: string;
  /** Newest first. */
  versions: NoteVersion[];
}

/**
 * A note as the list holds it: everything but its content, of which only the
 * first characters come along for the card's preview. The content and the
 * versions are read when the note is opened.
 */
export interface NoteSummary extends Omit<Note, "content" | "versions"> {
  /** The start of the stored HTML, at most NOTE_EXCERPT_LENGTH characters, never ending inside a tag or an entity. */
  excerpt: string;
}

/** What an opened note's screen needs beyond its summary: its stored content and its versions. */
export type OpenedNote = { content: string; versions: NoteVersion[] } | { error: string };

export interface NewNote {
  title: string;
  content?: string;
  tags?: string[];
  subject?: string;
}

/** The editor's title and content not yet saved. */
export type NoteDraft = Pick<Note, "title" | "content">;

export type NotePatch = Partial<Pick<Note, "title" | "content" | "tags" | "subject" | "pinned">>;

export const INITIAL_VERSION_LABEL = "Initial";
export const SNAPSHOT_VERSION_LABEL = "Snapshot";
