import { useEffect } from "react";
import { useToast } from "../kit";

/**
 * The host dispatches this event on `window` when a link the page followed or
 * opened in a new window did not open: `refused` when the program does not
 * open links of its kind, else the desktop could not open it.
 */
export const LINK_FAILED_EVENT = "quenlow:link-failed";

export interface LinkFailedDetail {
  uri: string;
  refused: boolean;
}

const LONGEST_SHOWN = 80;

function isLinkFailed(detail: unknown): detail is LinkFailedDetail {
  return (
    typeof detail === "object" &&
    detail !== null &&
    typeof (detail as LinkFailedDetail).uri === "string" &&
    typeof (detail as LinkFailedDetail).refused === "boolean"
  );
}

/** The toast's text for a link that did not open. */
export function linkFailureText({ uri, refused }: LinkFailedDetail): string {
  const shown = uri.length > LONGEST_SHOWN ? `${uri.slice(0, LONGEST_SHOWN)}…` : uri;
  return refused ? `不支持打开此类链接：${shown}` : `无法打开链接：${shown}`;
}

/** Shows a toast for every link the host could not open. */
export function LinkFailureToast() {
  const { toast } = useToast();
  useEffect(() => {
    const onFailed = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      if (isLinkFailed(detail)) toast("error", linkFailureText(detail));
    };
    window.addEventListener(LINK_FAILED_EVENT, onFailed);
    return () => window.removeEventListener(LINK_FAILED_EVENT, onFailed);
  }, [toast]);
  return null;
}
