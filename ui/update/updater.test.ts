// @vitest-environment jsdom
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { tempDir } from "../bridge/path";
import { bytesRoute, floodRoute, jsonRoute, setUpUpdateSite } from "./testing/updateSite";
import { validateLatestJson } from "./updateTransport";
import { CHECK_FAILED, DEFAULT_SITE, updaterService } from "./updaterService";
import type { DownloadProgress, VersionInfo } from "./types";

const t = setUpUpdateSite();
const PACKAGE = new Uint8Array(300_000).map((_, i) => (i * 7) % 256);

beforeEach(() => {
  updaterService.setSiteUrl(t.site);
});

const entry = (over: Record<string, unknown> = {}) => ({
  url: "pkg/quenlow_2.0.0_amd64.deb",
  size: PACKAGE.length,
  arch: "x86_64",
  signature: t.sign(PACKAGE),
  ...over,
});
const manifest = (over: Record<string, unknown> = {}) => ({
  version: "2.0.0",
  releaseDate: "2026-12-01",
  releaseNotes: "修复若干问题\n提升性能",
  platforms: { windows: { url: "x.exe", size: 1, arch: "x86_64" }, linux: entry() },
  ...over,
});


describe("validateLatestJson", () => {
  const base = () => ({
    version: "2.0.0",
    releaseDate: "2026-12-01",
    releaseNotes: "说明",
    platforms: { linux: { url: "a.deb", size: 10, arch: "x86_64", signature: "c2ln" } },
  });
  type Manifest = ReturnType<typeof base>;
  it.each<[string, (m: Manifest) => unknown, string]>([
    ["a root that is not an object", () => [1], "latest.json 格式错误：根对象不是 object"],
    ["a null root", () => null, "latest.json 格式错误：根对象不是 object"],
    ["no version", ({ version: _, ...m }) => m, "latest.json 缺少 version 字段"],
    ["a blank version", (m) => ({ ...m, version: "  " }), "latest.json 缺少 version 字段"],
    ["a version with other characters", (m) => ({ ...m, version: "2.0.0; rm" }), "latest.json 缺少 version 字段"],
    ["no releaseDate", ({ releaseDate: _, ...m }) => m, "latest.json 缺少 releaseDate 字段"],
    ["no releaseNotes", ({ releaseNotes: _, ...m }) => m, "latest.json 缺少 releaseNotes 字段"],
    ["platforms null", (m) => ({ ...m, platforms: null }), "latest.json 缺少 platforms 字段"],
    ["no entry for this platform", (m) => ({ ...m, platforms: { windows: m.platforms.linux } }), "latest.json 缺少 platforms.linux 字段"],
    ["a blank url", (m) => ({ ...m, platforms: { linux: { ...m.platforms.linux, url: " " } } }), "latest.json 缺少 platforms.linux.url 字段"],
    ["a plain-http url", (m) => ({ ...m, platforms: { linux: { ...m.platforms.linux, url: "HTTP://a/b.deb" } } }), "latest.json platforms.linux.url 必须是 https 地址"],
    ["size 0", (m) => ({ ...m, platforms: { linux: { ...m.platforms.linux, size: 0 } } }), "latest.json platforms.linux.size 无效"],
    ["a size in text", (m) => ({ ...m, platforms: { linux: { ...m.platforms.linux, size: "10" } } }), "latest.json platforms.linux.size 无效"],
    ["no arch", (m) => ({ ...m, platforms: { linux: { ...m.platforms.linux, arch: undefined } } }), "latest.json 缺少 platforms.linux.arch 字段"],
    ["no signature", (m) => ({ ...m, platforms: { linux: { ...m.platforms.linux, signature: "" } } }), "latest.json 缺少 platforms.linux.signature 字段"],
  ])("refuses %s", (_name, change, message) => {
    expect(() => validateLatestJson(change(base()))).toThrow(message);
  });

  it("keeps exactly the manifest's fields", () => {
    const value = { ...base(), extra: 1, platforms: { ...base().platforms, windows: {}, linux: { ...base().platforms.linux, more: 2 } } };
    expect(validateLatestJson(value)).toEqual(base());
  });
});

describe("compareVersions", () => {
  it.each([
    ["1.0.0", "1.0.0", 0],
    ["1.0.0", "1.0.1", 1],
    ["1.0.0", "1.1", 1],
    ["1.0.0", "0.9.9", -1],
    ["1.0.0", "1.0.0.5", 0],
    ["1.0.0", "2.0.0-beta", 1],
    ["1.0.0", "v2.0.0", -1],
    ["0.0.0", "0.0.1", 1],
    [" 1.2.3 ", "1.2.3", 0],
  ])("%s against %s gives %i", (current, remote, result) => {
    expect(updaterService.compareVersions(current, remote)).toBe(result);
  });
});

describe("the update site setting", () => {
  it("stores the site without trailing slashes; a blank one means the built-in site", () => {
    updaterService.setSiteUrl("https://example.com/u///");
    expect(localStorage.getItem("updater-site-url")).toBe("https://example.com/u");
    expect(updaterService.getSiteUrl()).toBe("https://example.com/u");
    updaterService.setSiteUrl("   ");
    expect(updaterService.getSiteUrl()).toBe(DEFAULT_SITE);
    updaterService.setSiteUrl("");
    expect(updaterService.getSiteUrl()).toBe(DEFAULT_SITE);
  });
});

describe("checkForUpdates", () => {
  it("asks the site's latest.json and offers a newer version", async () => {
    updaterService.setSiteUrl(`${t.site}//`);
    t.routes.set("/updates/latest.json", jsonRoute(200, manifest()));
    const result = await updaterService.checkForUpdates();
    expect(t.requests).toEqual(["/updates/latest.json"]);
    expect(result).toMatchObject({ hasUpdate: true, currentVersion: "1.0.0", remoteVersion: "2.0.0" });
    expect(result.versionInfo?.platforms.linux.url).toBe("pkg/quenlow_2.0.0_amd64.deb");
  });

  it.each<[string, () => void]>([
    ["an HTTP error", () => t.routes.set("/updates/latest.json", jsonRoute(500, {}))],
    ["a body that is not JSON", () => t.routes.set("/updates/latest.json", jsonRoute(200, "<html>"))],
    ["an invalid manifest", () => t.routes.set("/updates/latest.json", jsonRoute(200, manifest({ platforms: { linux: entry({ size: 0 }) } })))],
  ])("reports %s only as the generic message, the reason in the log", async (_name, arrange) => {
    arrange();
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const result = await updaterService.checkForUpdates();
    expect(result).toEqual({ hasUpdate: false, currentVersion: "1.0.0", remoteVersion: "", error: CHECK_FAILED });
    expect(logged).toHaveBeenCalledWith("[updaterService] checkForUpdates failed:", expect.any(Error));
    logged.mockRestore();
  });

  // A real manifest is a few hundred bytes; 400 MB would take minutes and gigabytes.
  const FLOOD = 400_000_000;
  it.each([
    ["announced as larger than 1 MiB", { withLength: true }],
    ["larger than 1 MiB without announcing it", { withLength: false }],
  ])("fails at once on a manifest %s", async (_name, options) => {
    const flood = floodRoute(FLOOD, options);
    t.routes.set("/updates/latest.json", flood.route);
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const result = await updaterService.checkForUpdates();
    expect(result).toEqual({ hasUpdate: false, currentVersion: "1.0.0", remoteVersion: "", error: CHECK_FAILED });
    expect(logged).toHaveBeenCalledWith(
      "[updaterService] checkForUpdates failed:",
      expect.objectContaining({ message: "latest.json 过大：超过 1 MiB" }),
    );
    await flood.closed;
    expect(flood.sent()).toBeLessThan(FLOOD / 10);
    logged.mockRestore();
  });
});

describe("downloadAndInstall", () => {
  const info = (over: Record<string, unknown> = {}, version = "2.0.0"): VersionInfo =>
    validateLatestJson(manifest({ version, platforms: { linux: entry(over) } }));
  const written = async (version: string) => existsSync(join(await tempDir(), `Quenlow_${version}_setup.deb`));

  it("writes exactly the verified package, opens it and exits with 0", async () => {
    t.routes.set("/updates/pkg/quenlow_2.0.0_amd64.deb", bytesRoute(PACKAGE, { pieces: 5 }));
    const progress: DownloadProgress[] = [];
    await updaterService.downloadAndInstall(info(), (p) => progress.push(p));
    const path = join(await tempDir(), "Quenlow_2.0.0_setup.deb");
    expect(Buffer.compare(readFileSync(path), Buffer.from(PACKAGE))).toBe(0);
    const events = await t.bridge.desktopEvents();
    expect(events.opened).toEqual([`file://${path}`]);
    expect(events.exits).toEqual([0]);
    expect(progress.at(-1)).toEqual({ loaded: PACKAGE.length, total: PACKAGE.length, percent: 100 });
  });

  it("resolves a relative address with a leading slash below the site's own path", async () => {
    t.routes.set("/updates/pkg/a.deb", bytesRoute(PACKAGE));
    await updaterService.downloadAndInstall(info({ url: "/pkg/a.deb" }), () => {});
    expect(t.requests).toEqual(["/updates/pkg/a.deb"]);
  });

  it.each<[string, () => Record<string, unknown>, string]>([
    ["a length different from the manifest's size", () => ({ size: PACKAGE.length + 1 }), "安装包大小不符"],
    ["a signature that does not verify", () => ({ signature: Buffer.alloc(64, 1).toString("base64") }), "安装包签名校验失败，已放弃安装"],
    ["another package's signature", () => ({ signature: t.sign(PACKAGE.subarray(1)) }), "安装包签名校验失败，已放弃安装"],
  ])("after %s writes nothing and opens nothing", async (_name, over, message) => {
    t.routes.set("/updates/pkg/quenlow_2.0.0_amd64.deb", bytesRoute(PACKAGE));
    const before = await t.bridge.desktopEvents();
    await expect(updaterService.downloadAndInstall(info(over(), "3.0.0"), () => {})).rejects.toThrow(message);
    expect(await written("3.0.0")).toBe(false);
    const after = await t.bridge.desktopEvents();
    expect([after.opened.length, after.exits.length]).toEqual([before.opened.length, before.exits.length]);
  });

  it.each([
    ["announced as larger than the manifest's size", { withLength: true }],
    ["larger than the manifest's size without announcing it", { withLength: false }],
  ])("stops a package %s at once, writing and opening nothing", async (_name, options) => {
    const flood = floodRoute(400_000_000, options);
    t.routes.set("/updates/pkg/quenlow_2.0.0_amd64.deb", flood.route);
    const before = await t.bridge.desktopEvents();
    await expect(updaterService.downloadAndInstall(info({ size: 1000 }, "5.0.0"), () => {})).rejects.toThrow(
      "安装包大小不符：应为 1000 字节，服务器发送的更多",
    );
    await flood.closed;
    expect(flood.sent()).toBeLessThan(40_000_000);
    expect(await written("5.0.0")).toBe(false);
    const after = await t.bridge.desktopEvents();
    expect([after.opened.length, after.exits.length]).toEqual([before.opened.length, before.exits.length]);
  });

  it("without a Content-Length reports a total of 0 and a growing amount", async () => {
    t.routes.set("/updates/pkg/quenlow_2.0.0_amd64.deb", bytesRoute(PACKAGE, { withLength: false, pieces: 4, gapMs: 20 }));
    const progress: DownloadProgress[] = [];
    await updaterService.downloadAndInstall(info(), (p) => progress.push(p));
    expect(progress.length).toBeGreaterThan(1);
    expect(progress.every((p) => p.total === 0 && p.percent === 0)).toBe(true);
    expect(progress.map((p) => p.loaded)).toEqual([...progress.map((p) => p.loaded)].sort((a, b) => a - b));
    expect(progress.at(-1)!.loaded).toBe(PACKAGE.length);
  });

  it("cancelled during a slow download fails as cancelled and writes nothing", async () => {
    t.routes.set("/updates/pkg/quenlow_2.0.0_amd64.deb", bytesRoute(PACKAGE, { pieces: 100, gapMs: 50 }));
    const cancel = new AbortController();
    const running = updaterService.downloadAndInstall(
      info({}, "4.0.0"),
      (p) => {
        if (p.loaded > PACKAGE.length / 10) cancel.abort();
      },
      cancel.signal,
    );
    await expect(running).rejects.toMatchObject({ name: "AbortError" });
    expect(await written("4.0.0")).toBe(false);
  });
});
