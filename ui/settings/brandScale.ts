// The brand accent tokens for a chosen theme colour. The style sheet's own
// scales belong to the default colour; any other colour gets scales mixed
// from it: towards white (light steps) and black (dark steps) in the light
// theme, towards the dark background and white in the dark theme, whose
// scale runs the other way.

export const BRAND_STEPS = [50, 100, 200, 300, 400, 500, 600, 700, 800, 900] as const;

/** The variables a colour choice overrides on the document element. */
export const BRAND_VARIABLES = [
  ...BRAND_STEPS.map((step) => `--brand-${step}`),
  "--primary",
  "--ring",
  "--sidebar-primary",
  "--sidebar-ring",
] as const;

type Rgb = readonly [number, number, number];

const WHITE: Rgb = [255, 255, 255];
const BLACK: Rgb = [0, 0, 0];
const DARK_BACKGROUND: Rgb = [0x1b, 0x1b, 0x19];

// How much of the other colour each step takes, from step 50 to 900 (500 is the colour itself).
const LIGHT_MIX: readonly [Rgb, number][] = [
  [WHITE, 0.9], [WHITE, 0.8], [WHITE, 0.64], [WHITE, 0.45], [WHITE, 0.22],
  [WHITE, 0], [BLACK, 0.14], [BLACK, 0.28], [BLACK, 0.42], [BLACK, 0.56],
];
const DARK_MIX: readonly [Rgb, number][] = [
  [DARK_BACKGROUND, 0.8], [DARK_BACKGROUND, 0.7], [DARK_BACKGROUND, 0.55], [DARK_BACKGROUND, 0.4],
  [DARK_BACKGROUND, 0.2], [WHITE, 0], [WHITE, 0.15], [WHITE, 0.32], [WHITE, 0.55], [WHITE, 0.78],
];

function parseHex(hex: string): Rgb {
  const match = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(hex);
  if (!match) throw new Error(`[themeColor] not a #rrggbb colour: ${hex}`);
  return [parseInt(match[1], 16), parseInt(match[2], 16), parseInt(match[3], 16)];
}

function toHex(rgb: Rgb): string {
  return `#${rgb.map((channel) => Math.round(channel).toString(16).padStart(2, "0")).join("")}`;
}

function mix(colour: Rgb, other: Rgb, share: number): Rgb {
  const at = (i: 0 | 1 | 2) => colour[i] * (1 - share) + other[i] * share;
  return [at(0), at(1), at(2)];
}

/** The value of every brand variable for a colour in the light or the dark theme. */
export function brandScale(hex: string, dark: boolean): Record<(typeof BRAND_VARIABLES)[number], string> {
  const colour = parseHex(hex);
  const steps = (dark ? DARK_MIX : LIGHT_MIX).map(([other, share]) => toHex(mix(colour, other, share)));
  const scale = Object.fromEntries(BRAND_STEPS.map((step, index) => [`--brand-${step}`, steps[index]]));
  const base = toHex(colour);
  return {
    ...scale,
    "--primary": base,
    "--ring": base,
    "--sidebar-primary": base,
    "--sidebar-ring": base,
  } as Record<(typeof BRAND_VARIABLES)[number], string>;
}
