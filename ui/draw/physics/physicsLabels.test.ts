// Every physics sample, drawn as a student sees it: no two labels cover each
// other and none leaves the canvas.
import { describe, expect, it } from "vitest";
import { overlappingTexts, render, textsOutside } from "../engine/testing/readers";

interface KindSamples {
  kind: string;
  samples: unknown[];
}

const SAMPLES = Object.values(import.meta.glob<KindSamples>("./*.samples.json", { eager: true, import: "default" })).flatMap(({ kind, samples }) =>
  samples.map((config, i) => [`${kind} sample ${i + 1}`, kind, config] as const),
);

describe("physics labels", () => {
  it.each(SAMPLES)("%s keeps its labels apart and inside the canvas", (_, kind, config) => {
    const ctx = render(kind, config, 800, 600);
    expect(overlappingTexts(ctx)).toEqual([]);
    expect(textsOutside(ctx, 800, 600)).toEqual([]);
  });
});
