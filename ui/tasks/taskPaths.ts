import { CREATE_REQUEST } from "../kit";

/** The screen with its create dialog open. */
export const NEW_TASK_PATH = `/tasks?${CREATE_REQUEST}`;
