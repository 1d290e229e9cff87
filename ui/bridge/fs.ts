import { invoke } from "./invoke";

export interface DirEntry {
  name: string;
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
}

// Times are milliseconds since the epoch; null where the file system keeps none.
export interface FileInfo {
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  mtime: number | null;
  atime: number | null;
  birthtime: number | null;
  readonly: boolean;
  mode: number;
}

function asBytes(value: unknown): Uint8Array {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  if (Array.isArray(value)) return Uint8Array.from(value as number[]);
  throw new Error("file content did not arrive as bytes");
}

export async function readFile(path: string): Promise<Uint8Array> {
  return asBytes(await invoke<unknown>("plugin:fs|read_text_file", { path, options: {} }));
}

// At most `length` bytes of the file from byte `offset` on (at most 16 MiB a
// call); fewer where the file ends.
export async function readFileRange(path: string, offset: number, length: number): Promise<Uint8Array> {
  return asBytes(await invoke<unknown>("plugin:fs|read_file_range", { path, offset, length }));
}

export async function readTextFile(path: string): Promise<string> {
  return new TextDecoder().decode(await readFile(path));
}

// The content is the raw body; the path (URI-encoded) and the options (JSON
// text) travel in the request headers. An existing file is replaced whole.
function writeBody(cmd: string, path: string, body: Uint8Array, extra: Record<string, string> = {}): Promise<void> {
  return invoke<void>(cmd, {}, { headers: { path: encodeURIComponent(path), options: JSON.stringify({}), ...extra }, body });
}

export function writeTextFile(path: string, text: string): Promise<void> {
  return writeBody("plugin:fs|write_text_file", path, new TextEncoder().encode(text));
}

export function writeFile(path: string, bytes: Uint8Array): Promise<void> {
  return writeBody("plugin:fs|write_file", path, bytes);
}

// Writes a downloaded installer into the private temporary folder. The host
// writes it only when `signature` (Base64, detached, over exactly these bytes)
// verifies against the update-signing key, and opens only what it verified.
export function writeInstaller(path: string, bytes: Uint8Array, signature: string): Promise<void> {
  return writeBody("plugin:fs|write_file", path, bytes, { signature });
}

export function mkdir(path: string, options: { recursive?: boolean } = {}): Promise<void> {
  return invoke<void>("plugin:fs|mkdir", { path, options });
}

export function exists(path: string): Promise<boolean> {
  return invoke<boolean>("plugin:fs|exists", { path });
}

export function readDir(path: string): Promise<DirEntry[]> {
  return invoke<DirEntry[]>("plugin:fs|read_dir", { path });
}

export function stat(path: string): Promise<FileInfo> {
  return invoke<FileInfo>("plugin:fs|stat", { path });
}

export function remove(path: string, options: { recursive?: boolean } = {}): Promise<void> {
  return invoke<void>("plugin:fs|remove", { path, options });
}

// Renames within the application-data folder; fails when the new name is taken.
export function rename(oldPath: string, newPath: string): Promise<void> {
  return invoke<void>("plugin:fs|rename", { oldPath, newPath });
}
