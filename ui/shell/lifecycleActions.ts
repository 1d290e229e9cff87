// The operations the lifecycle timers run. Each rejects when it failed, so
// that a failed pull is not followed by a push and every failure is logged.
export interface LifecycleActions {
  /** Timed backups: drop the backups the keep policy no longer holds, then make one. */
  backup?: { prune: () => Promise<unknown>; create: () => Promise<unknown> };
  /** Git synchronisation: pull (strategy "merge") and push. */
  sync?: { pull: () => Promise<unknown>; push: () => Promise<unknown> };
}

/**
 * The actions of the features that exist. Backups and synchronisation are not
 * built yet, so there are none and the timers run nothing; those features add
 * their entries here (through the settings store's `createBackupAction`,
 * `syncPullAction` and `syncPushAction`, and `pruneBackups` with its default
 * policy).
 */
export function lifecycleActions(): LifecycleActions {
  return {};
}
