import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { settingsStore } from "./settingsStore";
import { clearTables, openTestDatabase, storedSettings, type TestDatabase } from "./testing/database";
import { THEME_COLORS, resolveDarkMode, shownThemeMode, themeStore, type ThemeMode } from "./themeStore";

const initial = themeStore.getState();
const initialSettings = settingsStore.getState();

describe("themeStore", () => {
  let t: TestDatabase;
  beforeAll(async () => {
    t = await openTestDatabase();
  });
  afterAll(() => t.stop());
  beforeEach(async () => {
    await clearTables(t.db);
    themeStore.setState(initial, true);
    settingsStore.setState(initialSettings, true);
  });
  const dark = () => settingsStore.getState().darkMode;

  it("starts light and orange; the application's appearance is the settings store's", () => {
    const { themeMode, themeColor } = themeStore.getState();
    expect({ themeMode, themeColor }).toEqual({ themeMode: "light", themeColor: "orange" });
    const { darkMode, fontSize, language } = settingsStore.getState();
    expect({ darkMode, fontSize, language }).toEqual({ darkMode: false, fontSize: 14, language: "zh-CN" });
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
    expect(themeStore.getState().themeMode).toBe("light");
    expect(dark()).toBe(false);
    store.setSystemDark(true);
    expect(dark()).toBe(false);
    expect((await storedSettings(t.db)).darkMode).toBe("false");
  });

  it("toggles from the stored dark mode, not from a copy of its own", () => {
    themeStore.getState().toggleDarkMode();
    expect([themeStore.getState().themeMode, dark()]).toEqual(["dark", true]);
    settingsStore.getState().toggleDark();
    themeStore.getState().toggleDarkMode();
    expect([themeStore.getState().themeMode, dark()]).toEqual(["dark", true]);
  });

  it("sets the colour as given", () => {
    themeStore.getState().setThemeColor("purple");
    expect(themeStore.getState().themeColor).toBe("purple");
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
