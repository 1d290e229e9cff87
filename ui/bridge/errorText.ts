import { BridgeError } from "./bridgeError";

export interface ErrorTextOptions {
  // An Error with an empty message reads as its type's name ("TypeError",
  // "StoreFault"), so that the line still says what failed.
  emptyAsName?: boolean;
  // A thrown value that carries no text (not an Error, not a text, no
  // message) reads as "", for callers that then show a sentence of their own.
  textOnly?: boolean;
  // What a value that carries nothing to read (null, undefined, a number)
  // reads as, instead of String() of it.
  fallback?: string;
}

function messageOf(failure: object): string | undefined {
  const { message } = failure as { message?: unknown };
  return typeof message === "string" ? message : undefined;
}

function jsonText(failure: object): string | undefined {
  try {
    const json = JSON.stringify(failure);
    return typeof json === "string" ? json : undefined;
  } catch {
    // Cycles and BigInt values cannot be written as JSON.
    return undefined;
  }
}

// The one way a thrown value becomes the text a message, a toast or a log
// line quotes: a bridge command's reason without the command key in front
// (the student reads "删除失败：FOREIGN KEY constraint failed"; the error
// itself still names the command), another Error's message, a thrown text
// itself, the message of anything else that carries one, an object as its
// JSON text.
export function errorText(failure: unknown, { emptyAsName = false, textOnly = false, fallback }: ErrorTextOptions = {}): string {
  if (failure instanceof BridgeError) return failure.reason;
  if (failure instanceof Error) return emptyAsName ? failure.message || failure.constructor.name || failure.name : failure.message;
  if (typeof failure === "string") return failure;
  const message = failure !== null && typeof failure === "object" ? messageOf(failure) : undefined;
  if (message !== undefined) return message;
  if (textOnly) return "";
  if (failure !== null && typeof failure === "object") return jsonText(failure) ?? String(failure);
  return fallback ?? String(failure);
}
