// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data/database";
import { openPageDatabase } from "../data/testing/databases";
import { noteRepository } from "./noteRepository";
import { noteStore } from "./noteStore";
import { SNAPSHOT_DELAY_MS } from "./snapshotTimer";
import { emptyNotes, storeSettled } from "./testing/noteDatabase";
import { useNote } from "./useNote";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(async () => {
  await emptyNotes(db, { loaded: true });
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

async function newNote() {
  return (await noteStore.getState().create({ title: "笔记" }))!;
}

// Lets `ms` pass on the fake clock, then waits for the writes it started.
async function pass(ms: number) {
  await act(async () => {
    vi.advanceTimersByTime(ms);
    await storeSettled();
  });
}

const versions = async (id: string) =>
  Promise.all((await noteRepository.getVersions(id)).map(async (v) => [v.label, await noteRepository.getVersionContent(id, v.id)]));

describe("the snapshot 30 s after the last edit", () => {
  it("ten edits 29 s apart, then silence, give exactly one snapshot of the last text", async () => {
    const note = await newNote();
    const { result } = renderHook(() => useNote(note.id));
    for (let i = 1; i <= 10; i++) {
      await act(() => result.current.update(`<p>${i}</p>`));
      await pass(29_000);
    }
    expect(await versions(note.id)).toEqual([]);
    await pass(SNAPSHOT_DELAY_MS - 29_000);
    expect(await versions(note.id)).toEqual([["Snapshot", "<p>10</p>"]]);
    await pass(10 * SNAPSHOT_DELAY_MS);
    expect(await versions(note.id)).toHaveLength(1);
    const { opened } = result.current;
    expect(opened && "versions" in opened ? opened.versions.map((v) => v.label) : null).toEqual(["Snapshot"]);
  });

  it("is still taken after the screen is gone, and a return to the note restarts the same one", async () => {
    const note = await newNote();
    const first = renderHook(() => useNote(note.id));
    await act(() => first.result.current.update("<p>a</p>"));
    first.unmount();
    await pass(10_000);
    const second = renderHook(() => useNote(note.id));
    await act(() => second.result.current.update("<p>ab</p>"));
    second.unmount();
    await pass(SNAPSHOT_DELAY_MS - 1);
    expect(await versions(note.id)).toEqual([]);
    await pass(1);
    expect(await versions(note.id)).toEqual([["Snapshot", "<p>ab</p>"]]);
  });

  it("a manual save adds a version at once and leaves the timer running", async () => {
    const note = await newNote();
    const { result } = renderHook(() => useNote(note.id));
    await act(() => result.current.update("<p>x</p>"));
    await pass(5_000);
    await act(() => result.current.saveVersion());
    expect(await versions(note.id)).toEqual([["Snapshot", "<p>x</p>"]]);
    await pass(SNAPSHOT_DELAY_MS - 5_000);
    expect(await versions(note.id)).toHaveLength(2);
  });

  it("keeps the timers of two notes apart", async () => {
    const a = await newNote();
    const b = await newNote();
    const hookA = renderHook(() => useNote(a.id));
    const hookB = renderHook(() => useNote(b.id));
    await act(() => hookA.result.current.update("<p>a</p>"));
    await pass(20_000);
    await act(() => hookB.result.current.update("<p>b</p>"));
    await pass(10_000);
    expect(await versions(a.id)).toEqual([["Snapshot", "<p>a</p>"]]);
    expect(await versions(b.id)).toEqual([]);
    await pass(20_000);
    expect(await versions(b.id)).toEqual([["Snapshot", "<p>b</p>"]]);
  });

  it("does nothing when the note was deleted before the timer fired", async () => {
    const note = await newNote();
    const { result } = renderHook(() => useNote(note.id));
    await act(() => result.current.update("<p>x</p>"));
    await act(() => noteStore.getState().remove(note.id));
    await pass(SNAPSHOT_DELAY_MS);
    expect(await db.select("SELECT id FROM note_versions")).toEqual([]);
    expect(result.current.note).toBeUndefined();
  });
});
