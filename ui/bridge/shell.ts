import { invoke } from "./invoke";

// The links the system's handlers may be given for the page; the host refuses
// every other address as well.
const OPENABLE_LINK = /^(https?:|mailto:|tel:)/i;

export function isOpenableLink(href: string): boolean {
  return OPENABLE_LINK.test(href);
}

// Opens an http(s), mailto or tel link, or the downloaded installer, with the
// system's default handler.
export function openPath(path: string): Promise<void> {
  return invoke<void>("plugin:shell|open", { path });
}
