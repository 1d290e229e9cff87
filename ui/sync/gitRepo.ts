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

/** Fetches the branch (shallow); answers the remote's head commit, or null when it has no such branch. */
export async function fetchBranch(target: GitTarget, copy: WorkingCopy): Promise<string | null> {
  const refs = await git.listServerRefs({ ...network(target), url: target.repoUrl, prefix: `refs/heads/${target.branch}` });
  const head = refs.find((ref) => ref.ref === `refs/heads/${target.branch}`);
  if (!head) return null;
  const { fs, dir } = copy;
  await git.fetch({ fs, dir, ...fetching(target), remote: "origin", ref: target.branch, singleBranch: true, depth: 1, tags: false });
  return head.oid;
}

type Walk = "found" | "complete" | "cut";

// Walks the history of `commit` held in the copy: "found" when it reaches
// `ancestor`, "complete" when every line of it ends at a first commit, "cut"
// when a line ends where a shallow fetch stopped.
async function walkHistory(copy: WorkingCopy, commit: string, ancestor: string): Promise<Walk> {
  const { fs, dir } = copy;
  const seen = new Set([commit]);
  const queue = [commit];
  let cut = false;
  while (queue.length > 0) {
    const oid = queue.shift() as string;
    let parents: string[];
    try {
      parents = (await git.readCommit({ fs, dir, oid })).commit.parent;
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
  const { fs, dir } = copy;
  for (let depth = 8; ; depth *= 4) {
    const walk = await walkHistory(copy, commit, ancestor);
    if (walk !== "cut") return walk === "found";
    if (depth > DEEPEST) return false;
    await git.fetch({ fs, dir, ...fetching(target), remote: "origin", ref: target.branch, singleBranch: true, depth, relative: true, tags: false });
  }
}

/** Points the branch at `commit` (or leaves it without commits) and checks it out. */
export async function resetTo(target: GitTarget, copy: WorkingCopy, commit: string | null): Promise<void> {
  const { fs, dir } = copy;
  const branchRef = `refs/heads/${target.branch}`;
  if (commit) {
    await git.writeRef({ fs, dir, ref: branchRef, value: commit, force: true });
    await git.checkout({ fs, dir, ref: target.branch, force: true });
    return;
  }
  await git.writeRef({ fs, dir, ref: "HEAD", value: branchRef, symbolic: true, force: true });
  await git.deleteRef({ fs, dir, ref: branchRef }).catch(() => undefined);
}

/** A file of a commit as text, or null when the commit has no such file. */
export async function readFileAt(copy: WorkingCopy, commit: string, path: string): Promise<string | null> {
  try {
    const { blob } = await git.readBlob({ fs: copy.fs, dir: copy.dir, oid: commit, filepath: path });
    return new TextDecoder().decode(blob);
  } catch (error) {
    if ((error as { code?: string }).code === "NotFoundError") return null;
    throw error;
  }
}

/** Stages every change of the working copy, commits it (also when nothing changed) and pushes the branch. */
export async function commitAndPush(target: GitTarget, copy: WorkingCopy, message: string): Promise<string> {
  const { fs, dir } = copy;
  const matrix = await git.statusMatrix({ fs, dir });
  for (const [filepath, head, workdir] of matrix) {
    if (filepath.startsWith(".git")) continue;
    // Every file present is staged by its content: a file rewritten within
    // the same millisecond as the checkout, at the same size, looks unchanged
    // to the status check's file times.
    if (workdir === 0) {
      if (head === 1) await git.remove({ fs, dir, filepath });
    } else {
      await git.add({ fs, dir, filepath });
    }
  }
  const identity = commitIdentity(target.deviceName);
  const commit = await git.commit({ fs, dir, message, author: identity, committer: identity });
  const result = await git.push({ fs, dir, ...network(target), remote: "origin", ref: target.branch });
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
