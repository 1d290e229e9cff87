import { useEffect, useState } from "react";
import type { ReactNode } from "react";
import { useStore } from "zustand";
import { storeRepliesBeforeQuit } from "../chat";
import { noteStore } from "../notes";
import { settingsStore } from "../settings";
import { reportCloseToTray } from "./closeToTray";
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

// Edits left unsaved in the notes editor (自动保存 off) are written to their
// notes when the program quits, title and content as "保存" stores them but
// without a version, so that the quit stays short and nothing typed is lost.
// A failed write is logged by the notes store and keeps its draft.
function saveNoteDrafts(): Promise<void> {
  return noteStore.getState().saveDrafts();
}

function hasWaitUntil(detail: unknown): detail is QuitRequestDetail {
  return typeof detail === "object" && detail !== null && typeof (detail as QuitRequestDetail).waitUntil === "function";
}

export interface LifecycleManagerProps {
  children?: ReactNode;
  /** The backup and sync operations; by default those of the features that exist. */
  actions?: LifecycleActions;
}

/**
 * Runs the timed backups and the git synchronisation for the life of the page,
 * answers the host's quit request and tells it what a close does.
 */
export function LifecycleManager({ children, actions }: LifecycleManagerProps) {
  const [lifecycle] = useState(() => createLifecycle(actions ?? lifecycleActions()));
  const syncEnabled = useStore(settingsStore, (s) => s.syncEnabled);
  const syncAutoInterval = useStore(settingsStore, (s) => s.syncAutoInterval);

  useEffect(() => {
    lifecycle.startBackups();
    // The unsaved notes are written before the push, so that it carries them.
    const onPageHide = () => void saveNoteDrafts().then(() => lifecycle.shutdownPush());
    // A reply still streaming is stored as it stands before the push, so
    // that the push carries it too.
    const onQuitRequest = (event: Event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      const work = Promise.all([
        storeRepliesBeforeQuit().catch((error: unknown) =>
          console.error("[LifecycleManager] storing the streaming reply failed:", error),
        ),
        saveNoteDrafts(),
      ]).then(() => lifecycle.shutdownPush());
      if (hasWaitUntil(detail)) detail.waitUntil(work);
    };
    // "关闭时最小化到托盘": off means closing the window quits.
    const stopReporting = reportCloseToTray();
    window.addEventListener("pagehide", onPageHide);
    window.addEventListener(QUIT_REQUEST_EVENT, onQuitRequest);
    return () => {
      window.removeEventListener("pagehide", onPageHide);
      window.removeEventListener(QUIT_REQUEST_EVENT, onQuitRequest);
      stopReporting();
      lifecycle.stop();
    };
  }, [lifecycle]);

  useEffect(() => {
    lifecycle.setSync(syncEnabled, syncAutoInterval);
  }, [lifecycle, syncEnabled, syncAutoInterval]);

  return <>{children}</>;
}
