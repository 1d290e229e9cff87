import { invoke } from "./invoke";

// Opens an http(s), mailto or tel link, or the downloaded installer, with the
// system's default handler.
export function openPath(path: string): Promise<void> {
  return invoke<void>("plugin:shell|open", { path });
}
