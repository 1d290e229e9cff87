// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { DEFAULT_SHORTCUTS } from "../settings";
import { shortcutFor } from "./shortcuts";

type Press = Parameters<typeof shortcutFor>[0];

function press(key: string, mods: string, fields: Partial<Press> = {}): Press {
  return {
    key,
    ctrlKey: mods.includes("c"),
    shiftKey: mods.includes("s"),
    altKey: mods.includes("a"),
    metaKey: mods.includes("m"),
    defaultPrevented: false,
    target: document.body,
    ...fields,
  };
}

const field = document.createElement("input");
const bound = [...DEFAULT_SHORTCUTS, { id: "plain", label: "plain", keys: "G" }];

describe("shortcutFor", () => {
  it.each<[string, Press, string | null]>([
    ["Ctrl+T", press("t", "c"), "toggleTheme"],
    ["Ctrl+B", press("b", "c"), "toggleSidebar"],
    ["Ctrl+K", press("k", "c"), "search"],
    ["Meta+K, as Cmd+K", press("k", "m"), "search"],
    ["Ctrl+N", press("n", "c"), "newTask"],
    ["Ctrl+Shift+N", press("N", "cs"), "quickNote"],
    ["Ctrl+Alt+K", press("k", "ca"), null],
    ["K alone", press("k", ""), null],
    ["Ctrl alone", press("Control", "c"), null],
    ["Ctrl+B an editor already took", press("b", "c", { defaultPrevented: true }), null],
    ["Ctrl+K in a field", press("k", "c", { target: field }), "search"],
    ["a plain binding outside a field", press("g", ""), "plain"],
    ["a plain binding typed into a field", press("g", "", { target: field }), null],
  ])("%s", (_case, event, id) => {
    expect(shortcutFor(event, bound)).toBe(id);
  });
});
