// The appearance actions of the settings screen, and the system's
// colour-scheme preference. The choices themselves, theme mode and theme
// colour, are stored settings beside the dark mode that the whole application
// follows; choosing a mode here also switches that dark mode.
import { create } from "zustand";
import type { ThemeColor, ThemeMode } from "./settingKeys";
import { settingsStore } from "./settingsStore";

export type { ThemeColor, ThemeMode } from "./settingKeys";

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
  systemDark: boolean;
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
 * agrees with it, otherwise the mode the stored value stands for (a dark
 * mode kept from a version that did not store the mode).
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

/** Switches the stored dark mode to `dark` when it differs. */
export function storeDarkMode(dark: boolean): void {
  const settings = settingsStore.getState();
  if (settings.darkMode !== dark) settings.toggleDark();
}

export const themeStore = create<ThemeState>()((set, get) => ({
  systemDark: systemPrefersDark(),
  setThemeMode: (mode) => {
    settingsStore.getState().setThemeMode(mode);
    storeDarkMode(resolveDarkMode(mode, get().systemDark));
  },
  setSystemDark: (flag) => {
    set({ systemDark: flag });
    if (settingsStore.getState().themeMode === "system") storeDarkMode(flag);
  },
  toggleDarkMode: () => get().setThemeMode(settingsStore.getState().darkMode ? "light" : "dark"),
  setThemeColor: (color) => settingsStore.getState().setThemeColor(color),
}));
