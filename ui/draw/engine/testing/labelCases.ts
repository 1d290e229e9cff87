// The rows of a labels table test: every sample of a folder's kinds, at the
// full-screen panel's size and at the card's size.

export interface KindSamples {
  kind: string;
  samples: unknown[];
}

const SIZES: [number, number][] = [
  [800, 600],
  [600, 400],
];

/** One row per sample and size: its name, the kind, the config, the width and the height. */
export const labelCases = (files: Record<string, KindSamples>) =>
  Object.values(files).flatMap(({ kind, samples }) =>
    samples.flatMap((config, i) => SIZES.map(([width, height]) => [`${kind} sample ${i + 1} on ${width} × ${height}`, kind, config, width, height] as const)),
  );
