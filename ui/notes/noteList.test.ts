// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { notePreview, visibleNotes } from "./noteList";
import type { NoteSummary } from "./types";

function note(id: string, fields: Partial<NoteSummary> = {}): NoteSummary {
  return {
    id,
    title: id,
    excerpt: "",
    tags: [],
    subject: "",
    pinned: false,
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt: "2026-01-01T00:00:00.000Z",
    ...fields,
  };
}

describe("visibleNotes", () => {
  const notes = [
    note("old", { title: "函数笔记", updatedAt: "2026-01-01T00:00:00.000Z" }),
    note("new", { title: "Vectors", updatedAt: "2026-03-01T00:00:00.000Z", tags: ["physics"] }),
    note("pinned", { title: "英语", pinned: true, updatedAt: "2025-01-01T00:00:00.000Z", tags: ["Grammar"] }),
  ];

  it.each<[string, string, string[]]>([
    ["no search shows all, pinned first, then newest", "", ["pinned", "new", "old"]],
    ["an upper-case word finds a lower-case title", "VECT", ["new"]],
    ["a tag matches only in the same case", "PHYSICS", []],
    ["a tag matches as typed", "phys", ["new"]],
    ["a tag in its own case", "Gram", ["pinned"]],
    ["a Chinese title", "函数", ["old"]],
  ])("%s", (_, search, expected) => {
    expect(visibleNotes(notes, search).map((n) => n.id)).toEqual(expected);
  });
});

describe("notePreview", () => {
  it.each<[string, string, string]>([
    ["paragraph tags are not shown", "<p>二次函数的顶点</p>", "二次函数的顶点"],
    ["blocks stay apart", "<h1>标题</h1><p>第一段</p><ul><li><p>一</p></li><li><p>二</p></li></ul>", "标题 第一段 一 二"],
    ["inline marks join their text", "<p>a<strong>b</strong>c</p>", "abc"],
    ["markup in text stays text", "<p>&lt;b&gt;x&lt;/b&gt;</p>", "<b>x</b>"],
    ["nothing runs or shows from a script", "<p>x</p><script>window.ran = true</script><img src=x onerror=\"window.ran=true\">", "x"],
    ["empty content", "", ""],
  ])("%s", (_, html, expected) => {
    expect(notePreview(html)).toBe(expected);
    expect((window as { ran?: boolean }).ran).toBeUndefined();
  });

  it("keeps the first 120 characters, counting characters rather than UTF-16 units", () => {
    const text = "𝑥".repeat(130);
    expect(Array.from(notePreview(`<p>${text}</p>`))).toHaveLength(120);
    expect(notePreview(`<p>${"字".repeat(121)}</p>`)).toBe("字".repeat(120));
  });

  it.each<[string, string, string]>([
    ["text after a large image", `<p><img src="data:image/png;base64,${"A".repeat(200_000)}"></p><p>${"后".repeat(130)}</p>`, "后".repeat(120)],
    ["a long note whose start is cut inside an entity", `<p>${"字".repeat(4_090)}&amp;${"尾".repeat(100)}</p>`, "字".repeat(120)],
    ["markup cut where the text is short", `${"<b></b>".repeat(700)}<p>${"x".repeat(110)}&amp;&amp;</p>`, `${"x".repeat(110)}&&`],
  ])("reads as much of a long note as its preview needs: %s", (_case, html, expected) => {
    expect(notePreview(html)).toBe(expected);
  });
});
