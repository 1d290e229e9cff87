// What the updater's screens share: the check, the download and their outcome.
// Nothing of it is kept across a restart.
import { create } from "zustand";
import type { CheckStatus, DownloadProgress, DownloadStatus, VersionInfo } from "./types";

interface UpdaterValues {
  checkStatus: CheckStatus;
  downloadStatus: DownloadStatus;
  currentVersion: string;
  remoteVersionInfo: VersionInfo | null;
  downloadProgress: DownloadProgress | null;
  errorMessage: string | null;
}

export interface UpdaterState extends UpdaterValues {
  setCheckStatus: (status: CheckStatus) => void;
  setDownloadStatus: (status: DownloadStatus) => void;
  setCurrentVersion: (version: string) => void;
  setRemoteVersionInfo: (info: VersionInfo | null) => void;
  setDownloadProgress: (progress: DownloadProgress | null) => void;
  setErrorMessage: (message: string | null) => void;
  reset: () => void;
}

const INITIAL: UpdaterValues = {
  checkStatus: "idle",
  downloadStatus: "idle",
  currentVersion: "",
  remoteVersionInfo: null,
  downloadProgress: null,
  errorMessage: null,
};

export const updaterStore = create<UpdaterState>()((set) => ({
  ...INITIAL,
  setCheckStatus: (checkStatus) => set({ checkStatus }),
  setDownloadStatus: (downloadStatus) => set({ downloadStatus }),
  setCurrentVersion: (currentVersion) => set({ currentVersion }),
  setRemoteVersionInfo: (remoteVersionInfo) => set({ remoteVersionInfo }),
  setDownloadProgress: (downloadProgress) => set({ downloadProgress }),
  setErrorMessage: (errorMessage) => set({ errorMessage }),
  reset: () => set(INITIAL),
}));
