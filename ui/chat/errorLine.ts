// What the chat screen's error strip says for a send that failed. The send
// flow keeps the text as it arrived; the strip shows the chat's own texts and
// the AI client's own Chinese texts as they are, and turns anything else (a
// raw transport message such as "Load failed") into one short Chinese
// sentence.
import { aiErrorText } from "../ai";
import { DATA_UNREADABLE, NO_MODEL_ERROR, SEND_FAILED, SESSION_NOT_CREATED } from "./sendFlow";

const OWN_TEXTS: readonly string[] = [NO_MODEL_ERROR, SEND_FAILED];
const OWN_PREFIXES: readonly string[] = [DATA_UNREADABLE, SESSION_NOT_CREATED];

export function errorLine(error: string): string {
  if (OWN_TEXTS.includes(error) || OWN_PREFIXES.some((prefix) => error.startsWith(prefix))) return error;
  return aiErrorText(error);
}
