import { describe, expect, it } from "vitest";
import {
  DEFAULT_SETTINGS,
  DEFAULT_SHORTCUTS,
  DEFAULT_SUBJECTS,
  SETTING_KEYS,
  readSetting,
  writeSetting,
  type SettingKey,
} from "./settingKeys";

describe("setting keys", () => {
  it("are the 25 keys in load order", () => {
    expect(SETTING_KEYS).toEqual([
      "activeModelId", "darkMode", "fontSize", "language", "autoStart", "minimizeToTray", "notifications",
      "autoSave", "boardDensity", "weakPointN", "weakPointM", "weakPointD", "shortcuts", "subjects",
      "lastBackupAt", "backupCount", "syncEnabled", "syncRepoUrl", "syncTokenEncoded", "syncBranch",
      "syncAutoInterval", "syncLastSyncAt", "syncDeviceName", "themeMode", "themeColor",
    ]);
  });

  it("have their defaults", () => {
    expect(DEFAULT_SETTINGS).toEqual({
      activeModelId: null, darkMode: false, fontSize: 14, language: "zh", autoStart: false,
      minimizeToTray: true, notifications: true, autoSave: true, boardDensity: "moderate",
      weakPointN: 5, weakPointM: 5, weakPointD: 14, shortcuts: DEFAULT_SHORTCUTS, subjects: DEFAULT_SUBJECTS,
      lastBackupAt: null, backupCount: 0, syncEnabled: false, syncRepoUrl: "", syncTokenEncoded: "",
      syncBranch: "main", syncAutoInterval: 0, syncLastSyncAt: null, syncDeviceName: "",
      themeMode: "light", themeColor: "orange",
    });
    expect(DEFAULT_SHORTCUTS.map((s) => `${s.id}|${s.label}|${s.keys}`)).toEqual([
      "toggleTheme|切换主题|Ctrl+T",
      "toggleSidebar|切换侧边栏|Ctrl+B",
      "search|全局搜索|Ctrl+K",
      "newTask|新建任务|Ctrl+N",
      "quickNote|快速笔记|Ctrl+Shift+N",
    ]);
    expect(DEFAULT_SUBJECTS).toEqual(["数学", "语文", "英语", "物理", "化学", "生物"]);
  });

  it("read a missing or empty row as the default", () => {
    for (const key of SETTING_KEYS) {
      expect(readSetting(key, null)).toEqual({ value: DEFAULT_SETTINGS[key], unreadable: false });
      expect(readSetting(key, "")).toEqual({ value: DEFAULT_SETTINGS[key], unreadable: false });
    }
  });

  // [key, stored text, value read, unreadable]
  const reads: [SettingKey, string, unknown, boolean][] = [
    ["darkMode", "true", true, false],
    ["darkMode", "TRUE", false, false],
    ["autoStart", "yes", false, false],
    ["syncEnabled", "1", false, false],
    ["minimizeToTray", "false", false, false],
    ["minimizeToTray", "no", true, false],
    ["notifications", "0", true, false],
    ["autoSave", "False", true, false],
    ["boardDensity", "dense", "dense", false],
    ["boardDensity", "loose", "loose", false],
    ["boardDensity", "crowded", "moderate", false],
    ["language", "zh-CN", "zh", false],
    ["language", "en", "en", false],
    ["language", "fr", "zh", false],
    ["themeMode", "system", "system", false],
    ["themeMode", "auto", "light", false],
    ["themeColor", "purple", "purple", false],
    ["themeColor", "#ff0000", "orange", false],
    ["fontSize", "30", 30, false],
    ["fontSize", "13.5", 13.5, false],
    ["fontSize", "abc", 14, true],
    ["fontSize", "12px", 14, true],
    ["fontSize", "0x10", 14, true],
    ["weakPointM", "Infinity", 5, true],
    ["backupCount", "3", 3, false],
    ["syncAutoInterval", "-", 0, true],
    ["activeModelId", "m-1", "m-1", false],
    ["syncBranch", "dev", "dev", false],
    ["lastBackupAt", "2026-01-02T03:04:05.000Z", "2026-01-02T03:04:05.000Z", false],
    ["shortcuts", "not json", DEFAULT_SHORTCUTS, true],
    ["shortcuts", '{"id":"x"}', DEFAULT_SHORTCUTS, true],
    ["shortcuts", '[{"id":"x","label":"X"}]', DEFAULT_SHORTCUTS, true],
    ["shortcuts", '[{"id":"x","label":"X","keys":"Alt+X"}]', [{ id: "x", label: "X", keys: "Alt+X" }], false],
    ["subjects", "[", DEFAULT_SUBJECTS, true],
    ["subjects", "[1,2]", DEFAULT_SUBJECTS, true],
    ["subjects", '["历史"]', ["历史"], false],
  ];

  it.each(reads)("read %s %j as %j (unreadable %s)", (key, text, value, unreadable) => {
    expect(readSetting(key, text)).toEqual({ value, unreadable });
  });

  it("write values as text that reads back the same", () => {
    const values = {
      ...DEFAULT_SETTINGS,
      activeModelId: "m-9",
      darkMode: true,
      minimizeToTray: false,
      fontSize: 17.5,
      boardDensity: "loose",
      shortcuts: [{ id: "a", label: "甲", keys: "Ctrl+Shift+A" }],
      subjects: ["历史", "地理"],
      lastBackupAt: "2026-05-06T07:08:09.000Z",
    } as const;
    for (const key of SETTING_KEYS) {
      const text = writeSetting(key, values[key]);
      expect(typeof text).toBe("string");
      expect(readSetting(key, text).value).toEqual(values[key]);
    }
    expect(writeSetting("activeModelId", null)).toBe("");
    expect(writeSetting("darkMode", false)).toBe("false");
    expect(writeSetting("fontSize", 24)).toBe("24");
  });
});
