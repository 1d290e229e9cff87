import { describe, expect, it } from "vitest";
import { clampFontSize, fontSizeForKey } from "./fontSize";

const press = (key: string, mods: { ctrl?: boolean; alt?: boolean; meta?: boolean } = {}) => ({
  key,
  ctrlKey: mods.ctrl ?? false,
  altKey: mods.alt ?? false,
  metaKey: mods.meta ?? false,
});

describe("clampFontSize", () => {
  it.each([
    [10, 12],
    [12, 12],
    [17.5, 17.5],
    [24, 24],
    [30, 24],
    [Number.NaN, 14],
    [Number.POSITIVE_INFINITY, 14],
    [Number.NEGATIVE_INFINITY, 14],
  ])("%s px is applied as %s px", (stored, applied) => {
    expect(clampFontSize(stored)).toBe(applied);
  });
});

describe("fontSizeForKey", () => {
  it.each([
    ["Ctrl+= from a stored 10 stores 12", press("=", { ctrl: true }), 10, 12],
    ["Ctrl++ grows by one", press("+", { ctrl: true }), 14, 15],
    ["Ctrl+= at 24 stays 24", press("=", { ctrl: true }), 24, 24],
    ["Ctrl+- shrinks by one", press("-", { ctrl: true }), 15, 14],
    ["Ctrl+- at 12 stays 12", press("-", { ctrl: true }), 12, 12],
    ["Ctrl+0 goes back to 14", press("0", { ctrl: true }), 22, 14],
    ["a stored size that is not a number counts as 14", press("=", { ctrl: true }), Number.NaN, 15],
  ])("%s", (_name, event, stored, expected) => {
    expect(fontSizeForKey(event, stored)).toBe(expected);
  });

  it.each([
    ["Ctrl+Alt+=", press("=", { ctrl: true, alt: true })],
    ["Ctrl+Meta+-", press("-", { ctrl: true, meta: true })],
    ["= without Ctrl", press("=")],
    ["Meta+0", press("0", { meta: true })],
    ["Ctrl+1", press("1", { ctrl: true })],
  ])("%s is not a font-size key", (_name, event) => {
    expect(fontSizeForKey(event, 14)).toBeNull();
  });
});
