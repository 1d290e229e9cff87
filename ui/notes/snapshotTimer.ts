import { noteStore } from "./noteStore";
import { SNAPSHOT_VERSION_LABEL } from "./types";

export const SNAPSHOT_DELAY_MS = 30_000;

// One pending snapshot per note, kept outside every screen: leaving the note
// screen does not cancel it, and coming back to the note restarts the same one.
const pending = new Map<string, ReturnType<typeof setTimeout>>();

/** Puts the note's next snapshot 30 s after now, in place of any pending one. */
export function restartSnapshotTimer(id: string): void {
  clearTimeout(pending.get(id));
  pending.set(
    id,
    setTimeout(() => {
      pending.delete(id);
      void noteStore.getState().saveVersion(id, SNAPSHOT_VERSION_LABEL);
    }, SNAPSHOT_DELAY_MS),
  );
}
