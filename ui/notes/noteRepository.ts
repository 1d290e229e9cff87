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
import { INITIAL_VERSION_LABEL, SNAPSHOT_VERSION_LABEL, type Note, type NotePatch, type NoteVersion } from "./types";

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

// The versions as the list and the history panel show them; the saved
// content stays in the table until a version is put back.
const VERSION_COLUMNS = "id, note_id, saved_at, label";
const VERSION_ROWS: RowReader<NoteVersion> = {
  tag: TAG,
  table: "note_versions",
  passes: (row) => isText(row.id) && isText(row.note_id),
  read: toVersion,
};

const OWNED_VERSION_ROWS: RowReader<{ noteId: string; version: NoteVersion }> = {
  ...VERSION_ROWS,
  read: (row) => ({ noteId: row.note_id as string, version: toVersion(row) }),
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

  // The notes pinned first, then the most recently changed, each with its
  // versions newest first: two reads whatever the number of rows. A row that
  // cannot be read is left out and logged; its neighbours read as usual.
  async findAll(): Promise<Note[]> {
    const notes = readRows(await this.query("SELECT * FROM notes ORDER BY pinned DESC, updated_at DESC"), NOTE_ROWS);
    const byNote = new Map(notes.map((note) => [note.id, note]));
    // By note, newest first within each: the order of the note's index, so nothing is sorted.
    const versionRows = await this.query(`SELECT ${VERSION_COLUMNS} FROM note_versions ORDER BY note_id DESC, saved_at DESC`);
    for (const { noteId, version } of readRows(versionRows, OWNED_VERSION_ROWS)) byNote.get(noteId)?.versions.push(version);
    return notes;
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

  async addVersion(noteId: string, content: string, label: string = SNAPSHOT_VERSION_LABEL): Promise<NoteVersion> {
    return insertVersion(await this.db(), noteId, content, label);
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
