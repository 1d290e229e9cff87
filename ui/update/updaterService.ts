// Checking the update site for a newer version, and fetching, checking and
// starting its installer.
import { getVersion } from "../bridge/app";
import { writeInstaller } from "../bridge/fs";
import { BaseDirectory, join, resolveDirectory } from "../bridge/path";
import { exit } from "../bridge/process";
import { openPath } from "../bridge/shell";
import { downloadInstaller, fetchLatestVersion, PLATFORM } from "./updateTransport";
import type { DownloadProgress, UpdateCheckResult, VersionInfo } from "./types";

const SITE_KEY = "updater-site-url";
export const DEFAULT_SITE = "https://updates.quenlow.app";
export const CHECK_FAILED = "检查更新失败，请检查网络连接";
const PACKAGE_EXTENSIONS = /\.(deb|rpm|AppImage)$/;

const withoutTrailingSlashes = (text: string) => text.replace(/\/+$/, "");

function getSiteUrl(): string {
  const stored = localStorage.getItem(SITE_KEY) ?? "";
  return stored.trim() === "" ? DEFAULT_SITE : withoutTrailingSlashes(stored);
}

function setSiteUrl(text: string): void {
  localStorage.setItem(SITE_KEY, withoutTrailingSlashes(text));
}

async function getCurrentVersion(): Promise<string> {
  try {
    return await getVersion();
  } catch (error) {
    console.error("[updaterService] getVersion failed, fallback to 0.0.0:", error);
    return "0.0.0";
  }
}

function versionParts(text: string): number[] {
  const parts = text.trim().split(".");
  return [0, 1, 2].map((index) => {
    const digits = /^\d+/.exec(parts[index] ?? "0");
    return digits ? Number.parseInt(digits[0], 10) : 0;
  });
}

/** 1 when `remote` is newer than `current`, -1 when older, 0 when the same. */
function compareVersions(current: string, remote: string): 1 | -1 | 0 {
  const a = versionParts(current);
  const b = versionParts(remote);
  for (let index = 0; index < 3; index++) {
    if (b[index] > a[index]) return 1;
    if (b[index] < a[index]) return -1;
  }
  return 0;
}

async function checkForUpdates(): Promise<UpdateCheckResult> {
  const site = getSiteUrl();
  const currentVersion = await getCurrentVersion();
  try {
    const versionInfo = await fetchLatestVersion(site);
    return {
      hasUpdate: compareVersions(currentVersion, versionInfo.version) === 1,
      currentVersion,
      remoteVersion: versionInfo.version,
      versionInfo,
    };
  } catch (error) {
    console.error("[updaterService] checkForUpdates failed:", error);
    return { hasUpdate: false, currentVersion, remoteVersion: "", error: CHECK_FAILED };
  }
}

// The package keeps the kind its address names, so that the system opens it
// with the right installer; the name is the one the host admits for opening.
function installerName(version: string, url: string): string {
  const kind = PACKAGE_EXTENSIONS.exec(new URL(url, "https://site.invalid/").pathname)?.[1] ?? "deb";
  return `Quenlow_${version}_setup.${kind}`;
}

function signatureFailure(error: unknown): boolean {
  return error instanceof Error && /signature/i.test(error.message);
}

/**
 * Downloads the installer, checks its size, has the host check its signature
 * while writing it into the private temporary folder, opens it and ends the
 * program. Nothing is written unless both checks pass.
 */
async function downloadAndInstall(
  versionInfo: VersionInfo,
  onProgress: (progress: DownloadProgress) => void,
  signal?: AbortSignal,
): Promise<void> {
  const entry = versionInfo.platforms[PLATFORM];
  const bytes = await downloadInstaller(getSiteUrl(), entry.url, entry.size, onProgress, signal);
  if (bytes.length !== entry.size) {
    throw new Error(`安装包大小不符：应为 ${entry.size} 字节，实际收到 ${bytes.length} 字节`);
  }
  const path = await join(await resolveDirectory(BaseDirectory.Temp), installerName(versionInfo.version, entry.url));
  try {
    await writeInstaller(path, bytes, entry.signature);
  } catch (error) {
    if (signatureFailure(error)) throw new Error("安装包签名校验失败，已放弃安装");
    throw error;
  }
  try {
    await openPath(path);
  } catch (error) {
    console.error("[updaterService] 启动安装程序失败，请手动运行:", path, error);
    throw new Error(`已下载到临时目录，但无法自动启动安装程序。请手动运行：${path}`);
  }
  await exit(0);
}

export const updaterService = { getSiteUrl, setSiteUrl, getCurrentVersion, compareVersions, checkForUpdates, downloadAndInstall };
