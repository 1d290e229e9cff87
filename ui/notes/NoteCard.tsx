import { Calendar, ChevronRight, Pin, Tag } from "lucide-react";
import { useMemo } from "react";
import { Card } from "../kit";
import { notePreview } from "./noteList";
import type { NoteSummary } from "./types";

const SHOWN_TAGS = 3;

// A card's height in rem, the border and some room included: its padding,
// the title line, the muted line and, with a preview, the preview line.
const CARD_REM = { plain: 4.75, withPreview: 6.125 };

// Whether the card shows a preview line: the excerpt holds something outside its markup.
const hasPreview = (note: NoteSummary) => note.excerpt.replace(/<[^>]*>/g, "").trim() !== "";

/** The height of a note's card, in rem. */
export const noteCardRem = (note: NoteSummary) => (hasPreview(note) ? CARD_REM.withPreview : CARD_REM.plain);

export interface NoteCardProps {
  note: NoteSummary;
  /** Marks a note with edits kept in the editor's draft but not yet saved. */
  unsaved: boolean;
  onOpen: () => void;
}

export function NoteCard({ note, unsaved, onOpen }: NoteCardProps) {
  const preview = useMemo(() => (hasPreview(note) ? notePreview(note.excerpt) : ""), [note]);
  return (
    <Card onClick={onOpen} className="flex h-full items-center gap-3 overflow-hidden">
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-1.5">
          {note.pinned && <Pin size={14} className="shrink-0 text-brand-500" aria-label="已置顶" />}
          <h3 className="truncate text-sm font-medium text-text-primary">{note.title || "无标题"}</h3>
          {unsaved && <span className="shrink-0 text-xs text-text-tertiary">未保存</span>}
        </div>
        <div className="mt-1 flex items-center gap-3 text-xs text-text-tertiary">
          <span className="inline-flex items-center gap-1">
            <Calendar size={12} />
            {new Date(note.updatedAt).toLocaleDateString()}
          </span>
          {note.subject && <span>{note.subject}</span>}
          {note.tags.length > 0 && (
            <span className="inline-flex min-w-0 items-center gap-1">
              <Tag size={12} className="shrink-0" />
              <span className="truncate">{note.tags.slice(0, SHOWN_TAGS).join(", ")}</span>
            </span>
          )}
        </div>
        {hasPreview(note) && <p className="mt-1.5 truncate text-xs text-text-secondary">{preview}</p>}
      </div>
      <ChevronRight size={16} className="shrink-0 text-text-tertiary" />
    </Card>
  );
}
