// Every physics sample, drawn as a student sees it: no two labels cover each
// other and none leaves the canvas.
import { describe, expect, it } from "vitest";
import { overlappingTexts, render, textsOutside } from "../engine/testing/readers";

interface KindSamples {
  kind: string;
  samples: unknown[];
}

const SIZES: [number, number][] = [
  [800, 600],
  [600, 400],
];
const SAMPLES = Object.values(import.meta.glob<KindSamples>("./*.samples.json", { eager: true, import: "default" })).flatMap(({ kind, samples }) =>
  samples.flatMap((config, i) => SIZES.map(([width, height]) => [`${kind} sample ${i + 1} on ${width} × ${height}`, kind, config, width, height] as const)),
);

describe("physics labels", () => {
  it.each(SAMPLES)("%s keeps its labels apart and inside the canvas", (_, kind, config, width, height) => {
    const ctx = render(kind, config, width, height);
    expect(overlappingTexts(ctx)).toEqual([]);
    expect(textsOutside(ctx, width, height)).toEqual([]);
  });
});
