// The updater's controller for one screen: each user holds its own cancel
// handle, and all share the updater store.
import { useCallback, useEffect, useRef } from "react";
import { errorText } from "../bridge/errorText";
import { updaterService } from "./updaterService";
import { updaterStore } from "./updaterStore";

function isCancel(error: unknown, signal: AbortSignal): boolean {
  return signal.aborted || (error instanceof Error && error.name === "AbortError");
}

export function useUpdater() {
  const download = useRef<AbortController | null>(null);
  useEffect(() => () => download.current?.abort(), []);

  const checkForUpdates = useCallback(async () => {
    const store = updaterStore.getState();
    store.setCheckStatus("checking");
    store.setErrorMessage(null);
    try {
      const result = await updaterService.checkForUpdates();
      store.setCurrentVersion(result.currentVersion);
      if (result.hasUpdate && result.versionInfo) {
        store.setRemoteVersionInfo(result.versionInfo);
        store.setCheckStatus("update-available");
      } else if (result.error) {
        store.setErrorMessage(result.error);
        store.setCheckStatus("error");
      } else {
        store.setRemoteVersionInfo(result.versionInfo ?? null);
        store.setCheckStatus("latest");
      }
    } catch (error) {
      store.setErrorMessage(errorText(error));
      store.setCheckStatus("error");
    }
  }, []);

  const downloadAndInstall = useCallback(async () => {
    const store = updaterStore.getState();
    const info = store.remoteVersionInfo;
    if (!info) return;
    download.current?.abort();
    const controller = new AbortController();
    download.current = controller;
    store.setDownloadStatus("downloading");
    store.setDownloadProgress(null);
    try {
      await updaterService.downloadAndInstall(info, (progress) => updaterStore.getState().setDownloadProgress(progress), controller.signal);
      if (download.current === controller) store.setDownloadStatus("completed");
    } catch (error) {
      // A download that another one (or a reset) replaced says nothing.
      if (download.current !== controller) return;
      if (isCancel(error, controller.signal)) {
        store.setDownloadStatus("cancelled");
      } else {
        store.setErrorMessage(errorText(error));
        store.setDownloadStatus("error");
      }
    }
  }, []);

  const cancelDownload = useCallback(() => download.current?.abort(), []);

  const reset = useCallback(() => {
    download.current?.abort();
    download.current = null;
    updaterStore.getState().reset();
  }, []);

  return { checkForUpdates, downloadAndInstall, cancelDownload, reset };
}
