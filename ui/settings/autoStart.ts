// "开机自启动" is the host's start-at-login entry; the stored setting follows
// what the entry really is after every look and every switch.
import { disableAutoStart, enableAutoStart, isAutoStartEnabled } from "../bridge/autostart";
import { settingsStore } from "./settingsStore";

// Set even when memory agrees already: a load of the settings that is under
// way keeps a value set after it began, instead of putting a stale row over it.
async function mirrorEntry(): Promise<boolean> {
  const enabled = await isAutoStartEnabled();
  settingsStore.getState().setAutoStart(enabled);
  return enabled;
}

/** Reads the entry's state into the setting. */
export function readAutoStart(): Promise<boolean> {
  return mirrorEntry();
}

/** Makes or removes the entry; rejects when the host refused or the entry did not follow. */
export async function switchAutoStart(on: boolean): Promise<void> {
  try {
    await (on ? enableAutoStart() : disableAutoStart());
  } finally {
    await mirrorEntry();
  }
  if (settingsStore.getState().autoStart !== on) throw new Error("启动项未改变");
}
