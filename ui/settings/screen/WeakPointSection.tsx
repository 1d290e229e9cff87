import { Target } from "lucide-react";
import { settingsStore } from "../settingsStore";
import { Section, SettingRow } from "./Section";
import { Slider } from "./Slider";

type WeakPointKey = "weakPointN" | "weakPointM" | "weakPointD";
type WeakPointSetter = "setWeakPointN" | "setWeakPointM" | "setWeakPointD";

// The weak-point rule reads these three values (N, M and D in the titles).
const WEAK_POINT_SLIDERS: readonly {
  title: string;
  description: string;
  min: number;
  max: number;
  key: WeakPointKey;
  setter: WeakPointSetter;
}[] = [
  { title: "错误次数阈值 (N)", description: "连续错误 N 次判定为薄弱", min: 1, max: 10, key: "weakPointN", setter: "setWeakPointN" },
  { title: "连续正确次数 (M)", description: "连续正确 M 次脱离薄弱", min: 1, max: 20, key: "weakPointM", setter: "setWeakPointM" },
  { title: "衰减天数 (D)", description: "D 天后减弱薄弱标记", min: 7, max: 90, key: "weakPointD", setter: "setWeakPointD" },
];

function WeakPointRow({ entry }: { entry: (typeof WEAK_POINT_SLIDERS)[number] }) {
  const value = settingsStore((state) => state[entry.key]);
  return (
    <div data-setting={entry.key} className="flex flex-col gap-2">
      <SettingRow title={entry.title} description={entry.description}>
        <span data-readout="" className="text-sm font-medium text-text-primary">
          {value}
        </span>
      </SettingRow>
      <div className="flex items-center gap-3 text-xs text-text-tertiary">
        <span>{entry.min}</span>
        <Slider
          min={entry.min}
          max={entry.max}
          step={1}
          value={value}
          onChange={(next) => settingsStore.getState()[entry.setter](next)}
          aria-label={entry.title}
        />
        <span>{entry.max}</span>
      </div>
    </div>
  );
}

export function WeakPointSection() {
  return (
    <Section icon={Target} title="薄弱点参数">
      <div className="flex flex-col gap-5">
        {WEAK_POINT_SLIDERS.map((entry) => (
          <WeakPointRow key={entry.key} entry={entry} />
        ))}
      </div>
    </Section>
  );
}
