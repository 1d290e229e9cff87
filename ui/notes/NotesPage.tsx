import { FileText, Plus, Search } from "lucide-react";
import { useMemo, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { Button, Card, Input, LoadFailedNotice, PageTransition, useCreateRequest, useScrollView, useToast } from "../kit";
import { NewNoteDialog } from "./NewNoteDialog";
import { NoteList } from "./NoteList";
import { visibleNotes } from "./noteList";
import { useNotes } from "./useNotes";

export function NotesPage() {
  const { notes, loaded, loadError, create, drafts } = useNotes();
  const navigate = useNavigate();
  const { toast } = useToast();
  const [search, setSearch] = useState("");
  const [dialogOpen, setDialogOpen] = useState(false);
  useCreateRequest(setDialogOpen);
  const shown = useMemo(() => visibleNotes(notes, search), [notes, search]);
  const list = useRef<HTMLDivElement>(null);
  const [scroller, view] = useScrollView<HTMLDivElement>(list);

  async function createNote(title: string, subject: string): Promise<boolean> {
    const note = await create({ title, subject });
    if (!note) {
      toast("error", "创建笔记失败，请重试");
      return false;
    }
    setDialogOpen(false);
    navigate(`/notes/${note.id}`);
    return true;
  }

  if (!loaded) {
    return <div className="flex h-full items-center justify-center text-sm text-text-tertiary">加载中...</div>;
  }

  return (
    <PageTransition>
      <div ref={scroller} className="relative h-full overflow-y-auto">
        <div className="mx-auto flex max-w-[48rem] flex-col gap-6 p-6">
          <header className="flex items-center justify-between">
            <div className="flex items-center gap-2">
              <FileText size={20} className="text-text-primary" />
              <h1 className="text-lg font-semibold text-text-primary">笔记</h1>
            </div>
            <Button size="sm" onClick={() => setDialogOpen(true)}>
              <Plus size={14} /> 新建笔记
            </Button>
          </header>

          <div className="relative">
            <Search size={14} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-text-tertiary" />
            <Input
              aria-label="搜索笔记"
              placeholder="搜索笔记..."
              className="pl-9"
              value={search}
              onChange={(e) => setSearch(e.target.value)}
            />
          </div>

          {loadError !== null && (
            <Card>
              <LoadFailedNotice what="笔记" reason={loadError} />
            </Card>
          )}
          {shown.length === 0 ? (
            loadError === null && <Card className="flex flex-col items-center gap-3 py-10 text-sm text-text-tertiary">
              <FileText size={40} />
              {search ? "没有匹配的笔记" : "暂无笔记，创建第一篇笔记吧！"}
            </Card>
          ) : (
            <div ref={list}>
              <NoteList notes={shown} view={view} unsaved={(id) => id in drafts} onOpen={(id) => navigate(`/notes/${id}`)} />
            </div>
          )}
        </div>
      </div>
      <NewNoteDialog open={dialogOpen} onClose={() => setDialogOpen(false)} onCreate={createNote} />
    </PageTransition>
  );
}
