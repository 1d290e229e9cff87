import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { THEME_COLORS, resolveDarkMode, themeStore, type ThemeMode } from "./themeStore";

const initial = themeStore.getState();

describe("themeStore", () => {
  beforeEach(() => themeStore.setState(initial, true));

  it("starts light, orange, 14 px, zh", () => {
    const { themeMode, darkMode, themeColor, fontSize, language } = themeStore.getState();
    expect({ themeMode, darkMode, themeColor, fontSize, language }).toEqual({
      themeMode: "light",
      darkMode: false,
      themeColor: "orange",
      fontSize: 14,
      language: "zh",
    });
  });

  it.each<[ThemeMode, boolean, boolean]>([
    ["light", false, false],
    ["light", true, false],
    ["dark", false, true],
    ["dark", true, true],
    ["system", false, false],
    ["system", true, true],
  ])("resolveDarkMode(%s, systemDark %s) is %s", (mode, systemDark, expected) => {
    expect(resolveDarkMode(mode, systemDark)).toBe(expected);
  });

  it("follows a dark system in system mode, and toggles back to light", () => {
    const store = themeStore.getState();
    store.setSystemDark(true);
    expect(themeStore.getState().darkMode).toBe(false);
    store.setThemeMode("system");
    expect(themeStore.getState().darkMode).toBe(true);
    store.toggleDarkMode();
    expect(themeStore.getState()).toMatchObject({ themeMode: "light", darkMode: false });
  });

  it("toggles the initial state to dark", () => {
    themeStore.getState().toggleDarkMode();
    expect(themeStore.getState()).toMatchObject({ themeMode: "dark", darkMode: true });
  });

  it.each([
    [10, 12],
    [12, 12],
    [17, 17],
    [24, 24],
    [30, 24],
  ])("setFontSize(%i) keeps %i", (size, kept) => {
    themeStore.getState().setFontSize(size);
    expect(themeStore.getState().fontSize).toBe(kept);
  });

  it("sets colour and language as given", () => {
    themeStore.getState().setThemeColor("purple");
    themeStore.getState().setLanguage("en");
    expect(themeStore.getState()).toMatchObject({ themeColor: "purple", language: "en" });
  });

  it("lists the four colours in display order", () => {
    expect(THEME_COLORS.map(({ key, color, label }) => `${key} ${color} ${label}`)).toEqual([
      "orange #d97757 经典橙",
      "blue #3b82f6 海洋蓝",
      "green #22c55e 森林绿",
      "purple #8b5cf6 皇家紫",
    ]);
  });
});

describe("themeStore creation", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.resetModules();
  });

  it.each([
    [true, true],
    [false, false],
  ])("reads systemDark %s from the colour-scheme query once, darkMode stays false", async (prefersDark, expected) => {
    const queries: string[] = [];
    vi.stubGlobal("window", {
      matchMedia: (query: string) => {
        queries.push(query);
        return { matches: prefersDark };
      },
    });
    vi.resetModules();
    const fresh = await import("./themeStore");
    expect(fresh.themeStore.getState().systemDark).toBe(expected);
    expect(fresh.themeStore.getState().darkMode).toBe(false);
    expect(queries).toEqual(["(prefers-color-scheme: dark)"]);
  });

  it("takes systemDark false when the query is unavailable", async () => {
    vi.stubGlobal("window", {
      matchMedia: () => {
        throw new Error("unsupported");
      },
    });
    vi.resetModules();
    const fresh = await import("./themeStore");
    expect(fresh.themeStore.getState().systemDark).toBe(false);
  });
});
