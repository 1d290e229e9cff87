// Talks to the update site through the host's HTTP client: the manifest,
// checked field by field, and the installer's bytes with progress.
import { errorText } from "../bridge/errorText";
import { httpRequest, isBodyTooLarge } from "../bridge/http";
import type { DownloadProgress, InstallerEntry, VersionInfo } from "./types";

/** The manifest's key for the installer of this platform. */
export const PLATFORM = "linux";
const ENTRY = `platforms.${PLATFORM}`;
const VERSION_TEXT = /^[A-Za-z0-9.+-]+$/;
/** A manifest is a few hundred bytes; anything past this is not one. */
export const MANIFEST_LIMIT = 1 << 20;

const withoutTrailingSlashes = (text: string) => text.replace(/\/+$/, "");
const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const missing = (field: string) => new Error(`latest.json 缺少 ${field} 字段`);

export function validateLatestJson(value: unknown): VersionInfo {
  if (!isObject(value)) throw new Error("latest.json 格式错误：根对象不是 object");
  const { version, releaseDate, releaseNotes, platforms } = value;
  if (typeof version !== "string" || version.trim() === "" || !VERSION_TEXT.test(version)) throw missing("version");
  if (typeof releaseDate !== "string") throw missing("releaseDate");
  if (typeof releaseNotes !== "string") throw missing("releaseNotes");
  if (!isObject(platforms)) throw missing("platforms");
  const entry = platforms[PLATFORM];
  if (!isObject(entry)) throw missing(ENTRY);
  const { url, size, arch, signature } = entry;
  if (typeof url !== "string" || url.trim() === "") throw missing(`${ENTRY}.url`);
  // The installer is run: it must come over a checked connection.
  if (/^http:\/\//i.test(url)) throw new Error(`latest.json ${ENTRY}.url 必须是 https 地址`);
  if (typeof size !== "number" || !Number.isFinite(size) || size <= 0) throw new Error(`latest.json ${ENTRY}.size 无效`);
  if (typeof arch !== "string") throw missing(`${ENTRY}.arch`);
  if (typeof signature !== "string" || signature.trim() === "") throw missing(`${ENTRY}.signature`);
  const installer: InstallerEntry = { url, size, arch, signature };
  return { version, releaseDate, releaseNotes, platforms: { [PLATFORM]: installer } as VersionInfo["platforms"] };
}

/** A body the host stopped for passing its bound gets the caller's message. */
async function bounded<T>(read: () => Promise<T>, message: string): Promise<T> {
  try {
    return await read();
  } catch (error) {
    if (isBodyTooLarge(error)) throw new Error(message, { cause: error });
    throw error;
  }
}

export async function fetchLatestVersion(site: string): Promise<VersionInfo> {
  const tooLarge = "latest.json 过大：超过 1 MiB";
  const response = await bounded(
    () =>
      httpRequest({
        url: `${withoutTrailingSlashes(site)}/latest.json`,
        headers: { Accept: "application/json" },
        maxBodyBytes: MANIFEST_LIMIT,
      }),
    tooLarge,
  );
  if (response.status < 200 || response.status > 299) {
    await response.cancel();
    throw new Error(`请求 latest.json 失败：HTTP ${response.status}`);
  }
  const text = await bounded(() => response.text(), tooLarge);
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    throw new Error(`latest.json 解析失败：${errorText(error)}`);
  }
  return validateLatestJson(value);
}

/** The manifest's installer URL, absolute or below the update site. */
export function installerUrl(site: string, url: string): string {
  if (/^https?:\/\//i.test(url)) return url;
  return `${withoutTrailingSlashes(site)}/${url.replace(/^\/+/, "")}`;
}

/**
 * The installer's bytes. `size` is the length the manifest announces: the
 * host stops a download as soon as it passes it.
 */
export async function downloadInstaller(
  site: string,
  url: string,
  size: number,
  onProgress: (progress: DownloadProgress) => void,
  signal?: AbortSignal,
): Promise<Uint8Array> {
  const tooLarge = `安装包大小不符：应为 ${size} 字节，服务器发送的更多`;
  const response = await bounded(() => httpRequest({ url: installerUrl(site, url), signal, maxBodyBytes: size }), tooLarge);
  if (response.status < 200 || response.status > 299) {
    await response.cancel();
    throw new Error(`下载失败：HTTP ${response.status}`);
  }
  return bounded(
    () =>
      response.bytes(({ loaded, total }) =>
        onProgress({ loaded, total, percent: total > 0 ? Math.min(100, (loaded / total) * 100) : 0 }),
      ),
    tooLarge,
  );
}
