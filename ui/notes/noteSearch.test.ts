// @vitest-environment jsdom
// Finding notes by what they say, on a real database: the table narrows the
// candidates, the note's own text decides.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BridgeServer } from "../bridge/testing/bridgeServer";
import type { Database } from "../data/database";
import { openPageDatabase } from "../data/testing/databases";
import { noteRepository } from "./noteRepository";
import { findNoteTexts } from "./noteSearch";
import { emptyNotes } from "./testing/noteDatabase";

let server: BridgeServer;
let db: Database;

beforeAll(async () => {
  ({ server, db } = await openPageDatabase());
});
afterAll(() => server.stop());
beforeEach(() => emptyNotes(db, { loaded: false }));

async function insert(id: string, fields: { title?: string; content?: string; tags?: string; subject?: string; updatedAt?: string }) {
  await db.execute("INSERT INTO notes (id, title, content, tags, subject, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $6)", [
    id,
    fields.title ?? id,
    fields.content ?? "",
    fields.tags ?? "[]",
    fields.subject ?? "",
    fields.updatedAt ?? "2026-01-01T00:00:00.000Z",
  ]);
}

const found = async (search: string) => (await findNoteTexts(search, 10)).shown.map(({ note }) => note.id).sort();

describe("finding notes by a search text", () => {
  beforeEach(async () => {
    await insert("body", { title: "第三章", content: "<p>光合作用把光能变成化学能</p>" });
    await insert("split", { title: "数学", content: "<p>二次<strong>函数</strong>的顶点</p>" });
    await insert("markup", { title: "English", content: "<p>Newton's <strong>Second</strong> Law &amp; motion</p>" });
    await insert("tagged", { title: "复习", tags: '["Grammar","期中"]', subject: "英语" });
    await insert("blocks", { title: "列表", content: "<ul><li><p>一</p></li><li><p>二</p></li></ul>" });
  });

  it.each<[string, string, string[]]>([
    ["a word only the content holds", "光合作用", ["body"]],
    ["a word that markup splits", "二次函数", ["split"]],
    ["a word in any case", "second law", ["markup"]],
    ["a character the content holds as an entity", "& motion", ["markup"]],
    ["a tag in another case", "grammar", ["tagged"]],
    ["a subject", "英语", ["tagged"]],
    ["text that spans two blocks", "一二", ["blocks"]],
    ["a word that only the markup holds", "strong", []],
    ["a tag name", "<p>", []],
    ["a wildcard of SQL's LIKE", "%", []],
    ["a word no note holds", "细胞", []],
  ])("%s", async (_, search, ids) => {
    expect(await found(search)).toEqual(ids);
  });

  it("hands over the text without markup", async () => {
    const { shown } = await findNoteTexts("二次函数", 10);
    expect(shown.map(({ text }) => text)).toEqual(["二次函数的顶点"]);
  });
});

describe("many notes", () => {
  beforeEach(async () => {
    await db.transaction(async (tx) => {
      for (let i = 0; i < 130; i++) {
        const day = String(1 + (i % 28)).padStart(2, "0");
        const month = String(1 + Math.floor(i / 28)).padStart(2, "0");
        await tx.execute("INSERT INTO notes (id, title, content, created_at, updated_at) VALUES ($1, $2, $3, $4, $4)", [
          `n${String(i).padStart(3, "0")}`,
          `笔记 ${i}`,
          i % 2 === 0 ? `<p>第 ${i} 篇：牛顿<em>定律</em></p>` : `<p>第 ${i} 篇：细胞</p>`,
          `2026-${month}-${day}T08:00:00.000Z`,
        ]);
      }
    });
  });

  it("counts every match beyond those shown, and shows the most recently changed", async () => {
    const { total, shown } = await findNoteTexts("牛顿定律", 3);
    expect(total).toBe(65);
    expect(shown.map(({ note }) => note.id)).toEqual(["n128", "n126", "n124"]);
  });

  it("reads from the table only the notes that may mention the text", async () => {
    expect(await noteRepository.findMentioning("细胞", 500, 0)).toHaveLength(65);
    expect(await noteRepository.findMentioning("牛顿定律", 500, 0)).toHaveLength(65);
    expect(await noteRepository.findMentioning("第 篇", 500, 0)).toHaveLength(130);
  });

  it("without a search text counts every note and shows the most recent", async () => {
    const { total, shown } = await findNoteTexts(undefined, 2);
    expect(total).toBe(130);
    expect(shown.map(({ note, text }) => [note.id, text])).toEqual([
      ["n129", "第 129 篇：细胞"],
      ["n128", "第 128 篇：牛顿定律"],
    ]);
  });
});
