// The appearance choices that exist only in memory: the theme mode, the
// system's colour-scheme preference and the brand colour. The appearance the
// whole application follows, dark mode, font size and language, lives in
// settingsStore alone (stored, loaded at start); this store's actions write
// the dark mode there.
import { create } from "zustand";
import { settingsStore } from "./settingsStore";

export type ThemeMode = "light" | "dark" | "system";
export type ThemeColor = "orange" | "blue" | "green" | "purple";

export interface ThemeColorChoice {
  key: ThemeColor;
  color: string;
  label: string;
}

export const THEME_COLORS: readonly ThemeColorChoice[] = [
  { key: "orange", color: "#d97757", label: "经典橙" },
  { key: "blue", color: "#3b82f6", label: "海洋蓝" },
  { key: "green", color: "#22c55e", label: "森林绿" },
  { key: "purple", color: "#8b5cf6", label: "皇家紫" },
];

export interface ThemeState {
  themeMode: ThemeMode;
  systemDark: boolean;
  themeColor: ThemeColor;
  setThemeMode: (mode: ThemeMode) => void;
  setSystemDark: (flag: boolean) => void;
  toggleDarkMode: () => void;
  setThemeColor: (color: ThemeColor) => void;
}

export function resolveDarkMode(mode: ThemeMode, systemDark: boolean): boolean {
  return mode === "system" ? systemDark : mode === "dark";
}

/**
 * The mode to show as chosen: the chosen mode while the stored dark mode
 * agrees with it, otherwise the mode the stored value stands for (a value
 * kept from an earlier start).
 */
export function shownThemeMode(mode: ThemeMode, systemDark: boolean, darkMode: boolean): ThemeMode {
  if (resolveDarkMode(mode, systemDark) === darkMode) return mode;
  return darkMode ? "dark" : "light";
}

function systemPrefersDark(): boolean {
  try {
    return typeof window !== "undefined" && typeof window.matchMedia === "function"
      ? window.matchMedia("(prefers-color-scheme: dark)").matches
      : false;
  } catch {
    return false;
  }
}

function storeDarkMode(dark: boolean): void {
  const settings = settingsStore.getState();
  if (settings.darkMode !== dark) settings.toggleDark();
}

export const themeStore = create<ThemeState>()((set, get) => ({
  themeMode: "light",
  systemDark: systemPrefersDark(),
  themeColor: "orange",
  setThemeMode: (mode) => {
    set({ themeMode: mode });
    storeDarkMode(resolveDarkMode(mode, get().systemDark));
  },
  setSystemDark: (flag) => {
    set({ systemDark: flag });
    if (get().themeMode === "system") storeDarkMode(flag);
  },
  toggleDarkMode: () => get().setThemeMode(settingsStore.getState().darkMode ? "light" : "dark"),
  setThemeColor: (color) => set({ themeColor: color }),
}));
