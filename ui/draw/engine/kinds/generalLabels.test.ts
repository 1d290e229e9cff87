// Every general sample (charts, maps, tables, pictures), drawn as a student
// sees it: no two labels cover each other and none leaves the canvas.
import { describe, expect, it } from "vitest";
import { labelCases } from "../testing/labelCases";
import type { KindSamples } from "../testing/labelCases";
import { overlappingTexts, render, textsOutside } from "../testing/readers";

const SAMPLES = labelCases(import.meta.glob<KindSamples>("./*.samples.json", { eager: true, import: "default" }));

describe("general labels", () => {
  it.each(SAMPLES)("%s keeps its labels apart and inside the canvas", (_, kind, config, width, height) => {
    const ctx = render(kind, config, width, height);
    expect(overlappingTexts(ctx)).toEqual([]);
    expect(textsOutside(ctx, width, height)).toEqual([]);
  });
});
