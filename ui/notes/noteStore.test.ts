import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data/database";
import { openPageDatabase } from "../data/testing/databases";
import { NOTE_EXCERPT_LENGTH, noteRepository } from "./noteRepository";
import { noteStore } from "./noteStore";
import { emptyNotes } from "./testing/noteDatabase";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(() => emptyNotes(db, { loaded: false }));
afterEach(() => vi.restoreAllMocks());

const versionRows = (noteId: string) =>
  db.select<{ content: string; label: string }>("SELECT content, label FROM note_versions WHERE note_id = $1", [noteId]);
const pause = () => new Promise((r) => setTimeout(r, 3));
const store = () => noteStore.getState();
const inMemory = (id: string) => store().notes.find((n) => n.id === id);
const openedContent = (id: string) => {
  const opened = store().opened[id];
  return opened && "content" in opened ? opened.content : undefined;
};
const openedVersions = (id: string) => {
  const opened = store().opened[id];
  return opened && "versions" in opened ? opened.versions.map((v) => v.label) : undefined;
};

describe("creating notes", () => {
  it.each<[string, string | undefined, string[]]>([
    ["no body stores no version", undefined, []],
    ["an empty body stores no version", "", []],
    ["a body stores exactly one Initial version", "<p>二次函数</p>", ["Initial"]],
  ])("%s", async (_, content, labels) => {
    const note = await store().create({ title: "函数", content });
    expect(note!.versions.map((v) => v.label)).toEqual(labels);
    expect((await versionRows(note!.id)).map((v) => v.label)).toEqual(labels);
    expect(await noteRepository.findById(note!.id)).toEqual(note);
  });

  it("stores the note and its first version together or not at all", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await db.execute("CREATE TRIGGER refuse_versions BEFORE INSERT ON note_versions BEGIN SELECT RAISE(ABORT, 'refused'); END");
    try {
      expect(await store().create({ title: "函数", content: "<p>x</p>" })).toBeUndefined();
    } finally {
      await db.execute("DROP TRIGGER refuse_versions");
    }
    expect(await db.select("SELECT id FROM notes")).toEqual([]);
    expect(store().notes).toEqual([]);
    expect(warn).toHaveBeenCalledWith("[noteStore] Create failed:", expect.any(Error));
  });

  it("refuses a blank title in the store while the repository takes any title", async () => {
    expect(await store().create({ title: "   " })).toBeUndefined();
    expect(await store().create({ title: 7 as unknown as string })).toBeUndefined();
    expect(await db.select("SELECT id FROM notes")).toEqual([]);
    const raw = await noteRepository.create("   ");
    expect(raw.title).toBe("   ");
  });

  it("stores tags as JSON text and subject and pinned as given", async () => {
    const note = await store().create({ title: "t", tags: ["代数", "期中"], subject: "数学" });
    const [row] = await db.select("SELECT tags, subject, pinned, created_at, updated_at FROM notes WHERE id = $1", [note!.id]);
    expect(row).toEqual({ tags: '["代数","期中"]', subject: "数学", pinned: 0, created_at: note!.createdAt, updated_at: note!.createdAt });
    expect(note!.createdAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  });
});

describe("reading notes", () => {
  it("lists pinned notes first, then the most recently changed, with versions newest first", async () => {
    const a = (await store().create({ title: "a", content: "<p>1</p>" }))!;
    await pause();
    const b = (await store().create({ title: "b" }))!;
    await pause();
    await store().saveVersion(a.id);
    await store().loadFromDB();
    expect(store().notes.map((n) => n.title)).toEqual(["b", "a"]);
    expect((await noteRepository.findById(a.id))!.versions.map((v) => v.label)).toEqual(["Snapshot", "Initial"]);
    await store().openNote(a.id);
    expect(openedVersions(a.id)).toEqual(["Snapshot", "Initial"]);
    store().closeNote(a.id);

    await pause();
    await store().togglePin(a.id);
    expect(inMemory(a.id)!.pinned).toBe(true);
    await store().loadFromDB();
    expect(store().notes.map((n) => n.title)).toEqual(["a", "b"]);
    await pause();
    await store().update(b.id, { title: "b2" });
    await store().loadFromDB();
    expect(store().notes.map((n) => n.title)).toEqual(["a", "b2"]);
  });

  it("reads missing values as their defaults and only 1 as pinned", async () => {
    await db.execute(
      "INSERT INTO notes (id, title, content, tags, subject, pinned, created_at, updated_at) VALUES " +
        "('x', 't', NULL, '', NULL, 2, 'c', 'u')",
    );
    await store().loadFromDB();
    expect(store().notes).toEqual([{ id: "x", title: "t", excerpt: "", tags: [], subject: "", pinned: false, createdAt: "c", updatedAt: "u" }]);
    await store().openNote("x");
    expect(store().opened.x).toEqual({ content: "", versions: [] });
    store().closeNote("x");
  });

  // Rows an import or a sync may bring, each beside two good notes.
  it.each([
    ["tags that are not JSON", "'[oops'", ["ok", "bad", "ok 2"], 1],
    ["tags that are JSON but not a list", "'{\"a\":1}'", ["ok", "bad", "ok 2"], 1],
    ["tags that hold other values than texts", "'[\"数学\", 3, null]'", ["ok", "bad", "ok 2"], 0],
  ])("a note with %s reads beside its neighbours, without those tags, and is logged", async (_, tags, titles, warnings) => {
    await store().create({ title: "ok" });
    await db.execute(`INSERT INTO notes (id, title, tags, created_at, updated_at) VALUES ('bad', 'bad', ${tags}, 'c', 'u')`);
    await store().create({ title: "ok 2" });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await store().loadFromDB();
    expect(store()).toMatchObject({ loaded: true, loadError: null });
    expect(store().notes.map((n) => n.title).sort()).toEqual([...titles].sort());
    expect(inMemory("bad")!.tags).toEqual(warnings ? [] : ["数学"]);
    expect(warn.mock.calls.filter(([line]) => String(line).startsWith("[noteRepository]"))).toHaveLength(warnings);
    expect(await noteRepository.findById("bad")).toMatchObject({ title: "bad" });
  });

  it("leaves out and logs a row without a text id, and reads the rest", async () => {
    await store().create({ title: "ok" });
    await db.execute("INSERT INTO notes (id, title, created_at, updated_at) VALUES (NULL, 'no id', 'c', 'u')");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await store().loadFromDB();
    expect(store().notes.map((n) => n.title)).toEqual(["ok"]);
    expect(warn).toHaveBeenCalledWith("[noteRepository] skipped an unreadable row of notes (id null):", expect.any(String));
  });

  it("says the notes could not be read when the table cannot be, and keeps the list it had", async () => {
    await store().create({ title: "ok" });
    await store().loadFromDB();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await db.execute("ALTER TABLE notes RENAME TO notes_away");
    try {
      await store().loadFromDB();
    } finally {
      await db.execute("ALTER TABLE notes_away RENAME TO notes");
    }
    expect(store()).toMatchObject({ loaded: true, loadError: expect.stringContaining("no such table: notes") });
    expect(store().notes.map((n) => n.title)).toEqual(["ok"]);
    expect(warn).toHaveBeenCalledWith("[noteStore] Load failed:", expect.any(Error));
    await store().loadFromDB();
    expect(store().loadError).toBeNull();
  });

  it("a load asked for before an edit never puts older rows over it", async () => {
    const note = (await store().create({ title: "t" }))!;
    const load = store().loadFromDB();
    const edit = store().update(note.id, { content: "<p>新</p>" });
    await Promise.all([load, edit]);
    expect(inMemory(note.id)!.excerpt).toBe("<p>新</p>");
  });
});

describe("changing notes", () => {
  it("updates only the listed columns in their order, then updated_at, and sends nothing for an empty patch", async () => {
    const note = (await store().create({ title: "t" }))!;
    const execute = vi.spyOn(noteRepository, "execute");
    const hostile = { content: "<p>c</p>", title: "新", "title = 'x', id": "y", id: "other" };
    await store().update(note.id, hostile as never);
    expect(execute.mock.calls[0]).toEqual([
      "UPDATE notes SET title = $1, content = $2, updated_at = $3 WHERE id = $4",
      ["新", "<p>c</p>", expect.stringMatching(/Z$/), note.id],
    ]);
    await store().update(note.id, { tags: ["a"], pinned: true, subject: "数学" });
    expect(execute.mock.calls[1]).toEqual([
      "UPDATE notes SET tags = $1, subject = $2, pinned = $3, updated_at = $4 WHERE id = $5",
      ['["a"]', "数学", 1, expect.any(String), note.id],
    ]);
    await store().update(note.id, {});
    expect(execute).toHaveBeenCalledTimes(2);
    const updated = inMemory(note.id)!;
    expect(updated).toMatchObject({ title: "新", excerpt: "<p>c</p>", tags: ["a"], pinned: true, subject: "数学" });
    expect(updated).not.toHaveProperty("id", "other");
    expect((await noteRepository.findAll()).find((n) => n.id === note.id)).toEqual(updated);
  });

  it("a version holds the content of the edit asked for just before it", async () => {
    const note = (await store().create({ title: "t", content: "<p>A</p>" }))!;
    await store().openNote(note.id);
    void store().update(note.id, { content: "<p>AB</p>" });
    await store().saveVersion(note.id);
    const opened = store().opened[note.id];
    const [latest] = "versions" in opened ? opened.versions : [];
    expect(latest.label).toBe("Snapshot");
    expect(await noteRepository.getVersionContent(note.id, latest.id)).toBe("<p>AB</p>");
  });

  it("saving a version of a note no longer in memory does nothing", async () => {
    const note = (await store().create({ title: "t" }))!;
    noteStore.setState({ notes: [] });
    expect(await store().saveVersion(note.id)).toBe(false);
    expect(await versionRows(note.id)).toEqual([]);
  });

  it("deleting a note deletes its versions", async () => {
    const note = (await store().create({ title: "t", content: "<p>x</p>" }))!;
    await store().saveVersion(note.id);
    expect(await store().remove(note.id)).toBe(true);
    expect(store().notes).toEqual([]);
    expect(await versionRows(note.id)).toEqual([]);
  });

  it("reports a failed write and leaves memory as it was", async () => {
    const note = (await store().create({ title: "t" }))!;
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(noteRepository, "togglePin").mockRejectedValueOnce(new Error("locked"));
    expect(await store().togglePin(note.id)).toBe(false);
    expect(inMemory(note.id)!.pinned).toBe(false);
    expect(warn).toHaveBeenCalledWith("[noteStore] TogglePin failed:", expect.any(Error));
  });
});

describe("restoring versions", () => {
  // The note is open, as on its screen.
  async function noteWithTwoVersions() {
    const note = (await store().create({ title: "t", content: "<p>旧</p>" }))!;
    await store().openNote(note.id);
    onTestFinished(() => store().closeNote(note.id));
    await store().update(note.id, { content: "<p>新</p>" });
    expect(openedContent(note.id)).toBe("<p>新</p>");
    return { note, initial: note.versions[0] };
  }

  it("puts the version's content back in the table and in memory", async () => {
    const { note, initial } = await noteWithTwoVersions();
    expect(await store().restoreVersion(note.id, initial.id)).toBe(true);
    expect(openedContent(note.id)).toBe("<p>旧</p>");
    expect(inMemory(note.id)!.excerpt).toBe("<p>旧</p>");
    expect((await noteRepository.findById(note.id))!.content).toBe("<p>旧</p>");
  });

  it("does nothing with a version of another note", async () => {
    const { note } = await noteWithTwoVersions();
    const other = (await store().create({ title: "o", content: "<p>别的</p>" }))!;
    expect(await store().restoreVersion(note.id, other.versions[0].id)).toBe(false);
    expect(openedContent(note.id)).toBe("<p>新</p>");
    expect((await noteRepository.findById(note.id))!.content).toBe("<p>新</p>");
  });

  it("keeps the restored content in memory when the note cannot be read again", async () => {
    const { note, initial } = await noteWithTwoVersions();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(noteRepository, "findById").mockRejectedValueOnce(new SyntaxError("bad tags"));
    expect(await store().restoreVersion(note.id, initial.id)).toBe(true);
    expect(openedContent(note.id)).toBe("<p>旧</p>");
    expect(inMemory(note.id)!.excerpt).toBe("<p>旧</p>");
    expect(warn).toHaveBeenCalledWith("[noteStore] RestoreVersion failed:", expect.any(SyntaxError));
  });
});

describe("the content, read when a note is opened", () => {
  // A note longer than its excerpt, with a word only its end holds.
  const LONG = `<p>${"开头".repeat(150)}&amp;${"中间".repeat(300)}结尾的词</p>`;

  it("loads the list without the content, and opening holds it until the note is closed", async () => {
    const note = (await store().create({ title: "长笔记", content: LONG }))!;
    await store().loadFromDB();
    expect(JSON.stringify(store())).not.toContain("结尾的词");
    const { excerpt } = inMemory(note.id)!;
    expect(Array.from(excerpt).length).toBeLessThanOrEqual(NOTE_EXCERPT_LENGTH);
    expect(LONG.startsWith(excerpt)).toBe(true);

    await store().openNote(note.id);
    expect(openedContent(note.id)).toBe(LONG);
    expect(openedVersions(note.id)).toEqual(["Initial"]);
    store().closeNote(note.id);
    expect(store().opened).toEqual({});
  });

  it("keeps the content while another screen still holds the note", async () => {
    const note = (await store().create({ title: "t", content: "<p>x</p>" }))!;
    await store().openNote(note.id);
    await store().openNote(note.id);
    store().closeNote(note.id);
    expect(openedContent(note.id)).toBe("<p>x</p>");
    store().closeNote(note.id);
    expect(openedContent(note.id)).toBeUndefined();
  });

  it("an edit stored and the note opened again shows the edit, in the list's excerpt too", async () => {
    const note = (await store().create({ title: "t", content: "<p>旧</p>" }))!;
    await store().openNote(note.id);
    expect(await store().update(note.id, { content: "<p>新的内容</p>" })).toBe(true);
    expect(openedContent(note.id)).toBe("<p>新的内容</p>");
    store().closeNote(note.id);
    await store().loadFromDB();
    expect(inMemory(note.id)!.excerpt).toBe("<p>新的内容</p>");
    await store().openNote(note.id);
    expect(openedContent(note.id)).toBe("<p>新的内容</p>");
    store().closeNote(note.id);
  });

  it("a note deleted meanwhile leaves the list when it is opened", async () => {
    const note = (await store().create({ title: "t" }))!;
    await db.execute("DELETE FROM notes WHERE id = $1", [note.id]);
    await store().openNote(note.id);
    expect(inMemory(note.id)).toBeUndefined();
    expect(store().opened[note.id]).toBeUndefined();
    store().closeNote(note.id);
  });

  it("says why the content could not be read", async () => {
    const note = (await store().create({ title: "t" }))!;
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(noteRepository, "findById").mockRejectedValueOnce(new Error("disk I/O error"));
    await store().openNote(note.id);
    expect(store().opened[note.id]).toEqual({ error: expect.stringContaining("disk I/O error") });
    expect(warn).toHaveBeenCalledWith("[noteStore] Open failed:", expect.any(Error));
    store().closeNote(note.id);
  });

  // The excerpt the list reads from the table is the one memory makes of an edit.
  it.each<[string, string]>([
    ["a short note", "<p>短</p>"],
    ["a cut inside an entity", `<p>${"字".repeat(NOTE_EXCERPT_LENGTH - 5)}&amp;后面</p>`],
    ["a cut inside a tag", `<p>${"字".repeat(NOTE_EXCERPT_LENGTH - 6)}</p><h2 class="x">后面</h2>`],
    ["characters beyond the basic plane", `<p>${"𝑥".repeat(NOTE_EXCERPT_LENGTH + 10)}</p>`],
  ])("the excerpt of %s reads the same from the table as from an edit", async (_, content) => {
    const note = (await store().create({ title: "t" }))!;
    await store().update(note.id, { content });
    const edited = inMemory(note.id)!.excerpt;
    await store().loadFromDB();
    expect(inMemory(note.id)!.excerpt).toBe(edited);
    expect(content.startsWith(edited)).toBe(true);
    expect(edited).not.toMatch(/[<&][^>;]*$/);
  });
});
