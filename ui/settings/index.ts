// What other features use of settings and models; everything else in this
// folder is internal.
export {
  settingsStore,
  DEFAULT_SETTINGS,
  DEFAULT_SHORTCUTS,
  DEFAULT_SUBJECTS,
  type SettingsState,
  type SettingKey,
  type SettingValues,
  type Shortcut,
  type BoardDensity,
  type Language,
  type SyncStatus,
} from "./settingsStore";
export { LANGUAGE_SETTING_PATH } from "./settingPaths";
export { keyText, type KeyPress } from "./screen/shortcutKeys";
export type { ModelConfig, NewModelConfig, ModelPatch, ConnectionStatus } from "./modelConfig";
export { modelRepository, ModelRepository } from "./modelRepository";
export { encodeKey, decodeKey } from "../data/keyCodec";
export { probeModel, PROBE_TIMEOUT_MS, type ProbeResult, type ProbeSource } from "./probe";
export {
  estimateContextWindow,
  estimateInitialContextWindow,
  PROBE_CONTEXT_WINDOWS,
  ADD_CONTEXT_WINDOWS,
} from "./contextWindow";
export { clampFontSize, DEFAULT_FONT_SIZE, FONT_SIZE_MAX, FONT_SIZE_MIN } from "./fontSize";
export { installAppearanceBindings } from "./appearance";
export {
  themeStore,
  THEME_COLORS,
  resolveDarkMode,
  shownThemeMode,
  type ThemeState,
  type ThemeMode,
  type ThemeColor,
  type ThemeColorChoice,
} from "./themeStore";
