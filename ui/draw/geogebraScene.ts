// Replaying a GeoGebra tab's commands and style operations into an applet.
// The applet runs in a frame of its own, so every call is asynchronous.
import { tableEntry } from "./engine/core";
import type { StyleOp } from "./types";

/** The applet calls the page makes, answered by the applet frame. */
export interface GeoGebraApi {
  call(method: GeoGebraMethod, ...args: unknown[]): Promise<unknown>;
}

export const GEOGEBRA_METHODS = [
  "setErrorDialogsActive",
  "setRepaintActive",
  "evalCommand",
  "setColor",
  "setLineStyle",
  "setCaption",
  "setLabelVisible",
  "setFixed",
  "setFilling",
  "getAllObjectNames",
  "deleteObject",
  "reset",
] as const;
export type GeoGebraMethod = (typeof GEOGEBRA_METHODS)[number];

const STYLE_CALLS: Record<string, { method: GeoGebraMethod; argCount: number }> = {
  setColor: { method: "setColor", argCount: 3 },
  setLineStyle: { method: "setLineStyle", argCount: 1 },
  setCaption: { method: "setCaption", argCount: 1 },
  showLabel: { method: "setLabelVisible", argCount: 1 },
  setFixed: { method: "setFixed", argCount: 1 },
  setFilling: { method: "setFilling", argCount: 1 },
};

const ignore = () => undefined;

/** The applet call of a style operation, or undefined for an entry that is no operation this view knows. */
function styleCallOf(op: unknown): { method: GeoGebraMethod; argCount: number } | undefined {
  if (typeof op !== "object" || op === null) return undefined;
  const { type, name } = op as Partial<Record<keyof StyleOp, unknown>>;
  return typeof type === "string" && typeof name === "string" ? tableEntry(STYLE_CALLS, type) : undefined;
}

/** A malformed entry as the warning shows it; JSON that cannot be written (a cycle, a big integer) shows as text. */
function describeEntry(op: unknown): string {
  try {
    return JSON.stringify(op) ?? String(op);
  } catch {
    return String(op);
  }
}

/**
 * Applies the operations in order. The list comes from the stored tab, so an
 * entry that is no known operation (null, a number, an unknown type, a name
 * that is no text) is skipped with a warning and the rest still apply.
 */
export async function applyStyleOps(api: GeoGebraApi, ops: readonly StyleOp[]): Promise<void> {
  for (const op of ops) {
    const call = styleCallOf(op);
    if (!call) {
      console.warn(`[GeoGebraCanvas] Style op skipped: ${describeEntry(op)}`);
      continue;
    }
    const args = Array.isArray(op.args) ? op.args : [];
    try {
      await api.call(call.method, op.name, ...args.slice(0, call.argCount));
    } catch (error) {
      console.warn(`[GeoGebraCanvas] Style op failed: ${op.type}(${op.name}, ${args.join(", ")})`, error);
    }
  }
}

async function objectNames(api: GeoGebraApi): Promise<string[]> {
  const names = await api.call("getAllObjectNames");
  return Array.isArray(names) ? names.filter((n): n is string => typeof n === "string") : [];
}

export async function hideAllLabels(api: GeoGebraApi): Promise<void> {
  let names: string[];
  try {
    names = await objectNames(api);
  } catch {
    return;
  }
  for (const name of names) await api.call("setLabelVisible", name, false).catch(ignore);
}

/**
 * Evaluates the commands and applies the style operations with repainting
 * paused. Labels are hidden before the style operations, so that an explicit
 * "showLabel" operation takes effect.
 */
export async function applyGeoGebraScene(api: GeoGebraApi, commands: readonly string[], ops: readonly StyleOp[]): Promise<void> {
  await api.call("setRepaintActive", false).catch(ignore);
  for (const command of commands) await api.call("evalCommand", command).catch(ignore);
  await hideAllLabels(api);
  await applyStyleOps(api, ops);
  await api.call("setRepaintActive", true).catch(ignore);
}

/** Removes every object, or resets the applet when the objects cannot be listed. */
export async function clearApplet(api: GeoGebraApi): Promise<void> {
  let names: string[];
  try {
    names = await objectNames(api);
  } catch {
    await api.call("reset").catch(ignore);
    return;
  }
  for (const name of names) await api.call("deleteObject", name).catch(ignore);
}

/** The commands to evaluate when the list changes: only the added ones when it grew at its end, else all after a clear. */
export function replayPlan(applied: readonly string[], next: readonly string[]): { clear: boolean; commands: readonly string[] } {
  const grew = next.length > applied.length && applied.every((command, i) => next[i] === command);
  return grew ? { clear: false, commands: next.slice(applied.length) } : { clear: true, commands: next };
}
