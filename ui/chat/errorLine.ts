// What the chat screen's error strip says for a send that failed. The send
// flow keeps the text as it arrived; the strip shows the client's and the
// chat's own Chinese texts as they are, and turns anything else (a raw
// transport message such as "Load failed", a status text, the client's
// English refusal of a base URL) into one short Chinese sentence.
import { API_KEY_UNUSABLE, baseUrlRefusalText, mapAiErrorMessage, STREAM_CUT_SHORT, STREAM_SERVICE_ERROR } from "../ai";
import { DATA_UNREADABLE, NO_MODEL_ERROR, SEND_FAILED } from "./sendFlow";

const OWN_TEXTS: readonly string[] = [NO_MODEL_ERROR, SEND_FAILED, STREAM_CUT_SHORT, API_KEY_UNUSABLE];
const OWN_PREFIXES: readonly string[] = [STREAM_SERVICE_ERROR, DATA_UNREADABLE];

export function errorLine(error: string): string {
  if (OWN_TEXTS.includes(error) || OWN_PREFIXES.some((prefix) => error.startsWith(prefix))) return error;
  return baseUrlRefusalText(error) ?? mapAiErrorMessage(error);
}
