// Renders diagrams onto a RecordingContext for tests, and runs a kind
// through the hostile configs that AI results and stored rows can carry.
//
//   const ctx = renderRecorded({ kind: "diagram:venn", config }, { width: 800, height: 600 });
//   expect(ctx.texts().map((t) => t.text)).toContain("A");
//
//   for (const [label, config] of hostileVariants(sampleConfig)) {
//     expect(renderProblem({ kind: "diagram:venn", config }), label).toBeUndefined();
//   }
import { OmniDraw } from "../index";
import { Coord2D } from "../coords";
import type { DiagramRenderer, DrawingContext, OmniDiagram, RenderOptions, Viewport } from "../types";
import { DrawingBudgetExceeded, RecordingContext } from "./recordingContext";

export interface RecordedRenderOptions {
  /** Drawing area in CSS pixels [800 × 600]. */
  width?: number;
  height?: number;
  /** Device pixel ratio; the backing store is width·dpr × height·dpr [1]. */
  dpr?: number;
  options?: RenderOptions;
  maxOperations?: number;
}

/** Draws a document through OmniDraw.render, as the canvas view does, and returns what was drawn. */
export function renderRecorded(diagram: OmniDiagram, settings: RecordedRenderOptions = {}): RecordingContext {
  const { width = 800, height = 600, dpr = 1, options = {} } = settings;
  const surface = { width: Math.round(width * dpr), height: Math.round(height * dpr), getContext: () => ctx as unknown as DrawingContext };
  const ctx = new RecordingContext(surface, settings.maxOperations);
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  ctx.clear();
  OmniDraw.render(diagram, surface, { ...options, dpr });
  return ctx;
}

/** Calls one renderer directly with a render context of the given size (and a Coord2D when a viewport is given). */
export function renderWith(
  renderer: DiagramRenderer,
  config: unknown,
  settings: { width?: number; height?: number; viewport?: Viewport; maxOperations?: number } = {},
): RecordingContext {
  const { width = 800, height = 600 } = settings;
  const ctx = new RecordingContext({ width, height }, settings.maxOperations);
  const coord2D = settings.viewport ? new Coord2D(width, height, settings.viewport) : undefined;
  renderer(config, { ctx: ctx as unknown as DrawingContext, width, height, coord2D });
  return ctx;
}

/**
 * What went wrong drawing a document, or undefined when it drew safely: it
 * must not throw, must stay within the drawing budget (no endless loop), and
 * must leave save() and restore() balanced.
 */
export function renderProblem(diagram: OmniDiagram, settings: RecordedRenderOptions = {}): string | undefined {
  const drawn = drawSafely(diagram, settings);
  return "problem" in drawn ? drawn.problem : undefined;
}

function drawSafely(diagram: OmniDiagram, settings: RecordedRenderOptions = {}): { ctx: RecordingContext } | { problem: string } {
  let ctx: RecordingContext;
  try {
    ctx = renderRecorded(diagram, settings);
  } catch (error) {
    if (error instanceof DrawingBudgetExceeded) return { problem: error.message };
    return { problem: `threw ${error instanceof Error ? `${error.name}: ${error.message}` : String(error)}` };
  }
  if (ctx.depth !== 0) return { problem: `left ${ctx.depth} save() call(s) without restore()` };
  return { ctx };
}

/** Values of the wrong type or out of range that an untrusted config may hold anywhere. */
export const HOSTILE_VALUES: readonly [string, unknown][] = [
  ["null", null],
  ["false", false],
  ["zero", 0],
  ["negative", -5],
  ["NaN", Number.NaN],
  ["Infinity", Number.POSITIVE_INFINITY],
  ["huge number", 1e12],
  ["tiny number", 1e-12],
  ["text", "abc"],
  ["empty text", ""],
  ["object", { a: 1 }],
  ["empty list", []],
  ["list of nulls", [null, null, null]],
  ["list of numbers", [1, -2, 3]],
];

/** Whole configs that are not objects at all, and objects with inherited-looking keys. */
export const HOSTILE_CONFIGS: readonly [string, unknown][] = [
  ...HOSTILE_VALUES,
  ["proto keys", JSON.parse('{"__proto__": {"x": 1}, "constructor": 5, "toString": "x"}')],
];

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * Variants of a valid sample config, each with one field (at any depth, in
 * objects and in the first item of lists) replaced by a hostile value, and
 * each list blown up to 100,000 copies of its first item. Together with
 * HOSTILE_CONFIGS they cover what AI output and old rows do to a renderer.
 */
export function hostileVariants(sample: unknown, maxDepth = 4): [string, unknown][] {
  const variants: [string, unknown][] = HOSTILE_CONFIGS.map(([label, value]) => [`config = ${label}`, value]);
  const walk = (value: unknown, path: string, replace: (next: unknown) => unknown, depth: number) => {
    if (depth > maxDepth) return;
    if (Array.isArray(value)) {
      if (value.length > 0) {
        variants.push([`${path} with 100000 items`, replace(Array.from({ length: 100_000 }, () => value[0]))]);
        walk(value[0], `${path}[0]`, (next) => replace([next, ...value.slice(1)]), depth + 1);
      }
      return;
    }
    if (!isRecord(value)) return;
    for (const key of Object.keys(value)) {
      const at = path === "" ? key : `${path}.${key}`;
      const set = (next: unknown) => replace({ ...value, [key]: next });
      for (const [label, bad] of HOSTILE_VALUES) variants.push([`${at} = ${label}`, set(bad)]);
      walk(value[key], at, set, depth + 1);
    }
  };
  walk(sample, "", (next) => next, 0);
  return variants;
}

/** What the hostile variants of a sample drew: each notice with the variants that showed it, and the problems. */
export interface HostileSweep {
  /** Variants that threw, ran away or left save() open, with what went wrong. */
  problems: string[];
  /** For each notice some variant drew, the labels of those variants in sweep order; variants that drew none are left out. */
  notices: Record<string, string[]>;
}

/**
 * Draws every hostile variant of a sample and sorts them by the first of the
 * kind's `notices` they drew. A kind that catches its own failures draws its
 * error text then, so listing that text among the notices is what lets a
 * sweep see a failure at all.
 */
export function hostileSweep(kind: string, sample: unknown, notices: readonly string[]): HostileSweep {
  const sweep: HostileSweep = { problems: [], notices: {} };
  for (const [label, config] of hostileVariants(sample)) {
    const drawn = drawSafely({ kind, config });
    if ("problem" in drawn) {
      sweep.problems.push(`${label}: ${drawn.problem}`);
      continue;
    }
    const notice = noticeDrawn(drawn.ctx, notices);
    if (notice !== undefined) (sweep.notices[notice] ??= []).push(label);
  }
  return sweep;
}

/** The first of the notices among the texts drawn, if any. */
export function noticeDrawn(ctx: RecordingContext, notices: readonly string[]): string | undefined {
  return ctx.texts().find((t) => notices.includes(t.text))?.text;
}

/** The sweep labels of a field replaced by each of the named hostile values. */
export function variantLabels(path: string, values: readonly string[]): string[] {
  return values.map((value) => `${path} = ${value}`);
}

/** The sweep labels of a whole config replaced by each hostile config. */
export const WHOLE_CONFIG_LABELS: readonly string[] = HOSTILE_CONFIGS.map(([label]) => `config = ${label}`);
