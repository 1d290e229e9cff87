import { describe, expect, it } from "vitest";
import { keyText, type KeyPress } from "./shortcutKeys";

const press = (key: string, held: Partial<Omit<KeyPress, "key">> = {}): KeyPress => ({
  key,
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  metaKey: false,
  ...held,
});

describe("keyText", () => {
  it.each([
    ["the space bar", press(" "), "Space"],
    ["a letter, upper-cased", press("k"), "K"],
    ["a digit", press("7"), "7"],
    ["a named key by its key name", press("ArrowUp"), "ArrowUp"],
    ["a function key", press("F5"), "F5"],
    ["Escape", press("Escape"), "Escape"],
    ["Ctrl with a letter", press("t", { ctrlKey: true }), "Ctrl+T"],
    ["modifiers in the order Ctrl, Shift, Alt, Meta", press("K", { metaKey: true, altKey: true, shiftKey: true, ctrlKey: true }), "Ctrl+Shift+Alt+Meta+K"],
    ["Shift and Alt with space", press(" ", { altKey: true, shiftKey: true }), "Shift+Alt+Space"],
    ["a character outside the basic plane", press("😀"), "😀"],
  ])("%s", (_case, given, expected) => {
    expect(keyText(given)).toBe(expected);
  });

  it.each([
    ["Control", { ctrlKey: true }],
    ["Shift", { shiftKey: true, ctrlKey: true }],
    ["Alt", { altKey: true }],
    ["Meta", { metaKey: true }],
  ])("gives nothing for %s pressed alone, so that capture goes on", (key, held) => {
    expect(keyText(press(key, held))).toBeNull();
  });
});
