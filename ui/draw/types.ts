import type { OmniDiagram } from "./engine/types";

export const DRAW_ENGINES = ["geogebra", "omnidraw"] as const;
export type DrawEngine = (typeof DRAW_ENGINES)[number];

/** One style operation applied to a GeoGebra object after the commands. */
export interface StyleOp {
  type: string;
  name: string;
  args: unknown[];
}

/** Settings and elements that came with a drawing; the system only merges and counts them. */
export interface DrawScript {
  settings: Record<string, unknown>;
  elements: unknown[];
}

export interface DrawTab {
  id: string;
  title: string;
  engine: DrawEngine;
  /** The GeoGebra app: "graphing" or "3d". */
  appType: string;
  /** The chat session that opened the tab, or "". */
  sessionId: string;
  commands: string[];
  styleOps: StyleOp[];
  script: DrawScript;
  omniDiagram?: OmniDiagram;
  closed: boolean;
  createdAt: number;
}

export function emptyScript(): DrawScript {
  return { settings: {}, elements: [] };
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/**
 * A script in the shape every update relies on: settings an object, elements
 * a list. A script without elements (the column's default "{}" among them)
 * gets an empty list, so later updates still append to it.
 */
export function normaliseScript(value: unknown): DrawScript {
  if (!isRecord(value)) return emptyScript();
  return {
    ...value,
    settings: isRecord(value.settings) ? value.settings : {},
    elements: Array.isArray(value.elements) ? value.elements : [],
  };
}
