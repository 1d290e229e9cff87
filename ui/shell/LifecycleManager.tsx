import { useEffect, useState } from "react";
import type { ReactNode } from "react";
import { useStore } from "zustand";
import { storeRepliesBeforeQuit } from "../chat";
import { settingsStore } from "../settings";
import { createLifecycle } from "./lifecycle";
import { lifecycleActions } from "./lifecycleActions";
import type { LifecycleActions } from "./lifecycleActions";

/**
 * The host dispatches this event on `window` before it quits from the tray.
 * Listeners hand the work that must finish first to `detail.waitUntil`; the
 * host waits for all of it, at most 10 s, then exits.
 */
export const QUIT_REQUEST_EVENT = "quenlow:quit-requested";

export interface QuitRequestDetail {
  waitUntil(work: Promise<unknown>): void;
}

function hasWaitUntil(detail: unknown): detail is QuitRequestDetail {
  return typeof detail === "object" && detail !== null && typeof (detail as QuitRequestDetail).waitUntil === "function";
}

export interface LifecycleManagerProps {
  children?: ReactNode;
  /** The backup and sync operations; by default those of the features that exist. */
  actions?: LifecycleActions;
}

/** Runs the timed backups and the git synchronisation for the life of the page. */
export function LifecycleManager({ children, actions }: LifecycleManagerProps) {
  const [lifecycle] = useState(() => createLifecycle(actions ?? lifecycleActions()));
  const syncEnabled = useStore(settingsStore, (s) => s.syncEnabled);
  const syncAutoInterval = useStore(settingsStore, (s) => s.syncAutoInterval);

  useEffect(() => {
    lifecycle.startBackups();
    const onPageHide = () => void lifecycle.shutdownPush();
    // A reply still streaming is stored as it stands before the push, so
    // that the push carries it too.
    const onQuitRequest = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      const work = storeRepliesBeforeQuit()
        .catch((error: unknown) => console.error("[LifecycleManager] storing the streaming reply failed:", error))
        .then(() => lifecycle.shutdownPush());
      if (hasWaitUntil(detail)) detail.waitUntil(work);
    };
    window.addEventListener("pagehide", onPageHide);
    window.addEventListener(QUIT_REQUEST_EVENT, onQuitRequest);
    return () => {
      window.removeEventListener("pagehide", onPageHide);
      window.removeEventListener(QUIT_REQUEST_EVENT, onQuitRequest);
      lifecycle.stop();
    };
  }, [lifecycle]);

  useEffect(() => {
    lifecycle.setSync(syncEnabled, syncAutoInterval);
  }, [lifecycle, syncEnabled, syncAutoInterval]);

  return <>{children}</>;
}
