// Readers for untrusted diagram configs. Every config comes from outside (an
// AI tool result, a stored row, an import), so a renderer reads each field
// through these: a wrong type falls back to the default, numbers are finite,
// counts are capped and lists are bounded, and nothing here ever throws.
import type { Point } from "./types";

/** The most items a renderer takes from any one list of a config. */
export const MAX_LIST_ITEMS = 500;

/** The longest text a renderer takes from a config, in characters. */
export const MAX_TEXT_LENGTH = 2000;

/** A plain object (not an array, not null), or undefined. */
export function asRecord(value: unknown): Record<string, unknown> | undefined {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : undefined;
}

/** An own field of a config object; inherited names such as "constructor" read as absent. */
export function field(record: unknown, name: string): unknown {
  const object = asRecord(record);
  return object !== undefined && Object.prototype.hasOwnProperty.call(object, name) ? object[name] : undefined;
}

/** The entry of a fixed table under a key from a config; names such as "toString" find nothing. */
export function tableEntry<T>(table: Readonly<Record<string, T>>, key: string): T | undefined {
  return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
}

/** A finite number, or the fallback. Numeric text such as "12" is not accepted. */
export function finiteNumber(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? value : fallback;
}

/** A finite number clamped to [min, max], or the fallback. */
export function clampNumber(value: unknown, min: number, max: number, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? Math.min(max, Math.max(min, value)) : fallback;
}

/** A whole number (rounded) clamped to [min, max], or the fallback: use it for every count and loop bound. */
export function clampCount(value: unknown, min: number, max: number, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) ? Math.min(max, Math.max(min, Math.round(value))) : fallback;
}

/** Text (numbers are printed), cut to `maxLength` characters; anything else gives the fallback. */
export function asText(value: unknown, fallback = "", maxLength = MAX_TEXT_LENGTH): string {
  const text = typeof value === "string" ? value : typeof value === "number" && Number.isFinite(value) ? String(value) : undefined;
  if (text === undefined) return fallback;
  return text.length > maxLength ? Array.from(text).slice(0, maxLength).join("") : text;
}

/** A boolean, or the fallback. */
export function asBoolean(value: unknown, fallback: boolean): boolean {
  return typeof value === "boolean" ? value : fallback;
}

/** One of the allowed texts, or the fallback. */
export function oneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return typeof value === "string" && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

/** An array cut to `max` items; anything else is an empty list. */
export function asList(value: unknown, max = MAX_LIST_ITEMS): unknown[] {
  return Array.isArray(value) ? value.slice(0, Math.max(0, max)) : [];
}

/** A pair of finite numbers [x, y], or the fallback. */
export function asPoint(value: unknown, fallback?: Point): Point | undefined {
  if (Array.isArray(value) && value.length >= 2 && typeof value[0] === "number" && typeof value[1] === "number") {
    if (Number.isFinite(value[0]) && Number.isFinite(value[1])) return [value[0], value[1]];
  }
  return fallback;
}

/** The valid points of a list, at most `max` of them. */
export function asPoints(value: unknown, max = MAX_LIST_ITEMS): Point[] {
  const points: Point[] = [];
  for (const item of asList(value, max)) {
    const point = asPoint(item);
    if (point) points.push(point);
  }
  return points;
}

const HEX_COLOUR = /^#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{4}|[0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/;
const FUNCTION_COLOUR = /^(?:rgb|rgba|hsl|hsla)\(\s*[-0-9.%,\s/a-z]*\)$/i;
const NAMED_COLOUR = /^[a-zA-Z]{3,20}$/;

/**
 * A CSS colour text (hexadecimal, rgb()/hsl() or a colour name), or the
 * fallback. The canvas ignores a colour it cannot parse and keeps the last
 * one, so an unchecked colour would paint with whatever came before.
 */
export function asColour(value: unknown, fallback: string): string {
  if (typeof value !== "string") return fallback;
  const text = value.trim();
  return HEX_COLOUR.test(text) || FUNCTION_COLOUR.test(text) || NAMED_COLOUR.test(text) ? text : fallback;
}
