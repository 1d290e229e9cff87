// The stored settings: fixed keys, each kept as text in table `settings`,
// with the default it takes when its row is missing, empty or unreadable.

export interface Shortcut {
  id: string;
  label: string;
  keys: string;
}

export type BoardDensity = "dense" | "moderate" | "loose";
/** The interface languages the settings screen offers. */
export type Language = "zh" | "en";
export type ThemeMode = "light" | "dark" | "system";
export type ThemeColor = "orange" | "blue" | "green" | "purple";

export interface SettingValues {
  activeModelId: string | null;
  darkMode: boolean;
  fontSize: number;
  language: Language;
  autoStart: boolean;
  minimizeToTray: boolean;
  notifications: boolean;
  autoSave: boolean;
  boardDensity: BoardDensity;
  weakPointN: number;
  weakPointM: number;
  weakPointD: number;
  shortcuts: readonly Shortcut[];
  subjects: readonly string[];
  lastBackupAt: string | null;
  backupCount: number;
  syncEnabled: boolean;
  syncRepoUrl: string;
  syncTokenEncoded: string;
  syncBranch: string;
  syncAutoInterval: number;
  syncLastSyncAt: string | null;
  syncDeviceName: string;
  themeMode: ThemeMode;
  themeColor: ThemeColor;
}

export type SettingKey = keyof SettingValues;

export const DEFAULT_SHORTCUTS: readonly Shortcut[] = Object.freeze([
  Object.freeze({ id: "toggleTheme", label: "切换主题", keys: "Ctrl+T" }),
  Object.freeze({ id: "toggleSidebar", label: "切换侧边栏", keys: "Ctrl+B" }),
  Object.freeze({ id: "search", label: "全局搜索", keys: "Ctrl+K" }),
  Object.freeze({ id: "newTask", label: "新建任务", keys: "Ctrl+N" }),
  Object.freeze({ id: "quickNote", label: "快速笔记", keys: "Ctrl+Shift+N" }),
]);

export const DEFAULT_SUBJECTS: readonly string[] = Object.freeze(["数学", "语文", "英语", "物理", "化学", "生物"]);


/** Reads one stored text (never empty); undefined marks a value that cannot be read. */
interface SettingCodec<T> {
  fallback: T;
  read: (text: string) => T | undefined;
  write: (value: T) => string;
}

const onlyTrueIsTrue: SettingCodec<boolean> = {
  fallback: false,
  read: (text) => text === "true",
  write: String,
};

const onlyFalseIsFalse: SettingCodec<boolean> = {
  fallback: true,
  read: (text) => text !== "false",
  write: String,
};

// Accepts what String(number) writes: decimal digits, an optional fraction and exponent.
const DECIMAL_TEXT = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;

function numberCodec(fallback: number): SettingCodec<number> {
  return {
    fallback,
    read: (text) => {
      const trimmed = text.trim();
      if (!DECIMAL_TEXT.test(trimmed)) return undefined;
      const value = Number(trimmed);
      return Number.isFinite(value) ? value : undefined;
    },
    write: String,
  };
}

function textCodec(fallback: string): SettingCodec<string> {
  return { fallback, read: (text) => text, write: (value) => value };
}

const optionalText: SettingCodec<string | null> = {
  fallback: null,
  read: (text) => text,
  write: (value) => value ?? "",
};

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

function isShortcut(value: unknown): value is Shortcut {
  if (typeof value !== "object" || value === null) return false;
  const { id, label, keys } = value as Record<string, unknown>;
  return typeof id === "string" && typeof label === "string" && typeof keys === "string";
}

const shortcutsCodec: SettingCodec<readonly Shortcut[]> = {
  fallback: DEFAULT_SHORTCUTS,
  read: (text) => {
    const value = parseJson(text);
    if (!Array.isArray(value) || !value.every(isShortcut)) return undefined;
    return value.map(({ id, label, keys }) => ({ id, label, keys }));
  },
  write: (value) => JSON.stringify(value),
};

const subjectsCodec: SettingCodec<readonly string[]> = {
  fallback: DEFAULT_SUBJECTS,
  read: (text) => {
    const value = parseJson(text);
    return Array.isArray(value) && value.every((item) => typeof item === "string") ? value : undefined;
  },
  write: (value) => JSON.stringify(value),
};

/** One of a few texts; any other text reads as the first, the default. */
function choiceCodec<T extends string>(choices: readonly [T, ...T[]]): SettingCodec<T> {
  return {
    fallback: choices[0],
    read: (text) => choices.find((choice) => choice === text) ?? choices[0],
    write: (value) => value,
  };
}

const CODECS: { [K in SettingKey]: SettingCodec<SettingValues[K]> } = {
  activeModelId: optionalText,
  darkMode: onlyTrueIsTrue,
  fontSize: numberCodec(14),
  // Earlier versions read a missing row as "zh-CN", which the drop-down does not offer.
  language: choiceCodec<Language>(["zh", "en"]),
  autoStart: onlyTrueIsTrue,
  minimizeToTray: onlyFalseIsFalse,
  notifications: onlyFalseIsFalse,
  autoSave: onlyFalseIsFalse,
  boardDensity: choiceCodec<BoardDensity>(["moderate", "dense", "loose"]),
  weakPointN: numberCodec(5),
  // The streak that masters a point; earlier versions offered 40 here, which the rule never used.
  weakPointM: numberCodec(5),
  weakPointD: numberCodec(14),
  shortcuts: shortcutsCodec,
  subjects: subjectsCodec,
  lastBackupAt: optionalText,
  backupCount: numberCodec(0),
  syncEnabled: onlyTrueIsTrue,
  syncRepoUrl: textCodec(""),
  syncTokenEncoded: textCodec(""),
  syncBranch: textCodec("main"),
  syncAutoInterval: numberCodec(0),
  syncLastSyncAt: optionalText,
  syncDeviceName: textCodec(""),
  themeMode: choiceCodec<ThemeMode>(["light", "dark", "system"]),
  themeColor: choiceCodec<ThemeColor>(["orange", "blue", "green", "purple"]),
};

/** The keys in the order a load reads them. */
export const SETTING_KEYS = Object.keys(CODECS) as SettingKey[];

export const DEFAULT_SETTINGS: SettingValues = Object.freeze(
  Object.fromEntries(SETTING_KEYS.map((key) => [key, CODECS[key].fallback])) as unknown as SettingValues,
);

export interface ReadSetting<K extends SettingKey> {
  value: SettingValues[K];
  /** The row held text that could not be read and the default was taken instead. */
  unreadable: boolean;
}

export function readSetting<K extends SettingKey>(key: K, stored: string | null): ReadSetting<K> {
  const codec = CODECS[key];
  if (stored === null || stored === "") return { value: codec.fallback, unreadable: false };
  const value = codec.read(stored);
  return value === undefined ? { value: codec.fallback, unreadable: true } : { value, unreadable: false };
}

export function writeSetting<K extends SettingKey>(key: K, value: SettingValues[K]): string {
  return CODECS[key].write(value);
}
