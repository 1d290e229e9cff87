// Makes the appearance chosen on the settings screen drive the application.
// The theme store holds the choices; the shell follows `darkMode` and
// `fontSize` of settingsStore, so the screen writes those as well, and the
// stored values are shown again by the theme store when they change (at a
// load, or from the sidebar's theme switch). The chosen colour recolours the
// brand tokens on the document element.
import { settingsStore } from "../settingsStore";
import { THEME_COLORS, themeStore, type ThemeMode } from "../themeStore";
import { BRAND_VARIABLES, brandScale } from "./brandScale";

const DARK_SCHEME_QUERY = "(prefers-color-scheme: dark)";

function storeDarkMode(dark: boolean): void {
  const settings = settingsStore.getState();
  if (settings.darkMode !== dark) settings.toggleDark();
}

/** A tile of the theme-mode section was chosen. */
export function chooseThemeMode(mode: ThemeMode): void {
  themeStore.getState().setThemeMode(mode);
  storeDarkMode(themeStore.getState().darkMode);
}

/** The font-size slider moved. */
export function chooseFontSize(size: number): void {
  themeStore.getState().setFontSize(size);
  settingsStore.getState().setFontSize(themeStore.getState().fontSize);
}

// The stored dark mode wins over the theme store's start value; in "system"
// mode a stored value that disagrees with the system means the user switched
// the theme elsewhere, which ends following the system.
function showStoredDarkMode(dark: boolean): void {
  const theme = themeStore.getState();
  if (theme.darkMode !== dark) theme.setThemeMode(dark ? "dark" : "light");
}

function showStoredFontSize(size: number): void {
  const theme = themeStore.getState();
  if (Number.isFinite(size) && theme.fontSize !== size) theme.setFontSize(size);
}

function applyThemeColor(): void {
  const root = document.documentElement;
  const choice = THEME_COLORS.find((entry) => entry.key === themeStore.getState().themeColor);
  // The style sheet's scales are those of the first (default) colour.
  if (!choice || choice === THEME_COLORS[0]) {
    for (const name of BRAND_VARIABLES) root.style.removeProperty(name);
    return;
  }
  const scale = brandScale(choice.color, root.classList.contains("dark"));
  for (const name of BRAND_VARIABLES) root.style.setProperty(name, scale[name]);
}

let installed = false;

/**
 * Starts the bindings once for the life of the page (later calls do nothing):
 * they must outlive the settings screen, since "跟随系统" keeps following the
 * system and the colour stays after the screen closes.
 */
export function installAppearanceBindings(): void {
  if (installed || typeof window === "undefined") return;
  installed = true;

  settingsStore.subscribe((state, previous) => {
    if (state.darkMode !== previous.darkMode) showStoredDarkMode(state.darkMode);
    if (state.fontSize !== previous.fontSize) showStoredFontSize(state.fontSize);
  });
  const { darkMode, fontSize } = settingsStore.getState();
  showStoredDarkMode(darkMode);
  showStoredFontSize(fontSize);

  if (typeof window.matchMedia === "function") {
    const query = window.matchMedia(DARK_SCHEME_QUERY);
    themeStore.getState().setSystemDark(query.matches);
    query.addEventListener("change", (event) => {
      themeStore.getState().setSystemDark(event.matches);
      if (themeStore.getState().themeMode === "system") storeDarkMode(event.matches);
    });
  }

  themeStore.subscribe((state, previous) => {
    if (state.themeColor !== previous.themeColor) applyThemeColor();
  });
  // The dark scale differs from the light one, so the colour is applied again whenever the shell switches.
  new MutationObserver(applyThemeColor).observe(document.documentElement, {
    attributes: true,
    attributeFilter: ["class"],
  });
  applyThemeColor();
}
