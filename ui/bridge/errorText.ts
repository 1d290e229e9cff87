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
// line quotes: an Error's message (a bridge command's names the command, or
// is the host's refusal text as it stands), a thrown text itself, the message
// of anything else that carries one, an object as its JSON text.
export function errorText(failure: unknown, { emptyAsName = false, textOnly = false, fallback }: ErrorTextOptions = {}): string {
  if (failure instanceof Error) return emptyAsName ? failure.message || failure.constructor.name || failure.name : failure.message;
  if (typeof failure === "string") return failure;
  const message = failure !== null && typeof failure === "object" ? messageOf(failure) : undefined;
  if (message !== undefined) return message;
  if (textOnly) return "";
  if (failure !== null && typeof failure === "object") return jsonText(failure) ?? String(failure);
  return fallback ?? String(failure);
}
