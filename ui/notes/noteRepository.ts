import { BaseRepository } from "../data/baseRepository";
import { buildPartialUpdate, flagIsSet, newId, nowIso, textOrEmpty, type UpdateField } from "../data/conventions";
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

// A tags text that is not JSON fails the read, as a damaged row should be
// noticed rather than shown without its tags.
function tagList(value: unknown): string[] {
  if (typeof value !== "string" || value === "") return [];
  const parsed: unknown = JSON.parse(value);
  return Array.isArray(parsed) ? parsed.filter((tag): tag is string => typeof tag === "string") : [];
}

async function insertVersion(sql: SqlExecutor, noteId: string, content: string, label: string): Promise<NoteVersion> {
  const version: NoteVersion = { id: newId(), content, savedAt: nowIso(), label };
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
  return { id: textOrEmpty(row.id), content: textOrEmpty(row.content), savedAt: textOrEmpty(row.saved_at), label: textOrEmpty(row.label) };
}

export class NoteRepository extends BaseRepository {
  constructor() {
    super("notes");
  }

  toDomain(row: Row): Note {
    return {
      id: textOrEmpty(row.id),
      title: textOrEmpty(row.title),
      content: textOrEmpty(row.content),
      tags: tagList(row.tags),
      subject: textOrEmpty(row.subject),
      pinned: flagIsSet(row.pinned),
      createdAt: textOrEmpty(row.created_at),
      updatedAt: textOrEmpty(row.updated_at),
      versions: [],
    };
  }

  // The notes pinned first, then the most recently changed, each with its
  // versions newest first; all versions come in one read.
  async findAll(): Promise<Note[]> {
    const notes = (await this.query("SELECT * FROM notes ORDER BY pinned DESC, updated_at DESC")).map((row) =>
      this.toDomain(row),
    );
    const byNote = new Map(notes.map((note) => [note.id, note]));
    for (const row of await this.query("SELECT * FROM note_versions ORDER BY saved_at DESC")) {
      byNote.get(textOrEmpty(row.note_id))?.versions.push(toVersion(row));
    }
    return notes;
  }

  async findById(id: string): Promise<Note | null> {
    const rows = await this.query("SELECT * FROM notes WHERE id = $1", [id]);
    if (rows.length === 0) return null;
    const note = this.toDomain(rows[0]);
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
    const rows = await this.query("SELECT * FROM note_versions WHERE note_id = $1 ORDER BY saved_at DESC", [noteId]);
    return rows.map(toVersion);
  }

  async addVersion(noteId: string, content: string, label: string = SNAPSHOT_VERSION_LABEL): Promise<NoteVersion> {
    return insertVersion(await this.db(), noteId, content, label);
  }

  // Puts a version of this note back as its content and answers that
  // version; a version of another note (or none) changes nothing and answers
  // null.
  async restoreVersion(noteId: string, versionId: string, now: string = nowIso()): Promise<NoteVersion | null> {
    const version = (await this.getVersions(noteId)).find((v) => v.id === versionId);
    if (!version) return null;
    await this.update(noteId, { content: version.content }, now);
    return version;
  }
}

export const noteRepository = new NoteRepository();
