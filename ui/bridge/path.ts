import { invoke } from "./invoke";

// The base-folder numbers of `plugin:path|resolve_directory`.
export const BaseDirectory = {
  Document: 6,
  Temp: 12,
  AppData: 14,
} as const;
export type BaseDirectory = (typeof BaseDirectory)[keyof typeof BaseDirectory];

export function resolveDirectory(directory: BaseDirectory): Promise<string> {
  return invoke<string>("plugin:path|resolve_directory", { directory });
}

export const appDataDir = () => resolveDirectory(BaseDirectory.AppData);
export const tempDir = () => resolveDirectory(BaseDirectory.Temp);
export const documentDir = () => resolveDirectory(BaseDirectory.Document);

export function join(...paths: string[]): Promise<string> {
  return invoke<string>("plugin:path|join", { paths });
}

export function resolve(...paths: string[]): Promise<string> {
  return invoke<string>("plugin:path|resolve", { paths });
}

export function normalize(path: string): Promise<string> {
  return invoke<string>("plugin:path|normalize", { path });
}

export function dirname(path: string): Promise<string> {
  return invoke<string>("plugin:path|dirname", { path });
}

// The extension without its dot ("txt"); "" when there is none.
export function extname(path: string): Promise<string> {
  return invoke<string>("plugin:path|extname", { path });
}

export function basename(path: string, ext?: string): Promise<string> {
  return invoke<string>("plugin:path|basename", { path, ...(ext !== undefined && { ext }) });
}

export function isAbsolute(path: string): Promise<boolean> {
  return invoke<boolean>("plugin:path|is_absolute", { path });
}
