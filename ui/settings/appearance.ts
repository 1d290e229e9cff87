// Makes the appearance follow the system and the chosen colour for the life of
// the page, from start-up on: while "跟随系统" is chosen, the stored dark mode
// is the system's colour scheme, also when the choice comes with a load and
// when the system changes; the chosen colour recolours the brand tokens on
// the document element.
import { BRAND_VARIABLES, brandScale } from "./brandScale";
import { settingsStore } from "./settingsStore";
import { THEME_COLORS, storeDarkMode, themeStore } from "./themeStore";

const DARK_SCHEME_QUERY = "(prefers-color-scheme: dark)";

function applyThemeColor(): void {
  const root = document.documentElement;
  const choice = THEME_COLORS.find((entry) => entry.key === settingsStore.getState().themeColor);
  // The style sheet's scales are those of the first (default) colour.
  if (!choice || choice === THEME_COLORS[0]) {
    for (const name of BRAND_VARIABLES) root.style.removeProperty(name);
    return;
  }
  const scale = brandScale(choice.color, root.classList.contains("dark"));
  for (const name of BRAND_VARIABLES) root.style.setProperty(name, scale[name]);
}

function followSystem(): void {
  if (settingsStore.getState().themeMode === "system") storeDarkMode(themeStore.getState().systemDark);
}

let installed = false;

/** Starts the bindings once for the life of the page; later calls do nothing. */
export function installAppearanceBindings(): void {
  if (installed || typeof window === "undefined") return;
  installed = true;

  if (typeof window.matchMedia === "function") {
    const query = window.matchMedia(DARK_SCHEME_QUERY);
    themeStore.setState({ systemDark: query.matches });
    query.addEventListener("change", (event) => themeStore.getState().setSystemDark(event.matches));
  }

  settingsStore.subscribe((state, previous) => {
    if (state.themeColor !== previous.themeColor) applyThemeColor();
    if (state.themeMode !== previous.themeMode || state.darkMode !== previous.darkMode) followSystem();
  });
  // The dark scale differs from the light one, so the colour is applied again whenever the shell switches.
  new MutationObserver(applyThemeColor).observe(document.documentElement, {
    attributes: true,
    attributeFilter: ["class"],
  });
  applyThemeColor();
  followSystem();
}
