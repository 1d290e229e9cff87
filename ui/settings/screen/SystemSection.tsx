import { useEffect, useRef } from "react";
import { Bell, Minimize2, Power, Save, Settings, type LucideIcon } from "lucide-react";
import { errorText } from "../../bridge/errorText";
import { readAutoStart, switchAutoStart } from "../autoStart";
import { settingsStore, type SettingsState } from "../settingsStore";
import { Section, SettingRow } from "./Section";
import { Toggle } from "./Toggle";

type SwitchKey = "autoStart" | "minimizeToTray" | "notifications" | "autoSave";

interface SwitchEntry {
  icon: LucideIcon;
  title: string;
  description: string;
  key: SwitchKey;
  /** Stores the new state; a rejection is reported with its message. */
  change?: (on: boolean) => Promise<void> | void;
  /** Why the switch cannot be used, shown in place of its use. */
  unavailable?: string;
}

export const NOTIFICATIONS_UNAVAILABLE = "暂不可用：程序还不会发送桌面通知";

const SWITCHES: readonly SwitchEntry[] = [
  { icon: Power, title: "开机自启动", description: "系统启动时自动运行", key: "autoStart", change: switchAutoStart },
  {
    icon: Minimize2,
    title: "关闭时最小化到托盘",
    description: "点击关闭按钮后最小化到系统托盘",
    key: "minimizeToTray",
    change: (on) => settingsStore.getState().setMinimizeToTray(on),
  },
  {
    icon: Bell,
    title: "通知提醒",
    description: "接收任务和提醒通知",
    key: "notifications",
    unavailable: NOTIFICATIONS_UNAVAILABLE,
  },
  {
    icon: Save,
    title: "自动保存",
    description: "自动保存学习进度和笔记",
    key: "autoSave",
    change: (on) => settingsStore.getState().setAutoSave(on),
  },
];

function SwitchRow({ entry, notify }: { entry: SwitchEntry; notify: (message: string) => void }) {
  const stored = settingsStore((state: SettingsState) => state[entry.key]);
  const titleId = `setting-${entry.key}`;
  const change = (on: boolean) => {
    Promise.resolve(entry.change?.(on)).catch((error: unknown) => notify(`${entry.title}设置失败：${errorText(error)}`));
  };
  return (
    <SettingRow
      icon={entry.icon}
      title={entry.title}
      description={entry.unavailable ? `${entry.description}（${entry.unavailable}）` : entry.description}
      titleId={titleId}
    >
      <Toggle
        pressed={entry.unavailable ? false : stored}
        disabled={entry.unavailable !== undefined}
        onChange={change}
        aria-labelledby={titleId}
      />
    </SettingRow>
  );
}

export function SystemSection({ notify }: { notify: (message: string) => void }) {
  // The switch shows the entry as it is, whatever was stored: read once the
  // screen's load of the settings has ended.
  const loaded = settingsStore((state) => state.loaded);
  const loading = useRef<Promise<void> | null>(null);
  useEffect(() => {
    if (!loaded || loading.current) return;
    loading.current = readAutoStart().then(
      () => undefined,
      (error: unknown) => notify(`无法读取开机自启动状态：${errorText(error)}`),
    );
  }, [loaded, notify]);

  return (
    <Section icon={Settings} title="系统设置">
      <div className="flex flex-col gap-4">
        {SWITCHES.map((entry) => (
          <SwitchRow key={entry.key} entry={entry} notify={notify} />
        ))}
      </div>
    </Section>
  );
}
