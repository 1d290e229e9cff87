// The folders the agent's file tools may touch. This is a check on the path's
// text; the host's file-system scope, which resolves symbolic links, stays the
// backstop behind it.

/** The sandbox roots; "{workspace}" is the application-data folder. */
export const SANDBOX_ROOTS: readonly string[] = ["{workspace}/notes", "{workspace}/exercises", "{workspace}/data"];

// The database with its journal files and the backups hold everything the user
// has; no tool may read or overwrite them, whatever roots a caller adds.
const PROTECTED_FILE_NAMES = new Set(["quenlow.db", "quenlow.db-wal", "quenlow.db-shm", "quenlow.db-journal"]);
const BACKUPS_FOLDER = "{workspace}/backups";

const DRIVE_PREFIX = /^[A-Za-z]:/;

/**
 * The normal form of a path: "/" separators, "." and ".." resolved, no empty
 * segments, a lower-cased drive letter. Segments keep their case: names on
 * this system are case-sensitive.
 */
export function normalizePath(path: string): string {
  let rest = path.replace(/\\/g, "/");
  let prefix = "";
  if (rest.startsWith("//?/")) {
    prefix = "//?/";
    rest = rest.slice(4);
  }
  if (DRIVE_PREFIX.test(rest)) {
    prefix += `${rest.slice(0, 2).toLowerCase()}/`;
    rest = rest.slice(2);
  }
  const kept: string[] = [];
  for (const segment of rest.replace(/^\/+|\/+$/g, "").split("/")) {
    if (segment === "" || segment === ".") continue;
    if (segment === "..") kept.pop();
    else kept.push(segment);
  }
  return prefix ? prefix + kept.join("/") : `/${kept.join("/")}`;
}

function isWindowsPath(path: string): boolean {
  return DRIVE_PREFIX.test(path) || path.startsWith("\\\\") || path.startsWith("//?/");
}

function isAbsolute(path: string, windows: boolean): boolean {
  if (!windows) return path.startsWith("/");
  return /^[A-Za-z]:[\\/]/.test(path) || path.startsWith("\\\\") || path.startsWith("//");
}

function isUnder(normal: string, root: string): boolean {
  return normal === root || normal.startsWith(`${root}/`);
}

/**
 * Whether a tool may use the path: it must be absolute and lie in one of the
 * sandbox roots or the extra roots ("{workspace}" stands for the workspace),
 * and must not be the database, its journal files or a backup. With an empty
 * workspace (the folder was not resolved) nothing is inside.
 */
export function isPathInsideWorkspace(path: string, workspace: string, extraRoots: readonly string[] = []): boolean {
  if (!workspace) return false;
  const windows = isWindowsPath(workspace);
  // On this system "\" is an ordinary character of a file name; reading it as
  // a separator would check another file than the one the host opens.
  if (!windows && path.includes("\\")) return false;
  if (!isAbsolute(path, windows)) return false;

  const normal = normalizePath(path);
  const rootOf = (root: string): string => normalizePath(root.split("{workspace}").join(workspace));
  const fileName = normal.slice(normal.lastIndexOf("/") + 1);
  if (PROTECTED_FILE_NAMES.has(fileName) || isUnder(normal, rootOf(BACKUPS_FOLDER))) return false;
  return [...SANDBOX_ROOTS, ...extraRoots].some((root) => isUnder(normal, rootOf(root)));
}

/** Raises "Path not allowed: <path>" for a path outside the sandbox. */
export function assertPathAllowed(path: string, workspace: string): void {
  if (!isPathInsideWorkspace(path, workspace)) throw new Error(`Path not allowed: ${path}`);
}
