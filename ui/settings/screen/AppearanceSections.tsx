import { Check, Globe, Monitor, Moon, Palette, Sun, Type, type LucideIcon } from "lucide-react";
import { useEffect, useRef } from "react";
import { cx } from "../../kit/cx";
import { LANGUAGE_SETTING_HASH } from "../settingPaths";
import { settingsStore, type BoardDensity, type Language } from "../settingsStore";
import { clampFontSize, FONT_SIZE_MAX, FONT_SIZE_MIN } from "../fontSize";
import { THEME_COLORS, shownThemeMode, themeStore, type ThemeMode } from "../themeStore";
import { Section, SettingRow } from "./Section";
import { Slider } from "./Slider";

const THEME_MODES: readonly { mode: ThemeMode; label: string; icon: LucideIcon }[] = [
  { mode: "light", label: "亮色", icon: Sun },
  { mode: "dark", label: "暗色", icon: Moon },
  { mode: "system", label: "跟随系统", icon: Monitor },
];

const tileClass = (chosen: boolean) =>
  cx(
    "flex flex-1 cursor-pointer flex-col items-center gap-2 rounded-xl border-2 p-3 text-sm transition-colors",
    chosen ? "border-brand-500 bg-brand-50 text-brand-600" : "border-border text-text-secondary hover:bg-bg-secondary",
  );

export function ThemeModeSection() {
  const chosen = settingsStore((state) => state.themeMode);
  const systemDark = themeStore((state) => state.systemDark);
  const darkMode = settingsStore((state) => state.darkMode);
  const themeMode = shownThemeMode(chosen, systemDark, darkMode);
  return (
    <Section icon={darkMode ? Moon : Sun} title="主题模式">
      <div className="flex gap-3">
        {THEME_MODES.map(({ mode, label, icon: Icon }) => (
          <button
            key={mode}
            type="button"
            aria-pressed={themeMode === mode}
            onClick={() => themeStore.getState().setThemeMode(mode)}
            className={tileClass(themeMode === mode)}
          >
            <Icon size={20} aria-hidden="true" />
            {label}
          </button>
        ))}
      </div>
    </Section>
  );
}

export function ThemeColorSection() {
  const themeColor = settingsStore((state) => state.themeColor);
  return (
    <Section icon={Palette} title="主题颜色">
      <div className="flex gap-3">
        {THEME_COLORS.map(({ key, color, label }) => {
          const chosen = themeColor === key;
          return (
            <button
              key={key}
              type="button"
              aria-pressed={chosen}
              onClick={() => themeStore.getState().setThemeColor(key)}
              className={cx(tileClass(chosen), "relative", chosen && "ring-4 ring-brand-500/20")}
            >
              <span className="block size-8 rounded-full" style={{ backgroundColor: color }} aria-hidden="true" />
              {label}
              {chosen && (
                <span className="absolute top-1.5 right-1.5 inline-flex size-4 items-center justify-center rounded-full bg-brand-solid text-white">
                  <Check size={10} aria-hidden="true" />
                </span>
              )}
            </button>
          );
        })}
      </div>
    </Section>
  );
}

export function FontSection() {
  // The page applies a stored size only within the limits; the readout says what it applied.
  const fontSize = clampFontSize(settingsStore((state) => state.fontSize));
  return (
    <Section icon={Type} title="字体大小">
      <SettingRow title="字号缩放" description="调整界面文字大小（12px - 24px）">
        <span data-testid="font-size-readout" className="text-sm font-medium text-text-primary">
          {fontSize}px
        </span>
      </SettingRow>
      <div className="flex items-center gap-3">
        <span className="text-text-tertiary" style={{ fontSize: "12px" }}>
          Aa
        </span>
        <Slider
          min={FONT_SIZE_MIN}
          max={FONT_SIZE_MAX}
          step={1}
          value={fontSize}
          onChange={(size) => settingsStore.getState().setFontSize(size)}
          aria-label="字号缩放"
        />
        <span className="text-text-tertiary" style={{ fontSize: "20px" }}>
          Aa
        </span>
      </div>
    </Section>
  );
}

const selectClass =
  "h-9 rounded-lg border border-border bg-bg-primary px-3 text-sm text-text-primary focus:border-brand-500 focus:ring-2 focus:ring-brand-500/30 focus:outline-none";

const DENSITIES: readonly { value: BoardDensity; label: string }[] = [
  { value: "dense", label: "密集" },
  { value: "moderate", label: "适中" },
  { value: "loose", label: "宽松" },
];

/** The interface has only its Chinese texts: English is kept as the choice, and the screens stay Chinese. */
export const ENGLISH_NOT_YET = "英文界面暂未提供：已保存选择，界面仍显示简体中文";

export function LanguageBoardSection() {
  const language = settingsStore((state) => state.language);
  const boardDensity = settingsStore((state) => state.boardDensity);
  const languageSelect = useRef<HTMLSelectElement>(null);

  // The user menu's "语言" leads here.
  useEffect(() => {
    if (window.location.hash !== LANGUAGE_SETTING_HASH) return;
    languageSelect.current?.scrollIntoView({ block: "center" });
    languageSelect.current?.focus();
  }, []);
  return (
    <Section icon={Globe} title="语言与黑板密度">
      <div className="flex flex-col gap-4">
        <SettingRow title="语言" description={language === "en" ? ENGLISH_NOT_YET : "界面显示语言"} titleId="setting-language">
          <select
            ref={languageSelect}
            aria-labelledby="setting-language"
            value={language}
            onChange={(event) => settingsStore.getState().setLanguage(event.target.value as Language)}
            className={selectClass}
          >
            <option value="zh">中文</option>
            <option value="en">English</option>
          </select>
        </SettingRow>
        <SettingRow title="黑板密度" description="控制黑板内容的显示密度" titleId="setting-board-density">
          <select
            aria-labelledby="setting-board-density"
            value={boardDensity}
            onChange={(event) => settingsStore.getState().setBoardDensity(event.target.value as BoardDensity)}
            className={selectClass}
          >
            {DENSITIES.map(({ value, label }) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </SettingRow>
      </div>
    </Section>
  );
}
