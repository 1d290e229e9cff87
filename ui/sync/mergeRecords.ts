// How a table's local rows and the repository's rows come together.
import { sameRecord, type RecordMap, type SyncRecord } from "./syncRecord";

export type SyncStrategy = "merge" | "remote-overwrite" | "local-overwrite";

export interface MergeResult {
  /** The table as it stands after the merge. */
  merged: RecordMap;
  /** Records of the remote side that must be written locally. */
  write: SyncRecord[];
  /** Keys of local rows that must be deleted. */
  remove: string[];
}

// Where both sides changed a row: the later change time wins; where the
// local row has none, the remote side, unless local values come first.
function remoteIsNewer(local: SyncRecord, remote: SyncRecord, localFirst = false): boolean {
  if (local.updatedAt === null) return !localFirst;
  return remote.updatedAt !== null && remote.updatedAt > local.updatedAt;
}

function twoWay(local: SyncRecord, remote: SyncRecord, strategy: SyncStrategy, localFirst: boolean): boolean {
  if (strategy === "remote-overwrite") return true;
  if (strategy === "local-overwrite") return false;
  return remoteIsNewer(local, remote, localFirst);
}

/**
 * Merges the remote rows into the local ones. Without `base` (the rows both
 * sides agreed on at the last sync) the merge is two-way: every row of either
 * side stays, and where both have one the strategy decides; "remote-overwrite"
 * also removes the local rows the remote lacks. With `base` ("merge" only) it
 * is three-way: a row changed on one side only takes that side's value, a row
 * deleted on one side is deleted, and where both changed it the later change
 * time wins. `localFirst` (two-way "merge" only) keeps the local value
 * unless the remote one carries a later change time: where the history the
 * base came from was rewritten, nothing tells which side changed a row.
 */
export function mergeRecords(
  local: RecordMap,
  remote: RecordMap,
  strategy: SyncStrategy,
  base?: RecordMap,
  localFirst = false,
): MergeResult {
  const merged: RecordMap = new Map(local);
  const write: SyncRecord[] = [];
  const remove: string[] = [];
  const take = (record: SyncRecord) => {
    merged.set(record.id, record);
    write.push(record);
  };
  const drop = (id: string) => {
    merged.delete(id);
    remove.push(id);
  };
  const threeWay = base !== undefined && strategy === "merge";

  for (const [id, theirs] of remote) {
    const ours = local.get(id);
    const before = threeWay ? base.get(id) : undefined;
    if (!ours) {
      // Known at the last sync and gone here: deleted on this side.
      if (!before) take(theirs);
    } else if (sameRecord(ours, theirs)) {
      continue;
    } else if (before) {
      const oursChanged = !sameRecord(ours, before);
      const theirsChanged = !sameRecord(theirs, before);
      if (theirsChanged && (!oursChanged || remoteIsNewer(ours, theirs))) take(theirs);
    } else if (twoWay(ours, theirs, strategy, localFirst)) {
      take(theirs);
    }
  }

  for (const id of local.keys()) {
    if (remote.has(id)) continue;
    if (strategy === "remote-overwrite") drop(id);
    else if (threeWay && base.has(id)) drop(id);
  }
  return { merged, write, remove };
}
