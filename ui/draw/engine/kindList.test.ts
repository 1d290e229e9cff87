// The kind list against what stands beside it: every kind in exactly one
// group under the group's prefix, every samples file on disk the samples of
// one listed kind, and every kind's samples drawn by its renderer as a
// diagram rather than as a notice of failure. The drawing tool's schema is
// checked against the same list in ui/tutor/tutorTools.test.ts.
import { describe, expect, it } from "vitest";
import { ALL_KINDS, KIND_GROUPS, type KindSamples } from "./index";
import { renderRecorded } from "./testing/renderRecorded";

const PREFIXES: Record<(typeof KIND_GROUPS)[number]["name"], string> = {
  physics: "physics:",
  chemistry: "chem:",
  biology: "bio:",
  general: "diagram:",
  image: "image:",
};

/** What the engine and the kinds draw when drawing failed or the kind is unknown. */
const FAILURE_TEXTS = [/渲染失败/, /渲染出错/, /图形绘制出错/, /未知图类型/];

const SAMPLE_FILES = import.meta.glob<KindSamples>("../**/*.samples.json", { eager: true, import: "default" });

describe("the kind list", () => {
  it("holds each kind once, in the one group its prefix names, and every group once", () => {
    const ids = ALL_KINDS.map((kind) => kind.id);
    expect(new Set(ids).size).toBe(ids.length);
    expect(KIND_GROUPS.map((group) => group.name)).toEqual(Object.keys(PREFIXES));
    for (const group of KIND_GROUPS) {
      expect(group.kinds.length, group.name).toBeGreaterThan(0);
      for (const { id } of group.kinds) expect(id.startsWith(PREFIXES[group.name]), `${id} in ${group.name}`).toBe(true);
    }
  });

  it("takes each kind's samples from the file beside it, and leaves no samples file without its kind", () => {
    const byKind = new Map(ALL_KINDS.map((kind) => [kind.id, kind]));
    const files = Object.entries(SAMPLE_FILES);
    expect(files.length).toBe(ALL_KINDS.length);
    for (const [path, file] of files) {
      expect(byKind.get(file.kind)?.samples, `${path} (${file.kind})`).toEqual(file);
    }
    for (const kind of ALL_KINDS) expect(kind.samples.kind, kind.id).toBe(kind.id);
  });

  it.each(ALL_KINDS.map((kind) => [kind.id, kind] as const))("%s is described for the tutor and draws each of its samples", (id, kind) => {
    expect(kind.guide.description, id).toMatch(/[\u4e00-\u9fff]/);
    expect(Object.keys(kind.guide.fields).length, id).toBeGreaterThan(0);
    expect(kind.samples.samples.length, id).toBeGreaterThan(0);
    for (const [index, config] of kind.samples.samples.entries()) {
      const drawn = renderRecorded({ kind: id, config });
      const texts = drawn.texts().map((t) => t.text);
      expect(drawn.paints().length + texts.length, `${id} sample ${index}`).toBeGreaterThan(0);
      expect(texts.filter((text) => FAILURE_TEXTS.some((pattern) => pattern.test(text))), `${id} sample ${index}`).toEqual([]);
    }
  });
});
