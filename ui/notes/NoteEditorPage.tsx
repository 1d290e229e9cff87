import { ArrowLeft, Clock, Eye, PenLine, Pin, PinOff, Save, Trash2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { useNavigate, useParams } from "react-router";
import { useStore } from "zustand";
import { Button, PageTransition, useToast } from "../kit";
import { settingsStore } from "../settings";
import { noteStore } from "./noteStore";
import { RichTextEditor } from "./RichTextEditor";
import { useNote } from "./useNote";
import { useNotes } from "./useNotes";
import { VersionPanel } from "./VersionPanel";

/** The note screen; keyed by the note's id so that one note's page state never reaches another. */
export function NoteEditorPage() {
  const { id = "" } = useParams();
  return <NoteEditor key={id} id={id} />;
}

interface Draft {
  title: string;
  content: string;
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
  const { loaded, update: updateNote, remove, togglePin } = useNotes();
  const { note, update: updateContent, saveVersion, restoreVersion } = useNote(id);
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
  // The page's own copies, filled once from the note when it is first there.
  const [draft, setDraft] = useState<Draft | null>(() => (note ? { title: note.title, content: note.content } : null));
  const [previewing, setPreviewing] = useState(false);
  const [showVersions, setShowVersions] = useState(false);
  // With 自动保存 off, edits stay on this page until "保存".
  const autoSave = useStore(settingsStore, (state) => state.autoSave);

  useEffect(() => {
    if (note && !draft) setDraft({ title: note.title, content: note.content });
  }, [note, draft]);

  const changeContent = useCallback(
    (content: string) => {
      setDraft((current) => (current ? { ...current, content } : current));
      if (autoSave) reportWrite(updateContent(content));
    },
    [updateContent, reportWrite, autoSave],
  );

  if (!note || !draft) return <Centred>{loaded ? "笔记未找到" : "加载中..."}</Centred>;

  function changeTitle(title: string) {
    setDraft((current) => (current ? { ...current, title } : current));
    if (autoSave) reportWrite(updateNote(id, { title }));
  }

  const unsaved = !autoSave && (draft.title !== note.title || draft.content !== note.content);

  // The version holds the text shown in the editor, which is stored with the
  // title first.
  async function save() {
    const saved = (await updateNote(id, { title: draft!.title, content: draft!.content })) && (await saveVersion());
    if (saved) toast("success", "已保存");
    else toast("error", SAVE_FAILED);
  }

  async function restore(versionId: string) {
    if (!(await restoreVersion(versionId))) {
      toast("error", "恢复版本失败");
      return;
    }
    const restored = noteStore.getState().notes.find((n) => n.id === id);
    if (restored) setDraft((current) => (current ? { ...current, content: restored.content } : current));
  }

  async function deleteNote() {
    if (await remove(id)) navigate("/notes");
    else toast("error", "删除失败，请重试");
  }

  return (
    <PageTransition>
      <div className="flex h-full flex-col">
        <div className="flex shrink-0 items-center gap-1 border-b border-border px-3 py-2">
          <BarButton label="返回" onClick={() => navigate("/notes")}>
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
        {showVersions && <VersionPanel versions={note.versions} onRestore={(v) => void restore(v)} />}
        <div className="min-h-0 flex-1">
          <RichTextEditor content={draft.content} onContentChange={changeContent} editable={!previewing} />
        </div>
      </div>
    </PageTransition>
  );
}
