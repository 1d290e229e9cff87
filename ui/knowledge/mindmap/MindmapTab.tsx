import { ChevronLeft, ChevronRight, GitFork, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { Button, Card, Dialog, Input } from "../../kit";
import { cx } from "../../kit/cx";
import { MindmapNodeView, type MindmapActions } from "./MindmapNodeView";
import type { Mindmap } from "./types";
import { useMindmaps } from "./useMindmaps";

function CreateDialog({ open, onClose, onCreate }: { open: boolean; onClose: () => void; onCreate: (title: string) => Promise<boolean> }) {
  const [title, setTitle] = useState("");
  async function create() {
    if (title.trim() === "") return;
    if (await onCreate(title.trim())) setTitle("");
  }
  return (
    <Dialog open={open} onClose={onClose} title="新建思维导图" size="sm">
      <form
        className="flex flex-col gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          void create();
        }}
      >
        <Input label="标题" placeholder="e.g. 定语从句" autoFocus value={title} onChange={(e) => setTitle(e.target.value)} />
        <div className="flex justify-end gap-2">
          <Button type="button" variant="outlined" onClick={onClose}>
            取消
          </Button>
          <Button type="submit">创建</Button>
        </div>
      </form>
    </Dialog>
  );
}

/**
 * The selected map's title. The field keeps what is typed, so quick typing
 * loses nothing while the writes catch up; a blank title is not stored and
 * the field shows the stored one again when it is left.
 */
function TitleField({ map, onChange }: { map: Mindmap; onChange: (title: string) => void }) {
  const [draft, setDraft] = useState<{ id: string; text: string } | null>(null);
  const text = draft?.id === map.id ? draft.text : map.title;
  return (
    <input
      aria-label="标题"
      value={text}
      onChange={(e) => {
        setDraft({ id: map.id, text: e.target.value });
        onChange(e.target.value);
      }}
      onBlur={() => setDraft(null)}
      className="min-w-0 flex-1 bg-transparent text-sm font-medium text-text-primary focus:outline-none"
    />
  );
}

export function MindmapTab() {
  const { maps, create, remove, updateTitle, addChild, removeNode, toggleCollapse, renameNode } = useMindmaps();
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [sidebar, setSidebar] = useState(true);
  const [creating, setCreating] = useState(false);

  async function onCreate(title: string): Promise<boolean> {
    const map = await create(title);
    if (!map) return false;
    setSelectedId(map.id);
    setCreating(false);
    return true;
  }
  const dialog = <CreateDialog open={creating} onClose={() => setCreating(false)} onCreate={onCreate} />;

  const selected = maps.find((map) => map.id === selectedId) ?? maps[0];
  if (!selected)
    return (
      <div className="flex h-full flex-col items-center justify-center gap-3 text-text-tertiary">
        <GitFork size={48} />
        <p>No mind maps yet</p>
        <Button onClick={() => setCreating(true)}>
          <Plus size={14} /> 创建思维导图
        </Button>
        {dialog}
      </div>
    );

  const actions: MindmapActions = {
    addChild: (parentId, label) => void addChild(selected.id, parentId, label),
    remove: (nodeId) => void removeNode(selected.id, nodeId),
    toggle: (nodeId) => void toggleCollapse(selected.id, nodeId),
    rename: (nodeId, label) => void renameNode(selected.id, nodeId, label),
  };
  return (
    <div className="flex h-full min-h-0">
      <aside className={cx("shrink-0 overflow-hidden bg-bg-secondary transition-[width]", sidebar ? "w-56" : "w-0")}>
        <div className="flex items-center justify-between px-3 py-2">
          <h3 className="text-sm font-semibold text-text-primary">思维导图</h3>
          <Button variant="ghost" size="sm" aria-label="新建思维导图" onClick={() => setCreating(true)}>
            <Plus size={14} />
          </Button>
        </div>
        <div className="flex flex-col gap-2 px-3 pb-3">
          {maps.map((map) => (
            <Card
              key={map.id}
              onClick={() => setSelectedId(map.id)}
              className={cx("flex items-center justify-between gap-2 p-2", map.id === selected.id && "border-brand-500 bg-brand-50")}
            >
              <span data-mindmap-card={map.id} className="truncate text-sm text-text-primary">
                {map.title}
              </span>
              <button
                type="button"
                aria-label={`删除 ${map.title}`}
                onClick={(event) => {
                  event.stopPropagation();
                  void remove(map.id);
                }}
                className="cursor-pointer text-text-tertiary hover:text-error"
              >
                <Trash2 size={12} />
              </button>
            </Card>
          ))}
        </div>
      </aside>
      <div className="flex min-w-0 flex-1 flex-col">
        <div className="flex items-center gap-2 border-b border-border px-3 py-1.5">
          <Button variant="ghost" size="sm" aria-label={sidebar ? "收起列表" : "展开列表"} onClick={() => setSidebar(!sidebar)}>
            {sidebar ? <ChevronLeft size={14} /> : <ChevronRight size={14} />}
          </Button>
          <GitFork size={14} className="text-text-tertiary" />
          <TitleField map={selected} onChange={(title) => void updateTitle(selected.id, title)} />
          <Button size="sm" onClick={() => setCreating(true)}>
            <Plus size={14} /> 新建导图
          </Button>
        </div>
        <div className="min-h-0 flex-1 overflow-auto p-8" data-mindmap-area="">
          {/* Room at both sides for the buttons that show to the right of a
              node, so that the map scrolls far enough to bring the
              rightmost node's buttons into view. */}
          <div className="flex w-fit min-w-full justify-center px-28">
            <MindmapNodeView node={selected.root} depth={0} actions={actions} />
          </div>
        </div>
      </div>
      {dialog}
    </div>
  );
}
