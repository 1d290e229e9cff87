// The process-wide map from kind id to renderer. A Map, so that a kind such
// as "constructor" or "__proto__" is simply unknown.
import type { DiagramKindDescriptor, DiagramRenderer } from "./types";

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

/** Registers the kinds of one group in the group's order and answers their ids in that order. */
export function registerGroup<Kind extends DiagramKindDescriptor>(kinds: readonly Kind[]): Kind["id"][] {
  for (const kind of kinds) registerRenderer(kind.id, kind.render);
  return kinds.map((kind) => kind.id);
}
