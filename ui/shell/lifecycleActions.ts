import { DEFAULT_POLICY, pruneBackups } from "../backup";
import { settingsStore } from "../settings";

// The operations the lifecycle timers run. Each rejects when it failed, so
// that a failed pull is not followed by a push and every failure is logged.
export interface LifecycleActions {
  /** Timed backups: drop the backups the keep policy no longer holds, then make one. */
  backup?: { prune: () => Promise<unknown>; create: () => Promise<unknown> };
  /** Git synchronisation: pull (strategy "merge") and push. */
  sync?: { pull: () => Promise<unknown>; push: () => Promise<unknown> };
}

/**
 * The actions of the features that exist. Synchronisation is not built yet,
 * so it has no entry and its timers run nothing; it adds its entry here
 * (through the settings store's `syncPullAction` and `syncPushAction`).
 */
export function lifecycleActions(): LifecycleActions {
  return {
    backup: {
      prune: () => pruneBackups(DEFAULT_POLICY),
      create: () => settingsStore.getState().createBackupAction(),
    },
  };
}
