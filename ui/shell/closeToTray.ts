import { setCloseToTray } from "../bridge/window";
import { settingsStore } from "../settings";

/**
 * Tells the host "关闭时最小化到托盘" once the settings have loaded and again
 * whenever it changes, so that a close (even one right after start) follows
 * the setting without the host having to ask the page. A failed report is
 * logged and made again at the next change. Returns the unsubscribe.
 */
export function reportCloseToTray(): () => void {
  let reported: boolean | undefined;
  const report = ({ loaded, minimizeToTray }: { loaded: boolean; minimizeToTray: boolean }) => {
    if (!loaded || minimizeToTray === reported) return;
    reported = minimizeToTray;
    setCloseToTray(minimizeToTray).catch((error: unknown) => {
      reported = undefined;
      console.error("[LifecycleManager] telling the host 关闭时最小化到托盘 failed:", error);
    });
  };
  report(settingsStore.getState());
  return settingsStore.subscribe(report);
}
