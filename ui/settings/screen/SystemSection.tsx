import { Bell, Minimize2, Power, Save, Settings, type LucideIcon } from "lucide-react";
import { settingsStore, type SettingsState } from "../settingsStore";
import { Section, SettingRow } from "./Section";
import { Toggle } from "./Toggle";

type SwitchKey = "autoStart" | "minimizeToTray" | "notifications" | "autoSave";
type SwitchSetter = "setAutoStart" | "setMinimizeToTray" | "setNotifications" | "setAutoSave";

const SWITCHES: readonly { icon: LucideIcon; title: string; description: string; key: SwitchKey; setter: SwitchSetter }[] = [
  { icon: Power, title: "开机自启动", description: "系统启动时自动运行", key: "autoStart", setter: "setAutoStart" },
  {
    icon: Minimize2,
    title: "关闭时最小化到托盘",
    description: "点击关闭按钮后最小化到系统托盘",
    key: "minimizeToTray",
    setter: "setMinimizeToTray",
  },
  { icon: Bell, title: "通知提醒", description: "接收任务和提醒通知", key: "notifications", setter: "setNotifications" },
  { icon: Save, title: "自动保存", description: "自动保存学习进度和笔记", key: "autoSave", setter: "setAutoSave" },
];

function SwitchRow({ entry }: { entry: (typeof SWITCHES)[number] }) {
  const on = settingsStore((state: SettingsState) => state[entry.key]);
  const titleId = `setting-${entry.key}`;
  return (
    <SettingRow icon={entry.icon} title={entry.title} description={entry.description} titleId={titleId}>
      <Toggle pressed={on} onChange={(next) => settingsStore.getState()[entry.setter](next)} aria-labelledby={titleId} />
    </SettingRow>
  );
}

export function SystemSection() {
  return (
    <Section icon={Settings} title="系统设置">
      <div className="flex flex-col gap-4">
        {SWITCHES.map((entry) => (
          <SwitchRow key={entry.key} entry={entry} />
        ))}
      </div>
    </Section>
  );
}
