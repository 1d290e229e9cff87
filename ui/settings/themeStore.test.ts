import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { settingsStore } from "./settingsStore";
import { openPageDatabase, type PageDatabase } from "../data/testing/databases";
import { clearTables, storedSettings } from "./testing/database";
import { THEME_COLORS, resolveDarkMode, shownThemeMode, themeStore, type ThemeMode } from "./themeStore";

const initial = themeStore.getState();
const initialSettings = settingsStore.getState();

describe("themeStore", () => {
  let t: PageDatabase;
  beforeAll(async () => {
    t = await openPageDatabase();
  });
  afterAll(() => t.stop());
  beforeEach(async () => {
    await clearTables(t.db);
    themeStore.setState(initial, true);
    settingsStore.setState(initialSettings, true);
  });
  const dark = () => settingsStore.getState().darkMode;

  const mode = () => settingsStore.getState().themeMode;

  it("starts light and orange, in the language the drop-down offers first", () => {
    const { themeMode, themeColor, darkMode, fontSize, language } = settingsStore.getState();
    expect({ themeMode, themeColor, darkMode, fontSize, language }).toEqual({
      themeMode: "light",
      themeColor: "orange",
      darkMode: false,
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

  it.each<[ThemeMode, boolean, boolean, ThemeMode]>([
    ["light", false, false, "light"],
    ["light", false, true, "dark"],
    ["dark", false, false, "light"],
    ["system", true, true, "system"],
    ["system", true, false, "light"],
  ])("shows %s with systemDark %s and stored dark mode %s as %s", (mode, systemDark, darkMode, shown) => {
    expect(shownThemeMode(mode, systemDark, darkMode)).toBe(shown);
  });

  it("writes the dark mode it resolves into the settings store, which stores it", async () => {
    const store = themeStore.getState();
    store.setSystemDark(true);
    expect(dark()).toBe(false);
    store.setThemeMode("system");
    expect(dark()).toBe(true);
    store.setSystemDark(false);
    expect(dark()).toBe(false);
    store.setSystemDark(true);
    store.toggleDarkMode();
    expect(mode()).toBe("light");
    expect(dark()).toBe(false);
    store.setSystemDark(true);
    expect(dark()).toBe(false);
    await vi.waitFor(async () => expect(await storedSettings(t.db)).toMatchObject({ darkMode: "false", themeMode: "light" }));
  });

  it("toggles from the stored dark mode, not from a copy of its own", () => {
    themeStore.getState().toggleDarkMode();
    expect([mode(), dark()]).toEqual(["dark", true]);
    settingsStore.getState().toggleDark();
    themeStore.getState().toggleDarkMode();
    expect([mode(), dark()]).toEqual(["dark", true]);
  });

  it("stores the colour as given", async () => {
    themeStore.getState().setThemeColor("purple");
    expect(settingsStore.getState().themeColor).toBe("purple");
    await vi.waitFor(async () => expect((await storedSettings(t.db)).themeColor).toBe("purple"));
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
  ])("reads systemDark %s from the colour-scheme query once", async (prefersDark, expected) => {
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
