import { ArrowLeft, Clock, Eye, PenLine, Pin, PinOff, Save, Trash2 } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useNavigate, useParams } from "react-router";
import { useStore } from "zustand";
import { Button, Dialog, LoadFailedNotice, PageTransition, useToast } from "../kit";
import { settingsStore } from "../settings";
import { noteStore } from "./noteStore";
import { RichTextEditor } from "./RichTextEditor";
import { useNote } from "./useNote";
import { useNotes } from "./useNotes";
import type { NoteDraft, NoteSummary, OpenedNote } from "./types";
import { VersionPanel } from "./VersionPanel";

/** The note screen; keyed by the note's id so that one note's page state never reaches another. */
export function NoteEditorPage() {
  const { id = "" } = useParams();
  return <NoteEditor key={id} id={id} />;
}

// The stored title and content, once the note's content has been read.
function storedDraft(note: NoteSummary | undefined, opened: OpenedNote | undefined): NoteDraft | null {
  return note && opened && "content" in opened ? { title: note.title, content: opened.content } : null;
}

// A kept draft of the note wins over the stored note: it holds the edits not yet saved.
function startingDraft(stored: NoteDraft | null, kept: NoteDraft | undefined): NoteDraft | null {
  return stored && (kept ?? stored);
}

function Centred({ children }: { children: ReactNode }) {
  return <div className="flex h-full items-center justify-center text-sm text-text-tertiary">{children}</div>;
}

function BarButton({ label, onClick, children }: { label: string; onClick: () => void; children: ReactNode }) {
  return (
    <Button variant="ghost" size="sm" title={label} aria-label={label} onClick={onClick}>
      {children}
    </Button>
  );
}

const SAVE_FAILED = "保存失败，请重试";

function NoteEditor({ id }: { id: string }) {
  // The note's own read is asked for before the list's: its content does not wait for every note.
  const { note, opened, update: updateContent, saveVersion, restoreVersion } = useNote(id);
  const { loaded, loadError, update: updateNote, remove, togglePin, drafts, keepDraft, dropDraft } = useNotes();
  const stored = useMemo(() => storedDraft(note, opened), [note, opened]);
  const navigate = useNavigate();
  const { toast } = useToast();
  // With 自动保存 on, every edit is written as it is made; a failing write says
  // so once, not at every key, until a write goes through again.
  const writeFailing = useRef(false);
  const reportWrite = useCallback(
    (written: Promise<boolean>) => {
      void written.then((ok) => {
        if (!ok && !writeFailing.current) toast("error", SAVE_FAILED);
        writeFailing.current = !ok;
      });
    },
    [toast],
  );
  // The page's own copies, filled once from the note (or its kept draft) when it is first there.
  const [draft, setDraft] = useState<NoteDraft | null>(() => startingDraft(stored, drafts[id]));
  const [previewing, setPreviewing] = useState(false);
  const [showVersions, setShowVersions] = useState(false);
  const [askingToLeave, setAskingToLeave] = useState(false);
  // With 自动保存 off, edits stay on this page until "保存".
  const autoSave = useStore(settingsStore, (state) => state.autoSave);

  // A note whose content arrives after the page fills the copies in the same render.
  if (stored && !draft) setDraft(startingDraft(stored, drafts[id]));

  // A draft kept from before 自动保存 was switched on still counts as unsaved:
  // each edit then stores only the field it changed.
  const unsaved =
    (!autoSave || id in drafts) && !!stored && !!draft && (draft.title !== stored.title || draft.content !== stored.content);

  // The edits not yet saved are kept in the store as they are made, so that
  // leaving the screen by any way (the sidebar, a shortcut, another note) or
  // quitting the program loses none of them.
  useEffect(() => {
    if (unsaved) keepDraft(id, draft!);
    else if (stored && draft) dropDraft(id);
  }, [unsaved, stored, draft, id, keepDraft, dropDraft]);

  const changeContent = useCallback(
    (content: string) => {
      setDraft((current) => (current ? { ...current, content } : current));
      if (autoSave) reportWrite(updateContent(content));
    },
    [updateContent, reportWrite, autoSave],
  );

  if (!note || !draft || !opened || !("content" in opened)) {
    if (opened && "error" in opened) return <Centred><LoadFailedNotice what="笔记" reason={opened.error} /></Centred>;
    if (!loaded || (note && !opened)) return <Centred>加载中...</Centred>;
    return <Centred>{loadError === null ? "笔记未找到" : <LoadFailedNotice what="笔记" reason={loadError} />}</Centred>;
  }

  function changeTitle(title: string) {
    setDraft((current) => (current ? { ...current, title } : current));
    if (autoSave) reportWrite(updateNote(id, { title }));
  }

  // The version holds the text shown in the editor, which is stored with the
  // title first.
  async function save(): Promise<boolean> {
    const saved = (await updateNote(id, { title: draft!.title, content: draft!.content })) && (await saveVersion());
    if (saved) toast("success", "已保存");
    else toast("error", SAVE_FAILED);
    return saved;
  }

  function goBack() {
    if (unsaved) setAskingToLeave(true);
    else navigate("/notes");
  }

  async function saveAndLeave() {
    setAskingToLeave(false);
    if (await save()) navigate("/notes");
  }

  function discardAndLeave() {
    setAskingToLeave(false);
    dropDraft(id);
    navigate("/notes");
  }

  async function restore(versionId: string) {
    if (!(await restoreVersion(versionId))) {
      toast("error", "恢复版本失败");
      return;
    }
    const restored = noteStore.getState().opened[id];
    if (restored && "content" in restored) setDraft((current) => (current ? { ...current, content: restored.content } : current));
  }

  async function deleteNote() {
    if (await remove(id)) navigate("/notes");
    else toast("error", "删除失败，请重试");
  }

  return (
    <PageTransition>
      <div className="flex h-full flex-col">
        <div className="flex shrink-0 items-center gap-1 border-b border-border px-3 py-2">
          <BarButton label="返回" onClick={goBack}>
            <ArrowLeft size={16} />
          </BarButton>
          <input
            aria-label="笔记标题"
            placeholder="笔记标题..."
            value={draft.title}
            onChange={(e) => changeTitle(e.target.value)}
            className="min-w-0 flex-1 bg-transparent px-2 text-base font-semibold text-text-primary outline-none placeholder:text-text-tertiary"
          />
          <BarButton label={note.pinned ? "取消置顶" : "置顶"} onClick={() => void togglePin(id)}>
            {note.pinned ? <Pin size={16} className="text-brand-500" /> : <PinOff size={16} />}
          </BarButton>
          <BarButton label={previewing ? "编辑" : "预览"} onClick={() => setPreviewing((on) => !on)}>
            {previewing ? <PenLine size={16} /> : <Eye size={16} />}
          </BarButton>
          <BarButton label="版本历史" onClick={() => setShowVersions((on) => !on)}>
            <Clock size={16} />
          </BarButton>
          {unsaved && <span className="shrink-0 px-1 text-xs text-text-tertiary">未保存</span>}
          <BarButton label="保存" onClick={() => void save()}>
            <Save size={16} />
          </BarButton>
          <BarButton label="删除" onClick={() => void deleteNote()}>
            <Trash2 size={16} className="text-error" />
          </BarButton>
        </div>
        {showVersions && <VersionPanel versions={opened.versions} onRestore={(v) => void restore(v)} />}
        <div className="min-h-0 flex-1">
          <RichTextEditor content={draft.content} onContentChange={changeContent} editable={!previewing} />
        </div>
      </div>
      <Dialog open={askingToLeave} onClose={() => setAskingToLeave(false)} title="有未保存的修改" size="sm">
        <p className="text-sm text-text-secondary">离开前要保存对这篇笔记的修改吗？</p>
        <div className="mt-6 flex justify-end gap-2">
          <Button variant="outlined" onClick={() => setAskingToLeave(false)}>
            取消
          </Button>
          <Button variant="outlined" onClick={discardAndLeave}>
            不保存
          </Button>
          <Button onClick={() => void saveAndLeave()}>保存</Button>
        </div>
      </Dialog>
    </PageTransition>
  );
}
