import type { LifecycleActions } from "./lifecycleActions";

export const BACKUP_INTERVAL_MS = 30 * 60 * 1000;
export const SHUTDOWN_PUSH_LIMIT_MS = 10_000;
/** Interval edits are applied once the value has stayed put this long. */
export const INTERVAL_SETTLE_MS = 1000;
// setInterval fires at once for delays beyond this, so longer intervals wait this long.
const MAX_TIMER_MS = 2 ** 31 - 1;

export interface Lifecycle {
  /** Starts the backup timer (first run one interval from now). */
  startBackups(): void;
  /**
   * Takes the current sync settings. The first call and a change of `enabled`
   * apply at once; a change of the interval alone applies after it settled.
   */
  setSync(enabled: boolean, intervalMinutes: number): void;
  /**
   * The push at shutdown, when sync is on: starts it once per page and
   * resolves when it ended or after 10 s, whichever comes first. Never rejects.
   */
  shutdownPush(): Promise<void>;
  /** Stops every timer. */
  stop(): void;
}

function log(prefix: string, error: unknown): void {
  console.error(`[LifecycleManager] ${prefix}:`, error);
}

export function createLifecycle(actions: LifecycleActions): Lifecycle {
  let backupTimer: ReturnType<typeof setInterval> | undefined;
  let syncTimer: ReturnType<typeof setInterval> | undefined;
  let settleTimer: ReturnType<typeof setTimeout> | undefined;
  let applied: { enabled: boolean; interval: number } | undefined;
  // The one sync run in flight: pulls and pushes never overlap.
  let syncRun: Promise<void> | undefined;
  let shutdown: Promise<void> | undefined;

  const exclusive = (run: () => Promise<void>): void => {
    if (syncRun) return;
    const current: Promise<void> = run().finally(() => {
      if (syncRun === current) syncRun = undefined;
    });
    syncRun = current;
  };

  const backupOnce = async (): Promise<void> => {
    const backup = actions.backup;
    if (!backup) return;
    try {
      await backup.prune();
      await backup.create();
    } catch (error) {
      log("自动备份失败", error);
    }
  };

  const periodicSync = async (): Promise<void> => {
    const sync = actions.sync;
    if (!sync) return;
    try {
      await sync.pull();
      await sync.push();
    } catch (error) {
      log("自动同步失败", error);
    }
  };

  const startupPull = async (): Promise<void> => {
    try {
      await actions.sync?.pull();
    } catch (error) {
      log("启动拉取失败", error);
    }
  };

  const apply = (enabled: boolean, interval: number): void => {
    applied = { enabled, interval };
    if (enabled && actions.sync) exclusive(startupPull);
    clearInterval(syncTimer);
    syncTimer = undefined;
    if (enabled && actions.sync && Number.isFinite(interval) && interval > 0) {
      const ms = Math.min(interval * 60 * 1000, MAX_TIMER_MS);
      syncTimer = setInterval(() => exclusive(periodicSync), ms);
    }
  };

  return {
    startBackups() {
      clearInterval(backupTimer);
      if (actions.backup) backupTimer = setInterval(() => void backupOnce(), BACKUP_INTERVAL_MS);
    },

    setSync(enabled, interval) {
      clearTimeout(settleTimer);
      settleTimer = undefined;
      if (!applied || applied.enabled !== enabled) {
        apply(enabled, interval);
      } else if (applied.interval !== interval) {
        settleTimer = setTimeout(() => apply(enabled, interval), INTERVAL_SETTLE_MS);
      }
    },

    shutdownPush() {
      const push = actions.sync?.push;
      if (!applied?.enabled || !push) return Promise.resolve();
      if (!shutdown) {
        const pushed = (syncRun ?? Promise.resolve()).then(push);
        let limit: ReturnType<typeof setTimeout> | undefined;
        const timeout = new Promise<never>((_, reject) => {
          limit = setTimeout(
            () => reject(new Error(`push did not finish within ${SHUTDOWN_PUSH_LIMIT_MS} ms`)),
            SHUTDOWN_PUSH_LIMIT_MS,
          );
        });
        shutdown = Promise.race([pushed, timeout])
          .then(
            () => undefined,
            (error: unknown) => log("退出时推送失败", error),
          )
          .finally(() => clearTimeout(limit));
        // From here on every timer tick finds a run in flight and starts nothing.
        syncRun = shutdown;
      }
      return shutdown;
    },

    stop() {
      clearInterval(backupTimer);
      clearInterval(syncTimer);
      clearTimeout(settleTimer);
      backupTimer = syncTimer = settleTimer = undefined;
      applied = undefined;
    },
  };
}
