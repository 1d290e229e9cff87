// The operations the lifecycle timers run. Each rejects when it failed, so
// that a failed pull is not followed by a push and every failure is logged.
import { DEFAULT_POLICY, pruneBackups } from "../backup";
import { settingsStore } from "../settings";

export interface LifecycleActions {
  /** Timed backups: drop the backups the keep policy no longer holds, then make one. */
  backup?: { prune: () => Promise<unknown>; create: () => Promise<unknown> };
  /** Git synchronisation: pull (strategy "merge") and push. */
  sync?: { pull: () => Promise<unknown>; push: () => Promise<unknown> };
}

// A sync action reports its failure in the store; the timers need it as a rejection.
async function failOnError(run: () => Promise<void>): Promise<void> {
  await run();
  const { syncStatus, syncError } = settingsStore.getState();
  if (syncStatus === "error") throw new Error(syncError ?? "sync failed");
}

/** The actions of the features that exist. */
export function lifecycleActions(): LifecycleActions {
  return {
    backup: {
      prune: () => pruneBackups(DEFAULT_POLICY),
      create: () => settingsStore.getState().createBackupAction(),
    },
    sync: {
      pull: () => failOnError(() => settingsStore.getState().syncPullAction("merge")),
      push: () => failOnError(() => settingsStore.getState().syncPushAction()),
    },
  };
}
