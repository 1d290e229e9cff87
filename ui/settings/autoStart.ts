// "开机自启动" is the host's start-at-login entry; the stored setting follows
// what the entry really is after every look and every switch.
import { disableAutoStart, enableAutoStart, isAutoStartEnabled } from "../bridge/autostart";
import { settingsStore } from "./settingsStore";

/**
 * Reads the entry's state into the setting, storing it only when it differs
 * (looking writes nothing); call it after a load, which would put the stored
 * row back.
 */
export async function readAutoStart(): Promise<boolean> {
  const enabled = await isAutoStartEnabled();
  if (settingsStore.getState().autoStart !== enabled) settingsStore.getState().setAutoStart(enabled);
  return enabled;
}

/** Makes or removes the entry; rejects when the host refused or the entry did not follow. */
export async function switchAutoStart(on: boolean): Promise<void> {
  try {
    await (on ? enableAutoStart() : disableAutoStart());
  } finally {
    await readAutoStart();
  }
  if (settingsStore.getState().autoStart !== on) throw new Error("启动项未改变");
}
