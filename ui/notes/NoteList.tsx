// The notes list, of which only the cards in and around the scrolled view
// are drawn. Before the page has a height (or where nothing lays it out) the
// window's height stands in for it.
import { useMemo } from "react";
import type { ScrollView } from "../kit";
import { NoteCard, noteCardRem } from "./NoteCard";
import { drawnCards, layCards } from "./noteListWindow";
import type { NoteSummary } from "./types";

const GAP_REM = 0.5;
// Cards are drawn this far beyond the scrolled view, in views.
const DRAWN_MARGIN = 0.5;

export interface NoteListProps {
  notes: readonly NoteSummary[];
  /** The list's part of the page's scrolled view. */
  view: ScrollView;
  unsaved: (id: string) => boolean;
  onOpen: (id: string) => void;
}

export function NoteList({ notes, view, unsaved, onOpen }: NoteListProps) {
  const remPx = Number.parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
  const heights = useMemo(() => notes.map((note) => noteCardRem(note) * remPx), [notes, remPx]);
  const layout = useMemo(() => layCards(heights, GAP_REM * remPx), [heights, remPx]);
  const viewHeight = view.height || window.innerHeight;
  const margin = viewHeight * DRAWN_MARGIN;
  const { first, end } = drawnCards(layout, heights, { from: view.scrollTop - margin, to: view.scrollTop + viewHeight + margin });
  return (
    <div className="relative" style={{ height: layout.height }} role="list" aria-label="笔记列表">
      {notes.slice(first, end).map((note, index) => (
        <div
          role="listitem"
          key={note.id}
          data-note-id={note.id}
          className="absolute inset-x-0"
          style={{ top: layout.tops[first + index], height: heights[first + index] }}
        >
          <NoteCard note={note} unsaved={unsaved(note.id)} onOpen={() => onOpen(note.id)} />
        </div>
      ))}
    </div>
  );
}
