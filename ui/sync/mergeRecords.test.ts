import { describe, expect, it } from "vitest";
import { mergeRecords, type SyncStrategy } from "./mergeRecords";
import type { RecordMap, SyncRecord } from "./syncRecord";

function rec(id: string, title: string, updatedAt: string | null = null): SyncRecord {
  return { id, fields: { id, title, ...(updatedAt ? { updated_at: updatedAt } : {}) }, updatedAt };
}

function map(...records: SyncRecord[]): RecordMap {
  return new Map(records.map((record) => [record.id, record]));
}

function titles(records: RecordMap): Record<string, unknown> {
  return Object.fromEntries([...records.values()].map((record) => [record.id, record.fields.title]));
}

describe("mergeRecords without a base", () => {
  it.each<[SyncStrategy, SyncRecord, SyncRecord, string]>([
    ["merge", rec("a", "local"), rec("a", "remote"), "remote"],
    ["merge", rec("a", "local", "2025-01-02"), rec("a", "remote", "2025-01-01"), "local"],
    ["merge", rec("a", "local", "2025-01-01"), rec("a", "remote", "2025-01-02"), "remote"],
    ["merge", rec("a", "local", "2025-01-01"), rec("a", "remote"), "local"],
    ["merge", rec("a", "local"), rec("a", "remote", "2025-01-01"), "remote"],
    ["remote-overwrite", rec("a", "local", "2025-01-02"), rec("a", "remote", "2025-01-01"), "remote"],
    ["local-overwrite", rec("a", "local"), rec("a", "remote", "2025-01-02"), "local"],
  ])("%s of %j and %j keeps the %s value", (strategy, local, remote, winner) => {
    const { merged, write } = mergeRecords(map(local), map(remote), strategy);
    expect(merged.get("a")?.fields.title).toBe(winner);
    expect(write.map((record) => record.fields.title)).toEqual(winner === "remote" ? ["remote"] : []);
  });

  it.each<[SyncStrategy, Record<string, unknown>, string[]]>([
    ["merge", { a: "a", b: "b" }, []],
    ["local-overwrite", { a: "a", b: "b" }, []],
    ["remote-overwrite", { b: "b" }, ["a"]],
  ])("%s adds rows only the remote has; only remote-overwrite removes local-only rows", (strategy, result, removed) => {
    const { merged, remove } = mergeRecords(map(rec("a", "a")), map(rec("b", "b")), strategy);
    expect(titles(merged)).toEqual(result);
    expect(remove).toEqual(removed);
  });
});

describe("mergeRecords against the last synced rows", () => {
  const base = map(rec("same", "x"), rec("mine", "x"), rec("theirs", "x"), rec("both", "x", "1"), rec("goneHere", "x"), rec("goneThere", "x"), rec("editedGone", "x"));
  const local = map(rec("same", "x"), rec("mine", "local"), rec("theirs", "x"), rec("both", "local", "3"), rec("goneThere", "x"), rec("editedGone", "local"), rec("newHere", "n"));
  const remote = map(rec("same", "x"), rec("mine", "x"), rec("theirs", "remote"), rec("both", "remote", "2"), rec("goneHere", "x"), rec("newThere", "n"));

  it("keeps local changes, takes remote ones and carries deletions of either side", () => {
    const { merged, write, remove } = mergeRecords(local, remote, "merge", base);
    expect(titles(merged)).toEqual({ same: "x", mine: "local", theirs: "remote", both: "local", newHere: "n", newThere: "n" });
    expect(write.map((record) => record.id).sort()).toEqual(["newThere", "theirs"]);
    expect(remove.sort()).toEqual(["editedGone", "goneThere"]);
  });

  it("takes the remote value where both changed and the remote change is later", () => {
    const { merged } = mergeRecords(map(rec("a", "local", "2")), map(rec("a", "remote", "3")), "merge", map(rec("a", "x", "1")));
    expect(merged.get("a")?.fields.title).toBe("remote");
  });
});

describe("mergeRecords with local values first", () => {
  it.each<[SyncRecord, SyncRecord, string]>([
    [rec("a", "local"), rec("a", "remote"), "local"],
    [rec("a", "local"), rec("a", "remote", "2025-01-01"), "local"],
    [rec("a", "local", "2025-01-02"), rec("a", "remote", "2025-01-01"), "local"],
    [rec("a", "local", "2025-01-01"), rec("a", "remote", "2025-01-02"), "remote"],
  ])("of %j and %j keeps the %s value, and deletes nothing", (local, remote, winner) => {
    const { merged, remove } = mergeRecords(map(local, rec("l", "only here")), map(remote, rec("r", "only there")), "merge", undefined, true);
    expect(titles(merged)).toEqual({ a: winner, l: "only here", r: "only there" });
    expect(remove).toEqual([]);
  });
});
