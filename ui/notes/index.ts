// What other features use of the notes.
export { RichTextEditor, type RichTextEditorProps } from "./RichTextEditor";
export { noteStore, type NoteState } from "./noteStore";
export { useNotes } from "./useNotes";
export { useNote, type NoteAccess } from "./useNote";
export { SNAPSHOT_DELAY_MS } from "./snapshotTimer";
export { findNoteTexts, type FoundNotes, type NoteText } from "./noteSearch";
export {
  INITIAL_VERSION_LABEL,
  SNAPSHOT_VERSION_LABEL,
  type NewNote,
  type Note,
  type NotePatch,
  type NoteSummary,
  type NoteVersion,
  type OpenedNote,
} from "./types";
export { NEW_NOTE_PATH } from "./notePaths";
