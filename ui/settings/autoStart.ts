// "开机自启动" is the host's start-at-login entry; the stored setting follows
// what the entry really is after every look and every switch.
import { disableAutoStart, enableAutoStart, isAutoStartEnabled } from "../bridge/autostart";
import { settingsStore } from "./settingsStore";

// Stored only when it differs, so that looking writes nothing.
async function mirrorEntry(): Promise<boolean> {
  const enabled = await isAutoStartEnabled();
  if (settingsStore.getState().autoStart !== enabled) settingsStore.getState().setAutoStart(enabled);
  return enabled;
}

/** Reads the entry's state into the setting; call it after a load, which would put the stored row back. */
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
