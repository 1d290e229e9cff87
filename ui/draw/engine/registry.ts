// The process-wide map from kind id to renderer. A Map, so that a kind such
// as "constructor" or "__proto__" is simply unknown.
import type { DiagramRenderer } from "./types";

const renderers = new Map<string, DiagramRenderer>();

export function registerRenderer(kind: string, renderer: DiagramRenderer): void {
  if (renderers.has(kind)) {
    console.warn(`[OmniDraw] Renderer for kind "${kind}" is already registered and will be overwritten.`);
  }
  renderers.set(kind, renderer);
}

export function getRenderer(kind: string): DiagramRenderer | undefined {
  return renderers.get(kind);
}

/** The kind ids registered so far, in the order they were first registered. */
export function registeredKinds(): string[] {
  return [...renderers.keys()];
}

/**
 * Registers the kinds of one group that have a renderer, in the group's
 * fixed order, and answers their ids in that order. The groups hand over a
 * complete map, so that a kind without a renderer fails to compile; a kind
 * missing from the map is skipped all the same.
 */
export function registerGroup<Kind extends string>(order: readonly Kind[], group: Partial<Record<Kind, DiagramRenderer>>): Kind[] {
  const registered: Kind[] = [];
  for (const kind of order) {
    const renderer = Object.prototype.hasOwnProperty.call(group, kind) ? group[kind] : undefined;
    if (renderer === undefined) continue;
    registerRenderer(kind, renderer);
    registered.push(kind);
  }
  return registered;
}
