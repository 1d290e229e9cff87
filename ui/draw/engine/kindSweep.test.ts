// Every registered kind under the configs that AI output, old rows and
// imports can carry: configs that are no object at all, and valid samples
// with every field broken at once (null, lists of nulls, wrong types, huge
// counts). Each kind's own tests break one field at a time; this sweep takes
// its kinds from the registry and their samples from the kind list.
import { describe, expect, it, vi } from "vitest";

// Installed before the engine module loads, so that registration is watched.
const warnings = vi.hoisted(() => {
  const seen: unknown[][] = [];
  const original = console.warn;
  console.warn = (...args: unknown[]) => {
    seen.push(args);
    original(...args);
  };
  return seen;
});

import { ALL_KINDS, KIND_GROUPS, registeredKinds } from "./index";
import { HOSTILE_CONFIGS, renderProblem } from "./testing/renderRecorded";

/** Valid configs for every kind of the list, one per branch the kind draws. */
const SAMPLES = new Map<string, readonly unknown[]>(ALL_KINDS.map((kind) => [kind.id, kind.samples.samples]));

/** A copy of a config with every value at every depth mapped by `change`, objects and lists walked first. */
function mapDeep(value: unknown, change: (leaf: unknown) => unknown, depth = 0): unknown {
  if (depth > 6) return value;
  if (Array.isArray(value)) return change(value.map((item) => mapDeep(item, change, depth + 1)));
  if (typeof value === "object" && value !== null) {
    const entries = Object.entries(value).map(([key, item]) => [key, mapDeep(item, change, depth + 1)]);
    return depth === 0 ? Object.fromEntries(entries) : change(Object.fromEntries(entries));
  }
  return change(value);
}

/** Keeps the kind's branch selector, so that each branch is broken rather than the default one. */
const SELECTORS = ["type", "scene", "system", "style", "graphType", "topology"];

function breakFields(sample: unknown, change: (leaf: unknown) => unknown): unknown {
  const broken = mapDeep(sample, change) as Record<string, unknown>;
  for (const key of SELECTORS) {
    if (typeof sample === "object" && sample !== null && key in sample) broken[key] = (sample as Record<string, unknown>)[key];
  }
  return broken;
}

const wrongType = (leaf: unknown): unknown => {
  if (Array.isArray(leaf)) return { length: leaf.length, 0: leaf[0] };
  if (typeof leaf === "object" && leaf !== null) return ["x"];
  if (typeof leaf === "string") return 42;
  if (typeof leaf === "number") return "42";
  if (typeof leaf === "boolean") return "yes";
  return leaf;
};

/** Whole-config breakages of one valid sample. */
function brokenConfigs(sample: unknown): [string, unknown][] {
  const topLevel = (value: unknown) => Object.fromEntries(Object.keys(sample as object).map((key) => [key, value]));
  return [
    ["every field null", topLevel(null)],
    ["every field a list of nulls", topLevel([null, null, null])],
    ["every value at every depth null", breakFields(sample, (leaf) => (typeof leaf === "object" && leaf !== null ? leaf : null))],
    ["every list holding only nulls", breakFields(sample, (leaf) => (Array.isArray(leaf) ? leaf.map(() => null) : leaf))],
    ["every value of the wrong type", breakFields(sample, wrongType)],
    ["every text, number and flag of the wrong type", breakFields(sample, (leaf) => (typeof leaf === "object" && leaf !== null ? leaf : wrongType(leaf)))],
    ["every number huge", breakFields(sample, (leaf) => (typeof leaf === "number" ? 1e9 : leaf))],
    ["every number negative", breakFields(sample, (leaf) => (typeof leaf === "number" ? -1e9 : leaf))],
    ["every number not finite", breakFields(sample, (leaf) => (typeof leaf === "number" ? Number.NaN : leaf))],
    ["every list 100000 items long", breakFields(sample, (leaf) => (Array.isArray(leaf) && leaf.length > 0 ? Array.from({ length: 100_000 }, () => leaf[0]) : leaf))],
  ];
}

const WHOLE_CONFIGS: [string, unknown][] = [["empty object", {}], ["x", "x"], ...HOSTILE_CONFIGS];

describe("every registered diagram kind", () => {
  const kinds = registeredKinds();

  it("registers every kind of the list on load, group by group and each group in its order, with no kind registered twice", () => {
    expect(kinds).toEqual(ALL_KINDS.map((kind) => kind.id));
    expect(warnings.filter((args) => String(args[0]).includes("already registered"))).toEqual([]);
  });

  it.each(KIND_GROUPS.map((group) => [group.name, group] as const))("the %s group's registration answers its kinds in its order", (_name, group) => {
    expect(group.register()).toEqual(group.kinds.map((kind) => kind.id));
  });

  it.each(kinds)("%s has sample configs for this sweep", (kind) => {
    expect(SAMPLES.get(kind)?.length ?? 0).toBeGreaterThan(0);
  });

  it.each(kinds)("%s draws configs that are no object, or empty, safely", (kind) => {
    for (const [label, config] of WHOLE_CONFIGS) {
      expect(renderProblem({ kind, config }), label).toBeUndefined();
    }
    for (const [width, height] of [[0, 0], [1, 1], [1, 5000], [5000, 1]]) {
      expect(renderProblem({ kind, config: {} }, { width, height }), `${width} × ${height}`).toBeUndefined();
    }
  });

  // Each sample is drawn ten times broken, once with every list at the longest
  // a kind draws: a kind with many samples takes seconds on a busy machine.
  it.each(kinds)(
    "%s draws its samples with every field broken at once safely",
    (kind) => {
      for (const sample of SAMPLES.get(kind) ?? []) {
        expect(renderProblem({ kind, config: sample }), "the sample itself").toBeUndefined();
        for (const [label, config] of brokenConfigs(sample)) {
          expect(renderProblem({ kind, config }), `${JSON.stringify(sample).slice(0, 60)}: ${label}`).toBeUndefined();
        }
      }
    },
    90_000,
  );
});
