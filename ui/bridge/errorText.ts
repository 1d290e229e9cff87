export interface ErrorTextOptions {
  // An Error with an empty message reads as its name ("TypeError"), so that
  // the line still says what failed.
  emptyAsName?: boolean;
  // A thrown value that is neither an Error nor a text reads as "", for
  // callers that then show a sentence of their own.
  textOnly?: boolean;
}

// A thrown value as the text a message or a log line quotes: an Error's
// message, a thrown text itself, anything else as String() writes it.
export function errorText(failure: unknown, { emptyAsName = false, textOnly = false }: ErrorTextOptions = {}): string {
  if (failure instanceof Error) return emptyAsName ? failure.message || failure.name : failure.message;
  if (typeof failure === "string") return failure;
  return textOnly ? "" : String(failure);
}
