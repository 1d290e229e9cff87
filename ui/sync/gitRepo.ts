// The git operations of a sync: the working copy's repository, its remote,
// commits and pushes. Every network call goes through gitHttpClient and
// authenticates with the access token.
import "./bufferGlobal";
import git, { type AuthCallback } from "isomorphic-git";
import { errorText } from "../bridge/errorText";
import { branchFetchClient, gitHttpClient } from "./gitHttpClient";
import { exists, makeFolders, type WorkingCopy } from "./workingCopy";

export interface GitTarget {
  repoUrl: string;
  branch: string;
  deviceName: string;
  /** The access token as the server takes it. */
  token: string;
}

const EMAIL_DOMAIN = "devices.quenlow.invalid";

export function commitIdentity(deviceName: string): { name: string; email: string } {
  return { name: deviceName, email: `${deviceName}@${EMAIL_DOMAIN}` };
}

function credentials(token: string): AuthCallback {
  return () => ({ username: "x-access-token", password: token });
}

function network(target: GitTarget) {
  return { http: gitHttpClient, onAuth: credentials(target.token) };
}

// A fetch of the configured branch, whatever branch the server's HEAD names.
function fetching(target: GitTarget) {
  return { http: branchFetchClient(target.branch), onAuth: credentials(target.token) };
}

/** Makes the working copy's repository ready, pointing "origin" at the configured address. */
export async function ensureRepo(target: GitTarget, copy: WorkingCopy): Promise<void> {
  const { fs, dir } = copy;
  if (await exists(copy, `${dir}/.git`)) {
    try {
      await git.setConfig({ fs, dir, path: "remote.origin.url", value: target.repoUrl });
    } catch {
      await git.addRemote({ fs, dir, remote: "origin", url: target.repoUrl, force: true }).catch(() => undefined);
    }
    return;
  }
  // An empty repository has no branch to clone, so the copy starts empty and
  // fetches the branch when the remote has it.
  await makeFolders(copy, dir);
  await git.init({ fs, dir, defaultBranch: target.branch });
  await git.addRemote({ fs, dir, remote: "origin", url: target.repoUrl });
}

/** What a long git operation reports: its phase, and how far it is when it knows. */
export type GitProgress = (phase: string, loaded: number, total: number | undefined) => void;

// Whether the copy holds a commit of the branch: a fetch then only brings
// what is new since it.
async function holdsBranch(target: GitTarget, copy: WorkingCopy): Promise<boolean> {
  const { fs, dir, cache } = copy;
  try {
    const oid = await git.resolveRef({ fs, dir, ref: `refs/heads/${target.branch}` });
    await git.readCommit({ fs, dir, cache, oid });
    return true;
  } catch {
    return false;
  }
}

/**
 * Fetches the branch: shallow (its last commit only) into a copy that holds
 * none of it yet, otherwise what it gained since the copy's commit. Answers
 * the remote's head commit, or null when it has no such branch.
 */
export async function fetchBranch(target: GitTarget, copy: WorkingCopy, progress?: GitProgress): Promise<string | null> {
  const refs = await git.listServerRefs({ ...network(target), url: target.repoUrl, prefix: `refs/heads/${target.branch}` });
  const head = refs.find((ref) => ref.ref === `refs/heads/${target.branch}`);
  if (!head) return null;
  const { fs, dir, cache } = copy;
  const depth = (await holdsBranch(target, copy)) ? undefined : 1;
  await git.fetch({
    fs,
    dir,
    cache,
    ...fetching(target),
    remote: "origin",
    ref: target.branch,
    singleBranch: true,
    depth,
    tags: false,
    onProgress: progress && ((event) => progress(event.phase, event.loaded, event.total)),
  });
  return head.oid;
}

type Walk = "found" | "complete" | "cut";

// Walks the history of `commit` held in the copy: "found" when it reaches
// `ancestor`, "complete" when every line of it ends at a first commit, "cut"
// when a line ends where a shallow fetch stopped.
async function walkHistory(copy: WorkingCopy, commit: string, ancestor: string): Promise<Walk> {
  const { fs, dir, cache } = copy;
  const seen = new Set([commit]);
  const queue = [commit];
  let cut = false;
  while (queue.length > 0) {
    const oid = queue.shift() as string;
    let parents: string[];
    try {
      parents = (await git.readCommit({ fs, dir, cache, oid })).commit.parent;
    } catch {
      cut = true;
      continue;
    }
    for (const parent of parents) {
      if (parent === ancestor) return "found";
      if (seen.has(parent)) continue;
      seen.add(parent);
      queue.push(parent);
    }
  }
  return cut ? "cut" : "complete";
}

// How far back a history is fetched, at most, looking for the last synced commit.
const DEEPEST = 4096;

/**
 * Whether `ancestor` is in the history of the branch's head `commit`: false
 * when the history was rewritten (a force-push) since `ancestor` was synced.
 * The shallow copy is deepened as far as the search needs.
 */
export async function hasAncestor(target: GitTarget, copy: WorkingCopy, commit: string, ancestor: string): Promise<boolean> {
  if (commit === ancestor) return true;
  const { fs, dir, cache } = copy;
  for (let depth = 8; ; depth *= 4) {
    const walk = await walkHistory(copy, commit, ancestor);
    if (walk !== "cut") return walk === "found";
    if (depth > DEEPEST) return false;
    await git.fetch({ fs, dir, cache, ...fetching(target), remote: "origin", ref: target.branch, singleBranch: true, depth, relative: true, tags: false });
  }
}

/** Points the branch at `commit` (or leaves it without commits) and checks it out. */
export async function resetTo(target: GitTarget, copy: WorkingCopy, commit: string | null): Promise<void> {
  const { fs, dir, cache } = copy;
  const branchRef = `refs/heads/${target.branch}`;
  if (commit) {
    await git.writeRef({ fs, dir, ref: branchRef, value: commit, force: true });
    await git.checkout({ fs, dir, cache, ref: target.branch, force: true });
    return;
  }
  await git.writeRef({ fs, dir, ref: "HEAD", value: branchRef, symbolic: true, force: true });
  await git.deleteRef({ fs, dir, ref: branchRef }).catch(() => undefined);
}

/** A file of a commit as text, or null when the commit has no such file. */
export async function readFileAt(copy: WorkingCopy, commit: string, path: string): Promise<string | null> {
  try {
    const { blob } = await git.readBlob({ fs: copy.fs, dir: copy.dir, cache: copy.cache, oid: commit, filepath: path });
    return new TextDecoder().decode(blob);
  } catch (error) {
    if ((error as { code?: string }).code === "NotFoundError") return null;
    throw error;
  }
}

/** The ids of the files of a folder of a commit, by name; none when the commit has no such folder. */
export async function folderIds(copy: WorkingCopy, commit: string, folder: string): Promise<Map<string, string>> {
  try {
    const { tree } = await git.readTree({ fs: copy.fs, dir: copy.dir, cache: copy.cache, oid: commit, filepath: folder });
    return new Map(tree.filter((entry) => entry.type === "blob").map((entry) => [entry.path, entry.oid]));
  } catch (error) {
    if ((error as { code?: string }).code === "NotFoundError") return new Map();
    throw error;
  }
}

/** The id git gives a file of this text. */
export async function textId(text: string): Promise<string> {
  return (await git.hashBlob({ object: text })).oid;
}

/**
 * Stages the written files by their content (a file rewritten within the
 * same millisecond as the checkout, at the same size, would look unchanged to
 * a status check's file times), commits (also when nothing changed) and
 * pushes the branch; `committed` hears of the commit before it is pushed.
 * The files not written stay as the checkout left them.
 */
export async function commitAndPush(
  target: GitTarget,
  copy: WorkingCopy,
  message: string,
  written: readonly string[],
  progress?: GitProgress,
  committed?: (commit: string) => Promise<void>,
): Promise<string> {
  const { fs, dir, cache } = copy;
  for (const filepath of written) await git.add({ fs, dir, cache, filepath });
  const identity = commitIdentity(target.deviceName);
  const commit = await git.commit({ fs, dir, cache, message, author: identity, committer: identity });
  await committed?.(commit);
  const result = await git.push({
    fs,
    dir,
    cache,
    ...network(target),
    remote: "origin",
    ref: target.branch,
    onProgress: progress && ((event) => progress(event.phase, event.loaded, event.total)),
  });
  if (!result.ok) throw new Error(result.error ?? "push rejected");
  return commit;
}

/** How the server answers for the repository: "empty" when it has no branch yet (the first push makes one). */
export type ConnectionState = "connected" | "empty" | "failed";

/** Asks the server for the repository's branches with these credentials. */
export async function checkConnection(target: Pick<GitTarget, "repoUrl" | "token">): Promise<ConnectionState> {
  try {
    const refs = await git.listServerRefs({ http: gitHttpClient, onAuth: credentials(target.token), url: target.repoUrl, prefix: "refs/heads/" });
    return refs.length === 0 ? "empty" : "connected";
  } catch (error) {
    console.warn("[git-client] connection test failed:", errorText(error));
    return "failed";
  }
}
