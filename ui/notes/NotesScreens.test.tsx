// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { StrictMode, useEffect } from "react";
import { MemoryRouter, Route, Routes, useLocation, useNavigate } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data/database";
import { openPageDatabase } from "../data/testing/databases";
import { ToastProvider } from "../kit";
import { settingsStore } from "../settings";
import { NoteEditorPage } from "./NoteEditorPage";
import { noteRepository } from "./noteRepository";
import { NEW_NOTE_PATH } from "./notePaths";
import { NotesPage } from "./NotesPage";
import { noteStore } from "./noteStore";
import { RichTextEditor } from "./RichTextEditor";
import type { Editor } from "@tiptap/react";
import { emptyNotes, storeSettled } from "./testing/noteDatabase";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(() => emptyNotes(db, { loaded: false }));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

let goTo: (path: string) => void = () => {};

function Address() {
  const location = useLocation();
  const navigate = useNavigate();
  useEffect(() => {
    goTo = navigate;
  });
  return <output data-testid="address">{location.pathname}</output>;
}

function open(path: string) {
  return render(
    <StrictMode>
      <ToastProvider>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path="/notes" element={<NotesPage />} />
            <Route path="/notes/:id" element={<NoteEditorPage />} />
          </Routes>
          <Address />
        </MemoryRouter>
      </ToastProvider>
    </StrictMode>,
  );
}

const address = () => screen.getByTestId("address").textContent;
const editorHtml = () => document.querySelector(".tiptap-editor")!.innerHTML;
const settle = () => act(() => storeSettled());

async function addNote(title: string, fields: { content?: string; tags?: string[]; subject?: string } = {}) {
  return (await noteStore.getState().create({ title, ...fields }))!;
}

describe("the notes list", () => {
  it("opens the new-note dialog when reached with ?new", async () => {
    open(NEW_NOTE_PATH);
    expect(await screen.findByRole("dialog", { name: "新建笔记" })).toBeTruthy();
  });

  it("shows its empty texts for no notes and for a search without match", async () => {
    open("/notes");
    expect(await screen.findByText("暂无笔记，创建第一篇笔记吧！")).toBeTruthy();
    await addNote("函数");
    fireEvent.change(screen.getByPlaceholderText("搜索笔记..."), { target: { value: "几何" } });
    expect(screen.getByText("没有匹配的笔记")).toBeTruthy();
  });

  it("shows a card per note, pinned first, with its tags, subject and text without markup", async () => {
    // The store refuses a blank title; a note without one can still come from an import.
    const plain = await noteRepository.create("", "<p>第一段</p><p>第二段</p>", ["a", "b", "c", "d"], "数学");
    const pinned = await addNote("置顶的");
    await noteStore.getState().togglePin(pinned.id);
    open("/notes");
    await settle();
    const cards = screen.getAllByRole("listitem");
    expect(cards.map((c) => c.getAttribute("data-note-id"))).toEqual([pinned.id, plain.id]);
    expect(cards[1].textContent).toContain("无标题");
    expect(cards[1].textContent).toContain("数学");
    expect(cards[1].textContent).toContain("a, b, c");
    expect(cards[1].textContent).not.toContain("d");
    expect(cards[1].textContent).toContain("第一段 第二段");
    expect(cards[1].textContent).not.toContain("<p>");
    expect(cards[0].querySelector('[aria-label="已置顶"]')).not.toBeNull();
    fireEvent.click(cards[1].firstElementChild!);
    expect(address()).toBe(`/notes/${plain.id}`);
  });

  it("creates a note from the dialog with trimmed fields and opens it; a blank title cannot be created", async () => {
    open("/notes");
    await settle();
    fireEvent.click(screen.getByRole("button", { name: /新建笔记/ }));
    const create = screen.getByRole("button", { name: "创建" });
    expect(create).toHaveProperty("disabled", true);
    fireEvent.change(screen.getByLabelText("标题"), { target: { value: "   " } });
    expect(create).toHaveProperty("disabled", true);
    fireEvent.change(screen.getByLabelText("标题"), { target: { value: "  向量  " } });
    fireEvent.change(screen.getByLabelText("科目（可选）"), { target: { value: " 物理 " } });
    fireEvent.click(screen.getByRole("button", { name: "取消" }));
    fireEvent.click(screen.getByRole("button", { name: /新建笔记/ }));
    expect(screen.getByLabelText("标题")).toHaveProperty("value", "  向量  ");
    fireEvent.click(screen.getByRole("button", { name: "创建" }));
    await waitFor(() => expect(address()).toMatch(/^\/notes\/[0-9a-f-]{36}$/));
    const [listed] = await noteRepository.findAll();
    const stored = (await noteRepository.findById(listed.id))!;
    expect([stored.title, stored.subject, stored.versions]).toEqual(["向量", "物理", []]);
    expect(address()).toBe(`/notes/${stored.id}`);
  });

  it("keeps the dialog open with the typed title and says so when the note cannot be stored", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(noteRepository, "create").mockRejectedValueOnce(new Error("disk full"));
    open("/notes");
    await settle();
    fireEvent.click(screen.getByRole("button", { name: /新建笔记/ }));
    fireEvent.change(screen.getByLabelText("标题"), { target: { value: "向量" } });
    fireEvent.click(screen.getByRole("button", { name: "创建" }));
    expect(await screen.findByText("创建笔记失败，请重试")).toBeTruthy();
    expect(screen.getByLabelText("标题")).toHaveProperty("value", "向量");
    expect(address()).toBe("/notes");
  });
});

describe("thousands of notes", () => {
  const drawn = () => [...document.querySelectorAll<HTMLElement>("[data-note-id]")].map((card) => card.dataset.noteId!);

  it("draws only the cards in and around the scrolled view", async () => {
    const rows = Array.from({ length: 3000 }, (_, i) => {
      const id = `many${String(i).padStart(4, "0")}`;
      return `('${id}', '第 ${i} 篇', '<p>内容 ${i}</p>', '2026-01-01T00:00:00.000Z', '2026-01-01T${String(Math.floor(i / 60) % 24).padStart(2, "0")}:${String(i % 60).padStart(2, "0")}:00.${String(i).padStart(3, "0").slice(-3)}Z')`;
    });
    await db.execute(`INSERT INTO notes (id, title, content, created_at, updated_at) VALUES ${rows.join(", ")}`);
    open("/notes");
    await settle();
    const newestFirst = noteStore.getState().notes.map((note) => note.id);
    expect(newestFirst).toHaveLength(3000);
    // No layout here: the window's 768 px stand for the view, with half a view of margin; a card
    // with a preview is 6.125rem and 0.5rem apart from the next (106 px).
    expect(drawn()).toEqual(newestFirst.slice(0, 11));
    const list = screen.getByRole("list", { name: "笔记列表" });
    expect(list.style.height).toBe(`${3000 * 106 - 8}px`);

    const scroller = list.closest<HTMLElement>(".overflow-y-auto")!;
    Object.defineProperty(scroller, "scrollTop", { configurable: true, value: 106 * 2000 });
    fireEvent.scroll(scroller);
    expect(drawn()).toEqual(newestFirst.slice(1996, 2000 + 11));
    const card = document.querySelector<HTMLElement>(`[data-note-id="${newestFirst[2000]}"]`)!;
    expect(card.style.top).toBe(`${2000 * 106}px`);
    expect(card.textContent).toContain("内容");
  });
});

describe("a note's content", () => {
  const LONG = `<p>${"开头".repeat(150)}</p><p>${"中间".repeat(300)}结尾的词</p>`;
  const editorOf = () => (document.querySelector(".tiptap-editor") as unknown as { editor: Editor }).editor;

  it("is read only when the note opens, and an edit stored there shows when it is opened again", async () => {
    const note = await addNote("长笔记", { content: LONG });
    await act(() => noteStore.getState().loadFromDB());
    open("/notes");
    await settle();
    const card = screen.getByRole("listitem");
    expect(card.textContent).toContain("开头开头");
    expect(card.textContent).not.toContain("结尾的词");
    expect(JSON.stringify(noteStore.getState())).not.toContain("结尾的词");

    fireEvent.click(card.firstElementChild!);
    await waitFor(() => expect(editorHtml()).toBe(LONG));
    act(() => {
      editorOf().commands.insertContentAt(1, "新写的");
    });
    await settle();
    expect((await noteRepository.findById(note.id))!.content).toBe(`<p>新写的${"开头".repeat(150)}</p><p>${"中间".repeat(300)}结尾的词</p>`);

    fireEvent.click(screen.getByRole("button", { name: "返回" }));
    await waitFor(() => expect(address()).toBe("/notes"));
    await settle();
    expect(noteStore.getState().opened).toEqual({});
    expect(screen.getByRole("listitem").textContent).toContain("新写的开头");

    fireEvent.click(screen.getByRole("listitem").firstElementChild!);
    await waitFor(() => expect(editorHtml()).toMatch(/^<p>新写的开头/));
    expect(editorHtml()).toContain("结尾的词");
  });

  it("says why it could not be read", async () => {
    const note = await addNote("t", { content: "<p>x</p>" });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(noteRepository, "findById").mockRejectedValue(new Error("disk I/O error"));
    open(`/notes/${note.id}`);
    expect(await screen.findByText(/disk I\/O error/)).toBeTruthy();
    expect(document.querySelector(".tiptap-editor")).toBeNull();
  });
});

describe("the note page", () => {
  it("says so for an id that is not a note", async () => {
    open("/notes/missing");
    expect(await screen.findByText("笔记未找到")).toBeTruthy();
  });

  it("opens a stored note while the notes load without first saying it is not there", async () => {
    // A load an earlier test left running must not bring the note in before the page is up.
    await settle();
    act(() => noteStore.setState({ notes: [], loaded: false }));
    const stored = await noteRepository.create("丙", "<p>丙的内容</p>");
    // Every text the page puts up and takes down again, however briefly.
    const texts: string[] = [];
    const collect = (records: MutationRecord[]) => {
      for (const record of records) {
        if (record.oldValue !== null) texts.push(record.oldValue);
        for (const node of [...record.addedNodes, ...record.removedNodes]) texts.push(node.textContent ?? "");
      }
    };
    const watcher = new MutationObserver(collect);
    watcher.observe(document.body, { childList: true, subtree: true, characterData: true, characterDataOldValue: true });
    onTestFinished(() => watcher.disconnect());
    open(`/notes/${stored.id}`);
    expect(await screen.findByLabelText("笔记标题")).toHaveProperty("value", "丙");
    collect(watcher.takeRecords());
    expect(texts.some((text) => text.includes("加载中..."))).toBe(true);
    expect(texts.filter((text) => text.includes("笔记未找到"))).toEqual([]);
  });

  it("stores the title as it is typed and keeps each note's page state apart", async () => {
    const a = await addNote("甲", { content: "<p>甲的内容</p>" });
    const b = await addNote("乙", { content: "<p>乙的内容</p>" });
    open(`/notes/${a.id}`);
    await settle();
    fireEvent.change(screen.getByLabelText("笔记标题"), { target: { value: "甲二" } });
    await settle();
    expect((await noteRepository.findById(a.id))!.title).toBe("甲二");
    act(() => goTo(`/notes/${b.id}`));
    await settle();
    expect(screen.getByLabelText("笔记标题")).toHaveProperty("value", "乙");
    expect(editorHtml()).toBe("<p>乙的内容</p>");
  });

  it("with 自动保存 off keeps edits on the page until 保存, and says they are not saved", async () => {
    settingsStore.getState().setAutoSave(false);
    onTestFinished(() => settingsStore.getState().setAutoSave(true));
    const note = await addNote("甲");
    open(`/notes/${note.id}`);
    await settle();
    fireEvent.change(screen.getByLabelText("笔记标题"), { target: { value: "甲二" } });
    await settle();
    expect((await noteRepository.findById(note.id))!.title).toBe("甲");
    expect(screen.getByText("未保存")).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "保存" }));
    expect(await screen.findByText("已保存")).toBeTruthy();
    expect((await noteRepository.findById(note.id))!.title).toBe("甲二");
    expect((await noteRepository.getVersions(note.id)).map((version) => version.label)).toContain("Snapshot");
    expect(screen.queryByText("未保存")).toBeNull();
  });

  it("saves twice into two snapshots, restores an older one into the editor, and deletes the note with its versions", async () => {
    const note = await addNote("t", { content: "<p>旧</p>" });
    await noteStore.getState().update(note.id, { content: "<p>新</p>" });
    open(`/notes/${note.id}`);
    await settle();
    expect(editorHtml()).toBe("<p>新</p>");
    fireEvent.click(screen.getByRole("button", { name: "保存" }));
    expect(await screen.findByText("已保存")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "保存" }));
    await waitFor(async () => expect(await noteRepository.getVersions(note.id)).toHaveLength(3));

    fireEvent.click(screen.getByRole("button", { name: "版本历史" }));
    const rows = screen.getAllByRole("listitem");
    expect(rows.map((r) => r.textContent?.slice(0, 8))).toEqual([
      expect.stringMatching(/^Snapshot/),
      expect.stringMatching(/^Snapshot/),
      expect.stringMatching(/^Initial/),
    ]);
    fireEvent.click(rows[2].querySelector("button")!);
    await waitFor(() => expect(editorHtml()).toBe("<p>旧</p>"));
    expect((await noteRepository.findById(note.id))!.content).toBe("<p>旧</p>");

    fireEvent.click(screen.getByRole("button", { name: "删除" }));
    await waitFor(() => expect(address()).toBe("/notes"));
    expect(await db.select("SELECT id FROM note_versions WHERE note_id = $1", [note.id])).toEqual([]);
    expect(await noteRepository.findById(note.id)).toBeNull();
  });

  it("says so when saving fails", async () => {
    const note = await addNote("t");
    open(`/notes/${note.id}`);
    await settle();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(noteRepository, "addVersionOfStored").mockRejectedValueOnce(new Error("disk full"));
    fireEvent.click(screen.getByRole("button", { name: "保存" }));
    expect(await screen.findByText("保存失败，请重试")).toBeTruthy();
    expect(screen.queryByText("已保存")).toBeNull();
  });

  it("says once that typed changes are not stored, until a write goes through again", async () => {
    const note = await addNote("t");
    open(`/notes/${note.id}`);
    await settle();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await db.execute("CREATE TRIGGER refuse_note BEFORE UPDATE ON notes BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    try {
      const title = screen.getByLabelText("笔记标题");
      fireEvent.change(title, { target: { value: "t1" } });
      fireEvent.change(title, { target: { value: "t12" } });
      await settle();
      expect(await screen.findByText("保存失败，请重试")).toBeTruthy();
      expect(screen.getAllByText("保存失败，请重试")).toHaveLength(1);
    } finally {
      await db.execute("DROP TRIGGER refuse_note");
    }
    fireEvent.change(screen.getByLabelText("笔记标题"), { target: { value: "t123" } });
    await settle();
    expect((await noteRepository.findById(note.id))!.title).toBe("t123");
    expect(screen.getAllByText("保存失败，请重试")).toHaveLength(1);
  });

  it("pins and unpins the note and hides the toolbar while previewing", async () => {
    const note = await addNote("t");
    open(`/notes/${note.id}`);
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "置顶" }));
    await settle();
    expect((await noteRepository.findById(note.id))!.pinned).toBe(true);
    expect(screen.getByRole("button", { name: "取消置顶" })).toBeTruthy();
    expect(screen.getByRole("toolbar")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "预览" }));
    expect(screen.queryByRole("toolbar")).toBeNull();
    expect(document.querySelector(".tiptap-editor")!.getAttribute("contenteditable")).toBe("false");
  });
});

describe("unsaved edits with 自动保存 off", () => {
  beforeEach(() => {
    settingsStore.getState().setAutoSave(false);
    onTestFinished(() => settingsStore.getState().setAutoSave(true));
  });

  const titleField = () => screen.getByLabelText("笔记标题");
  const storedTitle = async (id: string) => (await noteRepository.findById(id))!.title;
  const drafts = () => noteStore.getState().drafts;
  function askToLeave() {
    fireEvent.click(screen.getByRole("button", { name: "返回" }));
    return screen.getByRole("dialog", { name: "有未保存的修改" });
  }

  it("asks before 返回: 取消 stays, 不保存 drops the edits, 保存 stores them and leaves", async () => {
    const note = await addNote("甲");
    open(`/notes/${note.id}`);
    await settle();
    fireEvent.change(titleField(), { target: { value: "甲二" } });

    fireEvent.click(within(askToLeave()).getByRole("button", { name: "取消" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(address()).toBe(`/notes/${note.id}`);
    expect(titleField()).toHaveProperty("value", "甲二");
    expect(screen.getByText("未保存")).toBeTruthy();

    fireEvent.click(within(askToLeave()).getByRole("button", { name: "不保存" }));
    expect(address()).toBe("/notes");
    await settle();
    expect(await storedTitle(note.id)).toBe("甲");
    expect(drafts()).toEqual({});
    act(() => goTo(`/notes/${note.id}`));
    await settle();
    expect(titleField()).toHaveProperty("value", "甲");
    expect(screen.queryByText("未保存")).toBeNull();

    fireEvent.change(titleField(), { target: { value: "甲三" } });
    fireEvent.click(within(askToLeave()).getByRole("button", { name: "保存" }));
    await waitFor(() => expect(address()).toBe("/notes"));
    expect(await storedTitle(note.id)).toBe("甲三");
    expect((await noteRepository.getVersions(note.id)).map((version) => version.label)).toEqual(["Snapshot"]);
    expect(drafts()).toEqual({});
    expect(screen.getByRole("listitem").textContent).not.toContain("未保存");
  });

  it("stays on the note when saving from the question fails", async () => {
    const note = await addNote("甲");
    open(`/notes/${note.id}`);
    await settle();
    fireEvent.change(titleField(), { target: { value: "甲二" } });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(noteRepository, "update").mockRejectedValueOnce(new Error("disk full"));
    fireEvent.click(within(askToLeave()).getByRole("button", { name: "保存" }));
    expect(await screen.findByText("保存失败，请重试")).toBeTruthy();
    expect(address()).toBe(`/notes/${note.id}`);
    expect(titleField()).toHaveProperty("value", "甲二");
    expect(drafts()[note.id]?.title).toBe("甲二");
  });

  it("keeps the draft when the editor is left another way, marks the note in the list, and shows it again", async () => {
    const a = await addNote("甲", { content: "<p>甲的内容</p>" });
    const b = await addNote("乙");
    open(`/notes/${a.id}`);
    await settle();
    fireEvent.change(titleField(), { target: { value: "甲二" } });

    act(() => goTo("/notes"));
    await settle();
    expect(screen.queryByRole("dialog")).toBeNull();
    const card = (id: string) => screen.getAllByRole("listitem").find((item) => item.getAttribute("data-note-id") === id)!;
    const [cardA, cardB] = [card(a.id), card(b.id)];
    expect(within(cardA).getByText("未保存")).toBeTruthy();
    expect(cardB.textContent).not.toContain("未保存");
    expect(await storedTitle(a.id)).toBe("甲");

    act(() => goTo(`/notes/${a.id}`));
    await settle();
    expect(titleField()).toHaveProperty("value", "甲二");
    expect(editorHtml()).toBe("<p>甲的内容</p>");
    expect(screen.getByText("未保存")).toBeTruthy();

    // Straight to another note and back.
    act(() => goTo(`/notes/${b.id}`));
    await settle();
    expect(titleField()).toHaveProperty("value", "乙");
    expect(screen.queryByText("未保存")).toBeNull();
    act(() => goTo(`/notes/${a.id}`));
    await settle();
    expect(titleField()).toHaveProperty("value", "甲二");

    fireEvent.click(screen.getByRole("button", { name: "保存" }));
    expect(await screen.findByText("已保存")).toBeTruthy();
    expect(drafts()).toEqual({});
    expect(await storedTitle(a.id)).toBe("甲二");

    // A note deleted with a draft takes the draft with it.
    fireEvent.change(titleField(), { target: { value: "甲三" } });
    expect(Object.keys(drafts())).toEqual([a.id]);
    fireEvent.click(screen.getByRole("button", { name: "删除" }));
    await waitFor(() => expect(address()).toBe("/notes"));
    expect(drafts()).toEqual({});
  });

  it("holds the open editor's edits where quitting finds them", async () => {
    const note = await addNote("甲");
    open(`/notes/${note.id}`);
    await settle();
    fireEvent.change(titleField(), { target: { value: "甲二" } });
    await act(() => noteStore.getState().saveDrafts());
    expect(await storedTitle(note.id)).toBe("甲二");
    expect(screen.queryByText("未保存")).toBeNull();
    expect(drafts()).toEqual({});
  });
});

describe("RichTextEditor", () => {
  it("takes new content without reporting it back, and offers the toolbar in order", () => {
    const onChange = vi.fn();
    const { rerender } = render(<RichTextEditor content="<p>a</p>" onContentChange={onChange} />);
    expect(document.querySelector(".tiptap-editor.prose.prose-sm")).not.toBeNull();
    rerender(<RichTextEditor content="<h2>b</h2><p>c</p>" onContentChange={onChange} />);
    expect(editorHtml()).toBe("<h2>b</h2><p>c</p>");
    expect(onChange).not.toHaveBeenCalled();
    expect(screen.getAllByRole("button").map((b) => b.getAttribute("title"))).toEqual([
      "加粗 Ctrl+B",
      "斜体 Ctrl+I",
      "删除线",
      "行内代码",
      "标题1",
      "标题2",
      "标题3",
      "无序列表",
      "有序列表",
      "引用",
      "代码块",
      "撤销 Ctrl+Z",
      "重做 Ctrl+Shift+Z",
    ]);
  });

  it("keeps only links the system may open, and opens them outside the window", async () => {
    const html =
      '<p><a href="javascript:alert(1)">坏</a> <a href="file:///etc/passwd">文件</a> <a href="https://example.com/x">好</a></p>';
    render(<RichTextEditor content={html} onContentChange={() => {}} editable={false} />);
    const links = [...document.querySelectorAll(".tiptap-editor a")];
    expect(links.map((a) => a.getAttribute("href"))).toEqual(["https://example.com/x"]);
    fireEvent.click(links[0]);
    await waitFor(async () => expect((await server.desktopEvents()).opened).toContain("https://example.com/x"));
  });
});

describe("notes that cannot be read", () => {
  // The table is out of reach while the screen reads it, as a damaged file makes it.
  async function withNotesUnreadable(work: () => Promise<void>) {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await db.execute("ALTER TABLE notes RENAME TO notes_away");
    try {
      await work();
    } finally {
      await db.execute("ALTER TABLE notes_away RENAME TO notes");
    }
  }

  it.each([
    ["the list", "/notes", "暂无笔记，创建第一篇笔记吧！"],
    ["a note's page", "/notes/some-id", "笔记未找到"],
  ])("%s says the notes could not be read, never that there are none", async (_, path, emptyText) => {
    await withNotesUnreadable(async () => {
      open(path);
      expect(await screen.findByText("笔记数据无法读取")).toBeTruthy();
      expect(screen.getByRole("alert").textContent).toContain("no such table: notes");
      expect(screen.queryByText(emptyText)).toBeNull();
    });
  });
});
