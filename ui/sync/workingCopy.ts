// The repository's working copy: a file system of its own in the web view's
// IndexedDB storage, so that it survives restarts.
import FS from "@isomorphic-git/lightning-fs";

export const WORKING_COPY_STORE = "quenlow-sync";
export const REPO_DIR = "/sync-repo";

export interface WorkingCopy {
  fs: FS;
  dir: string;
  /**
   * The git client's cache of what it read (pack files above all): one sync
   * shares one, so that a pack is read once per sync, not once per file.
   */
  cache?: object;
}

const opened = new Map<string, WorkingCopy>();

/** The working copy kept in the named store (the program's own unless a test names another). */
export function workingCopy(store = WORKING_COPY_STORE): WorkingCopy {
  let copy = opened.get(store);
  if (!copy) {
    copy = { fs: new FS(store), dir: REPO_DIR };
    opened.set(store, copy);
  }
  return copy;
}

export async function exists(copy: WorkingCopy, path: string): Promise<boolean> {
  try {
    await copy.fs.promises.stat(path);
    return true;
  } catch {
    return false;
  }
}

/** Creates a folder and the folders above it that are missing. */
export async function makeFolders(copy: WorkingCopy, path: string): Promise<void> {
  let at = "";
  for (const part of path.split("/").filter(Boolean)) {
    at += `/${part}`;
    if (!(await exists(copy, at))) await copy.fs.promises.mkdir(at);
  }
}
