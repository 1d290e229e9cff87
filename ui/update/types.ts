// The update manifest ("latest.json") as the page keeps it, and what a check
// and a download report.

/** The manifest's entry for this platform. */
export interface InstallerEntry {
  url: string;
  size: number;
  arch: string;
  /** Base64 of the detached Ed25519 signature over the installer's bytes. */
  signature: string;
}

export interface VersionInfo {
  version: string;
  releaseDate: string;
  releaseNotes: string;
  platforms: { linux: InstallerEntry };
}

export interface UpdateCheckResult {
  hasUpdate: boolean;
  currentVersion: string;
  remoteVersion: string;
  versionInfo?: VersionInfo;
  error?: string;
}

export interface DownloadProgress {
  loaded: number;
  /** The Content-Length, or 0 when the server gave none. */
  total: number;
  percent: number;
}

export type CheckStatus = "idle" | "checking" | "update-available" | "latest" | "error";
export type DownloadStatus = "idle" | "downloading" | "completed" | "cancelled" | "error";
