// Appearance choices of the settings screen. They live only in memory and start
// from their initial values at every start; the shell's dark theme and root
// font size follow settingsStore instead.
import { create } from "zustand";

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

export const THEME_FONT_SIZE_MIN = 12;
export const THEME_FONT_SIZE_MAX = 24;

export interface ThemeState {
  themeMode: ThemeMode;
  systemDark: boolean;
  darkMode: boolean;
  themeColor: ThemeColor;
  fontSize: number;
  language: string;
  setThemeMode: (mode: ThemeMode) => void;
  setSystemDark: (flag: boolean) => void;
  toggleDarkMode: () => void;
  setThemeColor: (color: ThemeColor) => void;
  setFontSize: (size: number) => void;
  setLanguage: (language: string) => void;
}

export function resolveDarkMode(mode: ThemeMode, systemDark: boolean): boolean {
  return mode === "system" ? systemDark : mode === "dark";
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

function clampFontSize(size: number): number {
  return Math.min(THEME_FONT_SIZE_MAX, Math.max(THEME_FONT_SIZE_MIN, size));
}

export const themeStore = create<ThemeState>()((set, get) => ({
  themeMode: "light",
  systemDark: systemPrefersDark(),
  darkMode: false,
  themeColor: "orange",
  fontSize: 14,
  language: "zh",
  setThemeMode: (mode) => set({ themeMode: mode, darkMode: resolveDarkMode(mode, get().systemDark) }),
  setSystemDark: (flag) => set({ systemDark: flag, darkMode: resolveDarkMode(get().themeMode, flag) }),
  toggleDarkMode: () => get().setThemeMode(get().darkMode ? "light" : "dark"),
  setThemeColor: (color) => set({ themeColor: color }),
  setFontSize: (size) => set({ fontSize: clampFontSize(size) }),
  setLanguage: (language) => set({ language }),
}));
