// @vitest-environment jsdom
import { cleanup, render, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data/database";
import { openPageDatabase } from "../data/testing/databases";
import { noteStore } from "../notes";
import { emptyNotes } from "../notes/testing/noteDatabase";
import { LifecycleManager } from "./LifecycleManager";
import { requestQuit } from "./testing/quitRequest";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(() => emptyNotes(db, { loaded: true }));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

// By title, which SQLite orders by code point: 乙 before 甲.
const stored = async () =>
  (await db.select<{ title: string; content: string }>("SELECT title, content FROM notes ORDER BY title")).map(
    (row) => [row.title, row.content],
  );
const versionCount = async () => (await db.select<{ n: number }>("SELECT COUNT(*) AS n FROM note_versions"))[0].n;

/** Two notes with unsaved drafts, as the editor leaves them with 自动保存 off. */
async function notesWithDrafts() {
  const a = (await noteStore.getState().create({ title: "甲", content: "<p>旧</p>" }))!;
  const b = (await noteStore.getState().create({ title: "乙" }))!;
  noteStore.getState().keepDraft(a.id, { title: "甲二", content: "<p>新</p>" });
  noteStore.getState().keepDraft(b.id, { title: "乙二", content: "" });
  return { a, b };
}

describe("quitting with unsaved notes", () => {
  it("writes every draft's title and content before the host may quit, without a version", async () => {
    await notesWithDrafts();
    const versions = await versionCount();
    render(<LifecycleManager actions={{}} />);
    const work = requestQuit();
    expect(work).toHaveLength(1);
    await Promise.all(work);
    expect(await stored()).toEqual([
      ["乙二", ""],
      ["甲二", "<p>新</p>"],
    ]);
    expect(await versionCount()).toBe(versions);
    expect(noteStore.getState().drafts).toEqual({});
  });

  it("writes them when the page is hidden for good", async () => {
    await notesWithDrafts();
    render(<LifecycleManager actions={{}} />);
    window.dispatchEvent(new Event("pagehide"));
    await waitFor(async () => expect(await stored()).toEqual([["乙二", ""], ["甲二", "<p>新</p>"]]), { timeout: 5000 });
  });

  it("logs a draft it cannot write and keeps it, and still writes the others", async () => {
    const { a } = await notesWithDrafts();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await db.execute(
      `CREATE TRIGGER refuse_a BEFORE UPDATE ON notes WHEN OLD.id = '${a.id}' BEGIN SELECT RAISE(ABORT, 'disk full'); END`,
    );
    try {
      render(<LifecycleManager actions={{}} />);
      await Promise.all(requestQuit());
    } finally {
      await db.execute("DROP TRIGGER refuse_a");
    }
    expect(await stored()).toEqual([
      ["乙二", ""],
      ["甲", "<p>旧</p>"],
    ]);
    expect(warn).toHaveBeenCalledWith("[noteStore] Update failed:", expect.anything());
    expect(Object.keys(noteStore.getState().drafts)).toEqual([a.id]);
  });
});
