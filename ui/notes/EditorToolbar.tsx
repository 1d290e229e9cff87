import type { Editor } from "@tiptap/react";
import { useEditorState } from "@tiptap/react";
import {
  Bold,
  Code,
  Heading1,
  Heading2,
  Heading3,
  Italic,
  List,
  ListOrdered,
  Quote,
  Redo,
  SquareCode,
  Strikethrough,
  Undo,
  type LucideIcon,
} from "lucide-react";
import { Fragment } from "react";
import { ToolbarButton } from "./ToolbarButton";

type Chain = ReturnType<Editor["chain"]>;

interface ToolbarItem {
  icon: LucideIcon;
  title: string;
  run: (chain: Chain) => Chain;
  /** The format whose presence at the cursor lights the button; none for undo and redo. */
  active?: [name: string, attributes?: Record<string, unknown>];
}

// In order; each inner list is one group between separators.
const GROUPS: readonly (readonly ToolbarItem[])[] = [
  [
    { icon: Bold, title: "加粗 Ctrl+B", run: (c) => c.toggleBold(), active: ["bold"] },
    { icon: Italic, title: "斜体 Ctrl+I", run: (c) => c.toggleItalic(), active: ["italic"] },
    { icon: Strikethrough, title: "删除线", run: (c) => c.toggleStrike(), active: ["strike"] },
    { icon: Code, title: "行内代码", run: (c) => c.toggleCode(), active: ["code"] },
  ],
  [
    { icon: Heading1, title: "标题1", run: (c) => c.toggleHeading({ level: 1 }), active: ["heading", { level: 1 }] },
    { icon: Heading2, title: "标题2", run: (c) => c.toggleHeading({ level: 2 }), active: ["heading", { level: 2 }] },
    { icon: Heading3, title: "标题3", run: (c) => c.toggleHeading({ level: 3 }), active: ["heading", { level: 3 }] },
  ],
  [
    { icon: List, title: "无序列表", run: (c) => c.toggleBulletList(), active: ["bulletList"] },
    { icon: ListOrdered, title: "有序列表", run: (c) => c.toggleOrderedList(), active: ["orderedList"] },
    { icon: Quote, title: "引用", run: (c) => c.toggleBlockquote(), active: ["blockquote"] },
    { icon: SquareCode, title: "代码块", run: (c) => c.toggleCodeBlock(), active: ["codeBlock"] },
  ],
  [
    { icon: Undo, title: "撤销 Ctrl+Z", run: (c) => c.undo() },
    { icon: Redo, title: "重做 Ctrl+Shift+Z", run: (c) => c.redo() },
  ],
];

const ITEMS = GROUPS.flat();

export function EditorToolbar({ editor }: { editor: Editor }) {
  // One flag per item, read again on every change of the editor's state.
  const active = useEditorState({
    editor,
    selector: ({ editor: current }) => ITEMS.map((item) => (item.active ? current.isActive(...item.active) : false)),
    equalityFn: (a, b) => b !== null && a.length === b.length && a.every((flag, i) => flag === b[i]),
  });

  return (
    <div
      role="toolbar"
      aria-label="格式"
      className="flex shrink-0 items-center gap-0.5 overflow-x-auto border-b border-border bg-bg-secondary px-2 py-1"
    >
      {GROUPS.map((group, groupIndex) => (
        <Fragment key={groupIndex}>
          {groupIndex > 0 && <span aria-hidden="true" className="mx-1 h-4 w-px shrink-0 bg-border" />}
          {group.map((item) => (
            <ToolbarButton
              key={item.title}
              icon={item.icon}
              title={item.title}
              active={active[ITEMS.indexOf(item)]}
              onClick={() => item.run(editor.chain().focus()).run()}
            />
          ))}
        </Fragment>
      ))}
    </div>
  );
}
