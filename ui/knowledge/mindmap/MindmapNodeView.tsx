import { ChevronRight, Plus, Trash2 } from "lucide-react";
import { useEffect, useRef, useState, type FocusEvent, type KeyboardEvent, type MouseEvent } from "react";
import { NodeMenu } from "./NodeMenu";
import { mindmapNodeColor, type MindmapNode } from "./types";

// A click on a pill with children waits this long for a second click before
// it collapses or expands the node: a double click renames the node, and a
// tree that changed under the first click would take the second one
// elsewhere.
const DOUBLE_CLICK_MS = 400;

export interface MindmapActions {
  addChild: (parentId: string, label: string) => void;
  remove: (nodeId: string) => void;
  toggle: (nodeId: string) => void;
  rename: (nodeId: string, label: string) => void;
}

/**
 * The node's label in an input, to be renamed: Enter or leaving the field
 * keeps it, Escape gives it up. `byKey` tells whether a key ended it, after
 * which the focus goes back to the node.
 */
function RenameField({ label, color, onDone }: { label: string; color: string; onDone: (label: string | null, byKey: boolean) => void }) {
  const [text, setText] = useState(label);
  const finished = useRef(false);
  function finish(result: string | null, byKey = true) {
    if (finished.current) return;
    finished.current = true;
    onDone(result, byKey);
  }
  return (
    <input
      autoFocus
      aria-label="节点名称"
      value={text}
      onChange={(e) => setText(e.target.value)}
      onFocus={(e) => e.target.select()}
      onKeyDown={(event) => {
        if (event.key === "Enter") {
          event.preventDefault();
          finish(text);
        }
        if (event.key === "Escape") finish(null);
      }}
      onBlur={() => finish(text, false)}
      size={Math.max(4, text.length + 2)}
      className="rounded-full border-2 bg-bg-primary px-4 py-1.5 text-sm font-medium text-text-primary focus:outline-none"
      style={{ borderColor: color }}
    />
  );
}

function AddField({ onAdd, onClose }: { onAdd: (label: string) => void; onClose: () => void }) {
  const [label, setLabel] = useState("");
  function add() {
    if (label.trim() !== "") onAdd(label.trim());
    onClose();
  }
  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    // The focus goes back to the pill, which must not take this Enter as a press of its own.
    if (event.key === "Enter") {
      event.preventDefault();
      add();
    }
    if (event.key === "Escape") onClose();
  }
  return (
    <div className="mt-2 flex items-center gap-1">
      <input
        autoFocus
        value={label}
        placeholder="节点名称"
        onChange={(e) => setLabel(e.target.value)}
        onKeyDown={onKeyDown}
        className="h-7 w-28 rounded border border-border bg-bg-primary px-2 text-xs text-text-primary focus:border-brand-500 focus:outline-none"
      />
      <button type="button" aria-label="添加节点" onClick={add} className="cursor-pointer rounded bg-brand-solid p-1 text-white">
        <Plus size={12} />
      </button>
    </div>
  );
}

/**
 * A node of the tree, drawn top-down with its children below it. Its two
 * buttons show while the pointer is over the pill or them, or while either
 * has the keyboard's focus; the strip that holds them starts at the pill's
 * edge, so the pointer never leaves the node on its way across the gap.
 * Delete on the focused pill removes the node; a double click, F2 or the
 * node's context menu renames it. Each child hangs from a bar in the node's
 * colour that runs from the first child's line to the last one's.
 */
export function MindmapNodeView({ node, depth, actions }: { node: MindmapNode; depth: number; actions: MindmapActions }) {
  const [hover, setHover] = useState(false);
  const [focused, setFocused] = useState(false);
  const [adding, setAdding] = useState(false);
  const [renaming, setRenaming] = useState(false);
  const [menu, setMenu] = useState<{ x: number; y: number } | null>(null);
  const pillRef = useRef<HTMLButtonElement>(null);
  // The focus a pointer press brings is no reason to keep the buttons once the
  // pointer has gone: the pointer shows them itself.
  const pressing = useRef(false);
  const color = mindmapNodeColor(node, depth);
  const hasChildren = node.children.length > 0;
  function onBlur(event: FocusEvent<HTMLDivElement>) {
    if (!event.currentTarget.contains(event.relatedTarget)) setFocused(false);
  }
  function onPillKeyDown(event: KeyboardEvent<HTMLButtonElement>) {
    if (event.key === "Delete") actions.remove(node.id);
    if (event.key === "F2") setRenaming(true);
  }
  // A rename ended from the keyboard gives the focus back to the pill as
  // soon as the pill is drawn again, before anything else can take it.
  const refocusPill = useRef(false);
  useEffect(() => {
    if (renaming || !refocusPill.current) return;
    refocusPill.current = false;
    pillRef.current?.focus();
  }, [renaming]);
  function finishRename(label: string | null, byKey: boolean) {
    refocusPill.current = byKey;
    setRenaming(false);
    if (label !== null && label.trim() !== "" && label.trim() !== node.label) actions.rename(node.id, label.trim());
  }
  const isRoot = depth === 0;
  const toggleTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(toggleTimer.current), []);
  function onPillClick(event: MouseEvent<HTMLButtonElement>) {
    if (!hasChildren) return;
    clearTimeout(toggleTimer.current);
    // A press from the keyboard (detail 0) toggles at once.
    if (event.detail === 0) actions.toggle(node.id);
    else if (event.detail === 1) toggleTimer.current = setTimeout(() => actions.toggle(node.id), DOUBLE_CLICK_MS);
  }
  function closeAddField() {
    setAdding(false);
    pillRef.current?.focus();
  }
  return (
    <div className="flex flex-col items-center">
      <div
        className="relative"
        onMouseEnter={() => setHover(true)}
        onMouseLeave={() => {
          setHover(false);
          pressing.current = false;
        }}
        onMouseDown={() => (pressing.current = true)}
        onMouseUp={() => (pressing.current = false)}
        onFocus={() => setFocused(!pressing.current)}
        onBlur={onBlur}
      >
        {renaming ? (
          <RenameField label={node.label} color={color} onDone={finishRename} />
        ) : (
          <button
            ref={pillRef}
            type="button"
            data-mindmap-node={node.id}
            onClick={onPillClick}
            onDoubleClick={() => {
              clearTimeout(toggleTimer.current);
              setRenaming(true);
            }}
            onContextMenu={(event) => {
              event.preventDefault();
              setMenu({ x: event.clientX, y: event.clientY });
            }}
            onKeyDown={onPillKeyDown}
            className="cursor-pointer rounded-full px-4 py-2 text-sm font-medium whitespace-nowrap text-white shadow"
            style={{ backgroundColor: color }}
          >
            {node.label}
          </button>
        )}
        {menu && (
          <NodeMenu
            at={menu}
            onClose={() => setMenu(null)}
            items={[
              { label: "重命名", action: () => setRenaming(true) },
              { label: "添加子节点", action: () => setAdding(true) },
              ...(hasChildren ? [{ label: node.collapsed ? "展开" : "折叠", action: () => actions.toggle(node.id) }] : []),
              ...(isRoot ? [] : [{ label: "删除节点", action: () => actions.remove(node.id), danger: true }]),
            ]}
          />
        )}
        {(hover || focused) && !renaming && (
          <div className="absolute inset-y-0 left-full z-10 flex items-center gap-1 pl-16">
            <button type="button" aria-label="添加子节点" onClick={() => setAdding(true)} className="flex size-5 cursor-pointer items-center justify-center rounded-full border border-border bg-bg-primary">
              <Plus size={12} />
            </button>
            <button type="button" aria-label="删除节点" onClick={() => actions.remove(node.id)} className="flex size-5 cursor-pointer items-center justify-center rounded-full border border-border bg-bg-primary text-error">
              <Trash2 size={12} />
            </button>
          </div>
        )}
      </div>
      {adding && <AddField onAdd={(label) => actions.addChild(node.id, label)} onClose={closeAddField} />}
      {hasChildren && !node.collapsed && (
        <>
          <div data-connector="down" style={{ width: 2, height: 24, backgroundColor: color }} />
          <div className="flex">
            {node.children.map((child, index) => (
              <div key={child.id} className="relative flex flex-col items-center px-4">
                {node.children.length >= 2 && (
                  <div
                    data-connector="bar"
                    className="absolute top-0"
                    style={{
                      height: 2,
                      backgroundColor: color,
                      left: index === 0 ? "calc(50% - 1px)" : 0,
                      right: index === node.children.length - 1 ? "calc(50% - 1px)" : 0,
                    }}
                  />
                )}
                <div data-connector="up" style={{ width: 2, height: 20, backgroundColor: mindmapNodeColor(child, depth + 1) }} />
                <MindmapNodeView node={child} depth={depth + 1} actions={actions} />
              </div>
            ))}
          </div>
        </>
      )}
      {hasChildren && node.collapsed && (
        <button type="button" onClick={() => actions.toggle(node.id)} className="mt-1 flex cursor-pointer items-center gap-0.5 text-xs text-text-tertiary">
          <ChevronRight size={12} />
          {`${node.children.length} items`}
        </button>
      )}
    </div>
  );
}
