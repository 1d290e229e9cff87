import { CREATE_REQUEST } from "../kit";

/** The screen with its create dialog open. */
export const NEW_NOTE_PATH = `/notes?${CREATE_REQUEST}`;
