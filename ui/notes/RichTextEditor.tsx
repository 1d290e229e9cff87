// The note editor: TipTap's starter set with headings 1 to 3 and a
// placeholder, a toolbar above the text, and HTML in and out. Links keep only
// the addresses the system may open and open outside the window.
import "./richTextEditor.css";
import Placeholder from "@tiptap/extension-placeholder";
import { EditorContent, useEditor, type Editor } from "@tiptap/react";
import StarterKit from "@tiptap/starter-kit";
import { useEffect, useRef, type MouseEvent } from "react";
import { isOpenableLink, openPath } from "../bridge/shell";
import { EditorToolbar } from "./EditorToolbar";

export interface RichTextEditorProps {
  content: string;
  onContentChange: (html: string) => void;
  editable?: boolean;
}

const EXTENSIONS = [
  StarterKit.configure({
    heading: { levels: [1, 2, 3] },
    link: {
      openOnClick: false,
      isAllowedUri: (url) => isOpenableLink(url),
    },
  }),
  Placeholder.configure({ placeholder: "开始写作..." }),
];

// A click on a link hands its address to the system; the window itself never
// follows it.
function openClickedLink(event: MouseEvent<HTMLDivElement>): void {
  const link = event.target instanceof Element ? event.target.closest("a") : null;
  if (!link) return;
  event.preventDefault();
  const href = link.getAttribute("href") ?? "";
  if (!isOpenableLink(href)) return;
  openPath(href).catch((error: unknown) => console.warn("[RichTextEditor] Open link failed:", error));
}

// The editor hook may hand out, for one render, an editor it has already
// destroyed (it destroys an editor whose screen was not mounted within a
// moment, as happens when a page is loaded straight at a note and its screen
// is prepared while the page starts), or none while it makes the next one.
// Such an editor has given up its schema (the editor keeps its own destroyed
// flag private) and must not be touched; the next render brings the live one.
const usable = (editor: Editor | null): editor is Editor => (editor?.schema ?? null) !== null;

export function RichTextEditor({ content, onContentChange, editable = true }: RichTextEditorProps) {
  // The HTML the editor last reported: content equal to it is what the
  // editor holds, and need not be compared with the whole document again.
  const reported = useRef<string | null>(null);
  // The latest callback, without rebuilding the editor for a new closure.
  const latestChange = useRef(onContentChange);
  useEffect(() => {
    latestChange.current = onContentChange;
  }, [onContentChange]);
  const editor: Editor | null = useEditor({
    extensions: EXTENSIONS,
    content,
    editable,
    editorProps: { attributes: { class: "tiptap-editor prose prose-sm" } },
    onUpdate: ({ editor: changed }) => {
      reported.current = changed.getHTML();
      latestChange.current(reported.current);
    },
  });

  useEffect(() => {
    if (usable(editor)) editor.setEditable(editable, false);
  }, [editor, editable]);

  // Content from outside (a restored version) replaces the document without
  // being reported back; the editor's own edits already match and change
  // nothing, so the caret stays where it is.
  useEffect(() => {
    if (!usable(editor) || content === reported.current) return;
    if (editor.getHTML() !== content) editor.commands.setContent(content, { emitUpdate: false });
  }, [editor, content]);

  if (!usable(editor)) return <div className="flex h-full min-h-0 flex-col" />;
  return (
    <div className="flex h-full min-h-0 flex-col">
      {editable && <EditorToolbar editor={editor} />}
      <div className="min-h-0 flex-1 overflow-y-auto px-6 py-4" onClick={openClickedLink}>
        <EditorContent editor={editor} className="h-full" />
      </div>
    </div>
  );
}
