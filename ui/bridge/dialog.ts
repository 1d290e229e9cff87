import { invoke } from "./invoke";

export type MessageKind = "info" | "warning" | "error";

// A native message box that does not block: the promise settles once the box
// is shown, not when it is closed.
export function message(text: string, options: { title?: string; kind?: MessageKind } = {}): Promise<void> {
  return invoke<void>("plugin:dialog|message", { message: text, ...options });
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
  multiple?: boolean;
  directory?: boolean;
}

// The chosen path (a list with `multiple`), or null when the user cancelled.
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>("plugin:dialog|open", { options });
}

export function save(options: Omit<OpenDialogOptions, "multiple" | "directory"> = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|save", { options });
}
