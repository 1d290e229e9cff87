import { BaseRepository } from "../data/baseRepository";
import {
  buildPartialUpdate,
  flagIsSet,
  newId,
  nowIso,
  parsedJson,
  readRows,
  textOrEmpty,
  type RowReader,
  type UpdateField,
} from "../data/conventions";
import type { Row, SqlExecutor } from "../data/database";
import { mayMention } from "./noteMentions";
import {
  INITIAL_VERSION_LABEL,
  SNAPSHOT_VERSION_LABEL,
  type Note,
  type NotePatch,
  type NoteSummary,
  type NoteVersion,
} from "./types";

// The columns an update may set, in the order it sets them; updated_at follows.
export const NOTE_UPDATE_FIELDS: readonly UpdateField<Note>[] = [
  ["title", "title"],
  ["content", "content"],
  ["tags", "tags"],
  ["subject", "subject"],
  ["pinned", "pinned"],
];

const TAG = "[noteRepository]";

// A note whose tags text is not a JSON list (an import or a sync may bring
// one) keeps its content in sight: it reads without tags, and says so. The
// tags column is written again only when the tags are changed.
function tagList(row: Row): string[] {
  const value = row.tags;
  if (value === null || value === undefined || value === "") return [];
  const parsed = parsedJson(value);
  if (!Array.isArray(parsed)) {
    console.warn(`${TAG} the tags of note ${JSON.stringify(row.id)} are not a JSON list; the note reads without tags:`, value);
    return [];
  }
  return parsed.filter((tag): tag is string => typeof tag === "string");
}

const isText = (value: unknown): value is string => typeof value === "string";

function toNote(row: Row): Note {
  return {
    id: row.id as string,
    title: textOrEmpty(row.title),
    content: textOrEmpty(row.content),
    tags: tagList(row),
    subject: textOrEmpty(row.subject),
    pinned: flagIsSet(row.pinned),
    createdAt: textOrEmpty(row.created_at),
    updatedAt: textOrEmpty(row.updated_at),
    versions: [],
  };
}

// A note without a text id cannot be opened, edited or deleted: it is left out.
const NOTE_ROWS: RowReader<Note> = { tag: TAG, table: "notes", passes: (row) => isText(row.id), read: toNote };

/** How much of a note's HTML the list holds for the card's preview. */
export const NOTE_EXCERPT_LENGTH = 200;

// A cut through the markup may end inside a tag or an entity, whose start
// would then read as text: the cut goes back before it.
const UNFINISHED_END = /(<[^>]*|&[^;\s<>]*)$/;

const finished = (cut: string) => cut.replace(UNFINISHED_END, "");

/** The first `NOTE_EXCERPT_LENGTH` characters of the HTML, counted as SQLite's substr counts them. */
export function excerptOf(html: string): string {
  if (html.length <= NOTE_EXCERPT_LENGTH) return html;
  const head = Array.from(html.slice(0, 2 * NOTE_EXCERPT_LENGTH));
  if (head.length <= NOTE_EXCERPT_LENGTH && html.length <= 2 * NOTE_EXCERPT_LENGTH) return html;
  return finished(head.slice(0, NOTE_EXCERPT_LENGTH).join(""));
}

// The list's columns: the content only as far as the preview needs it.
const SUMMARY_COLUMNS =
  `id, title, tags, subject, pinned, created_at, updated_at, ` +
  `substr(content, 1, ${NOTE_EXCERPT_LENGTH}) AS excerpt, length(content) > ${NOTE_EXCERPT_LENGTH} AS cut`;

function toSummary(row: Row): NoteSummary {
  const excerpt = textOrEmpty(row.excerpt);
  return {
    id: row.id as string,
    title: textOrEmpty(row.title),
    tags: tagList(row),
    subject: textOrEmpty(row.subject),
    pinned: flagIsSet(row.pinned),
    createdAt: textOrEmpty(row.created_at),
    updatedAt: textOrEmpty(row.updated_at),
    excerpt: row.cut === 1 ? finished(excerpt) : excerpt,
  };
}

// What a search looks at.
const SEARCHED_COLUMNS = ["title", "subject", "tags", "content"];

const SUMMARY_ROWS: RowReader<NoteSummary> = { ...NOTE_ROWS, read: toSummary };

/** The summary the list holds of a whole note. */
export function summaryOf(note: Note): NoteSummary {
  const { id, title, tags, subject, pinned, createdAt, updatedAt } = note;
  return { id, title, tags, subject, pinned, createdAt, updatedAt, excerpt: excerptOf(note.content) };
}

// The versions as the history panel shows them; the saved content stays in
// the table until a version is put back.
const VERSION_COLUMNS = "id, note_id, saved_at, label";
const VERSION_ROWS: RowReader<NoteVersion> = {
  tag: TAG,
  table: "note_versions",
  passes: (row) => isText(row.id) && isText(row.note_id),
  read: toVersion,
};

async function insertVersion(sql: SqlExecutor, noteId: string, content: string, label: string): Promise<NoteVersion> {
  const version: NoteVersion = { id: newId(), savedAt: nowIso(), label };
  await sql.execute("INSERT INTO note_versions (id, note_id, content, saved_at, label) VALUES ($1, $2, $3, $4, $5)", [
    version.id,
    noteId,
    content,
    version.savedAt,
    label,
  ]);
  return version;
}

function toVersion(row: Row): NoteVersion {
  return { id: row.id as string, savedAt: textOrEmpty(row.saved_at), label: textOrEmpty(row.label) };
}

export class NoteRepository extends BaseRepository {
  constructor() {
    super("notes");
  }

  toDomain(row: Row): Note {
    return toNote(row);
  }

  // The notes pinned first, then the most recently changed, without their
  // content and versions (findById reads those when a note is opened): one
  // read whose size does not grow with what the notes hold. A row that
  // cannot be read is left out and logged; its neighbours read as usual.
  async findAll(): Promise<NoteSummary[]> {
    return readRows(await this.query(`SELECT ${SUMMARY_COLUMNS} FROM notes ORDER BY pinned DESC, updated_at DESC`), SUMMARY_ROWS);
  }

  /**
   * Whole notes without their versions, the most recently changed first,
   * `limit` of them from `offset` on. With a search text only the notes that
   * may mention it (noteMentions.ts) are read; the caller tells which do.
   */
  async findMentioning(search: string | undefined, limit: number, offset: number): Promise<Note[]> {
    const filter = search === undefined ? null : mayMention(search, SEARCHED_COLUMNS, 3);
    const where = filter && filter.sql !== "" ? `WHERE ${filter.sql} ` : "";
    const rows = await this.query(
      `SELECT id, title, content, tags, subject, pinned, created_at, updated_at FROM notes ${where}ORDER BY updated_at DESC, id LIMIT $1 OFFSET $2`,
      [limit, offset, ...(filter?.values ?? [])],
    );
    return readRows(rows, NOTE_ROWS);
  }

  /** How many notes the list can show. */
  async count(): Promise<number> {
    const [row] = await this.query("SELECT COUNT(*) AS count FROM notes WHERE typeof(id) = 'text'");
    return typeof row?.count === "number" ? row.count : 0;
  }

  async findById(id: string): Promise<Note | null> {
    const [note] = readRows(await this.query("SELECT * FROM notes WHERE id = $1", [id]), NOTE_ROWS);
    if (!note) return null;
    note.versions = await this.getVersions(id);
    return note;
  }

  // The note and, when it has content, its "Initial" version are stored
  // together or not at all.
  async create(title: string, content = "", tags: string[] = [], subject = ""): Promise<Note> {
    const now = nowIso();
    const note: Note = {
      id: newId(),
      title,
      content,
      tags,
      subject,
      pinned: false,
      createdAt: now,
      updatedAt: now,
      versions: [],
    };
    await this.transaction(async (tx) => {
      await tx.execute(
        "INSERT INTO notes (id, title, content, tags, subject, pinned, created_at, updated_at) " +
          "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
        [note.id, title, content, JSON.stringify(tags), subject, 0, now, now],
      );
      if (content !== "") note.versions = [await insertVersion(tx, note.id, content, INITIAL_VERSION_LABEL)];
    });
    return note;
  }

  async update(id: string, patch: NotePatch, now: string = nowIso()): Promise<void> {
    const statement = buildPartialUpdate("notes", NOTE_UPDATE_FIELDS, id, patch, now);
    if (statement) await this.execute(statement.sql, statement.values);
  }

  async remove(id: string): Promise<void> {
    await this.execute("DELETE FROM notes WHERE id = $1", [id]);
  }

  async togglePin(id: string, now: string = nowIso()): Promise<void> {
    await this.execute(
      "UPDATE notes SET pinned = CASE WHEN pinned = 1 THEN 0 ELSE 1 END, updated_at = $1 WHERE id = $2",
      [now, id],
    );
  }

  async getVersions(noteId: string): Promise<NoteVersion[]> {
    const rows = await this.query(
      `SELECT ${VERSION_COLUMNS} FROM note_versions WHERE note_id = $1 ORDER BY saved_at DESC`,
      [noteId],
    );
    return readRows(rows, VERSION_ROWS);
  }

  /** The content saved with a version of this note; null for a version of another note, or none. */
  async getVersionContent(noteId: string, versionId: string): Promise<string | null> {
    const rows = await this.query("SELECT content FROM note_versions WHERE id = $1 AND note_id = $2", [versionId, noteId]);
    return rows.length > 0 ? textOrEmpty(rows[0].content) : null;
  }

  // A version of the content the note holds in the table, copied there
  // without passing through the page; null when the note is not stored.
  async addVersionOfStored(noteId: string, label: string = SNAPSHOT_VERSION_LABEL): Promise<NoteVersion | null> {
    const version: NoteVersion = { id: newId(), savedAt: nowIso(), label };
    const { rowsAffected } = await (await this.db()).execute(
      "INSERT INTO note_versions (id, note_id, content, saved_at, label) SELECT $1, id, content, $2, $3 FROM notes WHERE id = $4",
      [version.id, version.savedAt, label, noteId],
    );
    return rowsAffected > 0 ? version : null;
  }

  // Puts a version of this note back as its content and answers that
  // content; a version of another note (or none) changes nothing and answers
  // null.
  async restoreVersion(noteId: string, versionId: string, now: string = nowIso()): Promise<string | null> {
    const content = await this.getVersionContent(noteId, versionId);
    if (content === null) return null;
    await this.update(noteId, { content }, now);
    return content;
  }
}

export const noteRepository = new NoteRepository();
